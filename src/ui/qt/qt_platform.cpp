#include "ui/qt/qt_platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <iostream>
#include <map>
#include <stdexcept>

#include "res/resource_ids.h"
#include "res/resources.h"

namespace morvane::ui::qt {

namespace {

QMessageBox::Icon BoxIcon(unsigned flags) {
  switch (flags & 0xF0) {
    case res::MB::ICONHAND:
      return QMessageBox::Critical;
    case res::MB::ICONQUESTION:
      return QMessageBox::Question;
    case res::MB::ICONEXCLAMATION:
      return QMessageBox::Warning;
    case res::MB::ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

struct BoxButton {
  const char* text;
  int answer;
};

// The buttons of a message box, in order, as the low four bits of its flags choose them (MB_OK,
// MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL, MB_CANCELTRYCONTINUE),
// with the texts the Chinese system gives them. Any other value gets the one button of MB_OK.
std::vector<BoxButton> BoxButtons(unsigned flags) {
  const BoxButton ok{"确定", res::ID::OK};
  const BoxButton cancel{"取消", res::ID::CANCEL};
  const BoxButton retry{"重试(&R)", res::ID::RETRY};
  const BoxButton yes{"是(&Y)", res::ID::YES};
  const BoxButton no{"否(&N)", res::ID::NO};
  switch (flags & res::MB::TYPEMASK) {
    case res::MB::OKCANCEL:
      return {ok, cancel};
    case res::MB::ABORTRETRYIGNORE:
      return {{"中止(&A)", res::ID::ABORT}, retry, {"忽略(&I)", res::ID::IGNORE_}};
    case res::MB::YESNOCANCEL:
      return {yes, no, cancel};
    case res::MB::YESNO:
      return {yes, no};
    case res::MB::RETRYCANCEL:
      return {retry, cancel};
    case res::MB::CANCELTRYCONTINUE:
      return {cancel, {"重试(&T)", res::ID::TRYAGAIN}, {"继续(&C)", res::ID::CONTINUE}};
    default:
      return {ok};
  }
}

}  // namespace

QtPlatform::QtPlatform(std::string applicationTitle) : title_(std::move(applicationTitle)) {
  if (title_.empty()) title_ = ToUtf8(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  QApplication::setFont(InterfaceFont());
  QApplication::setWindowIcon(ResourceIcon(res::IDR_MAINFRAME));
}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<QtDialogWindow> QtPlatform::Create(Dialog& dialog) {
  const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.templateId());
  if (!dialogTemplate) return nullptr;
  // The innermost open window owns the new one, so that it stays above it and is centred on it.
  QWidget* owner = windows_.Innermost();
  return std::make_unique<QtDialogWindow>(dialog, *dialogTemplate, owner);
}

void QtPlatform::Initialise(QtDialogWindow& window) {
  if (!windows_.OpenAndInitialise(window)) return;
  // The window's controls are the template's, in its order.
  FocusFirstTabStop(window.dialogTemplate(), [&](std::size_t index, const res::ControlTemplate&) {
    QWidget* widget = window.controls()[index].second;
    if (!widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus) return false;
    widget->setFocus(Qt::TabFocusReason);
    return true;
  });
}

int QtPlatform::RunModal(Dialog& dialog) {
  std::unique_ptr<QtDialogWindow> window = Create(dialog);
  if (!window) return -1;
  Initialise(*window);
  if (!window->ended()) {
    window->setModal(true);
    // A new modal window takes the keyboard, also where no window manager gives it.
    window->show();
    window->activateWindow();
    window->exec();
  }
  const int result = window->endResult();
  windows_.Close(*window);
  window.reset();
  ActivateInnermost();
  return result;
}

void QtPlatform::PostDropFiles(Dialog& dialog, std::vector<std::filesystem::path> files) {
  QtDialogWindow* window = WindowOf(dialog);
  if (!window) return;
  // Delivered once the window's loop runs, as a file manager's drop is.
  QTimer::singleShot(0, window, [window, files = std::move(files)] { window->DropFiles(files); });
}

void QtPlatform::EndModal(Dialog& dialog, int result) {
  if (QtDialogWindow* window = WindowOf(dialog)) window->End(result);
}

QtDialogWindow* QtPlatform::WindowOf(const Dialog& dialog) const {
  return windows_.Find(dialog);
}

void QtPlatform::ActivateInnermost() {
  // As when a modal dialog ends, the window below it becomes the active one again.
  QtDialogWindow* innermost = windows_.Innermost();
  if (innermost && innermost->isVisible()) innermost->activateWindow();
}

bool QtPlatform::AnyTopmost() const {
  return std::any_of(windows_.open().begin(), windows_.open().end(),
                     [](const QtDialogWindow* window) { return window->topmost(); });
}

QtDialogWindow& QtPlatform::Show(Dialog& dialog) {
  std::unique_ptr<QtDialogWindow> window = Create(dialog);
  if (!window) throw std::logic_error("no dialog template " + std::to_string(dialog.templateId()));
  QtDialogWindow& shown = windows_.Keep(std::move(window));
  Initialise(shown);
  shown.show();
  shown.activateWindow();
  return shown;
}

void QtPlatform::Destroy(Dialog& dialog) {
  if (QtDialogWindow* window = WindowOf(dialog)) windows_.Close(*window);
}

int QtPlatform::MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                               unsigned flags) {
  QtDialogWindow* parent = owner ? WindowOf(*owner) : nullptr;
  QMessageBox box(BoxIcon(flags), ToQString(caption), ToQString(text), QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("message-box"));
  box.setTextFormat(Qt::PlainText);
  box.setFont(parent ? parent->font() : InterfaceFont());
  // One role for every button keeps them in the system's order whatever the desktop's layout.
  const std::vector<BoxButton> buttons = BoxButtons(flags);
  std::vector<QPushButton*> added;
  std::map<const QAbstractButton*, int> answers;
  QPushButton* escape = nullptr;
  for (const BoxButton& button : buttons) {
    added.push_back(box.addButton(QString::fromUtf8(button.text), QMessageBox::ActionRole));
    answers[added.back()] = button.answer;
    // Esc is Cancel where there is one, and the one button of an OK box; else it does nothing.
    if (button.answer == res::ID::CANCEL || buttons.size() == 1) escape = added.back();
  }
  // MB_DEFBUTTON2, 3 and 4 name the default button; the first is the default otherwise.
  const auto defaultIndex = static_cast<std::size_t>((flags >> 8) & 0x0F);
  box.setDefaultButton(added[defaultIndex < added.size() ? defaultIndex : 0]);
  if (escape) box.setEscapeButton(escape);
  // A box without an owner must not go behind a window that stays on top.
  if (!parent && AnyTopmost()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
  ActivateInnermost();
  // A box closed other than by its buttons answers as Esc would.
  const auto pressed = answers.find(box.clickedButton());
  if (pressed != answers.end()) return pressed->second;
  return escape ? answers[escape] : 0;
}

int QtPlatform::TrackPopupMenu(const std::vector<int>& menuIds, Point screen, const Dialog& owner) {
  QtDialogWindow* parent = WindowOf(owner);
  QMenu menu(parent);
  if (!menuIds.empty()) menu.setObjectName(QStringLiteral("popup-menu-%1").arg(menuIds.front()));
  if (parent) menu.setFont(parent->font());
  for (const int menuId : menuIds)
    if (const res::MenuTemplate* menuTemplate = res::FindMenu(menuId))
      for (const auto& item : menuTemplate->items)
        menu.addAction(ToQString(item.text))->setData(item.command);
  if (menu.actions().isEmpty()) return 0;
  const QAction* chosen = menu.exec(QPoint(screen.x, screen.y));
  return chosen ? chosen->data().toInt() : 0;
}

std::optional<std::filesystem::path> QtPlatform::ChooseFileToOpen(const Dialog& owner) {
  QtDialogWindow* parent = WindowOf(owner);
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("file-dialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Above the owner, which may stay on top of other windows.
  if (parent && parent->topmost()) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  ActivateInnermost();
  const QStringList files = dialog.selectedFiles();
  if (!accepted || files.isEmpty()) return std::nullopt;
  // The path as a drop gives it: the file name's bytes as the system keeps them.
  return std::filesystem::path(QFile::encodeName(files.front()).toStdString());
}

void QtPlatform::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(ToQString(text));
}

void QtPlatform::OutputDebugStringUtf8(std::string_view text) {
  std::cerr << text;
  if (text.empty() || text.back() != '\n') std::cerr << '\n';
  std::cerr.flush();
}

}  // namespace morvane::ui::qt
