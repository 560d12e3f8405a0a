#include "ui/qt/qt_platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <iostream>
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
  QWidget* owner = open_.empty() ? nullptr : open_.back();
  return std::make_unique<QtDialogWindow>(*this, dialog, *dialogTemplate, owner);
}

void QtPlatform::Initialise(QtDialogWindow& window) {
  open_.push_back(&window);
  if (!window.dialog().InitDialog(&window)) return;
  // The focus goes to the first tab stop, in template order.
  for (const auto& [control, widget] : window.controls())
    if ((control->style & res::WS::TABSTOP) && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
      widget->setFocus(Qt::TabFocusReason);
      break;
    }
}

int QtPlatform::RunModal(Dialog& dialog) {
  std::unique_ptr<QtDialogWindow> window = Create(dialog);
  if (!window) return -1;
  Initialise(*window);
  if (!window->ended()) {
    if (!startFiles_.empty() && window->acceptsFiles()) {
      QtDialogWindow* target = window.get();
      QTimer::singleShot(0, target, [target, files = std::move(startFiles_)] { target->DropFiles(files); });
      startFiles_.clear();
    }
    window->setModal(true);
    // A new modal window takes the keyboard, also where no window manager gives it.
    window->show();
    window->activateWindow();
    window->exec();
  }
  const int result = window->endResult();
  dialog.DetachWindow();
  open_.erase(std::remove(open_.begin(), open_.end(), window.get()), open_.end());
  window.reset();
  ActivateInnermost();
  return result;
}

void QtPlatform::EndModal(Dialog& dialog, int result) {
  if (QtDialogWindow* window = WindowOf(dialog)) window->End(result);
}

QtDialogWindow* QtPlatform::WindowOf(const Dialog& dialog) const {
  for (QtDialogWindow* window : open_)
    if (&window->dialog() == &dialog) return window;
  return nullptr;
}

void QtPlatform::ActivateInnermost() {
  // As when a modal dialog ends, the window below it becomes the active one again.
  if (!open_.empty() && open_.back()->isVisible()) open_.back()->activateWindow();
}

bool QtPlatform::AnyTopmost() const {
  return std::any_of(open_.begin(), open_.end(),
                     [](const QtDialogWindow* window) { return window->topmost(); });
}

QtDialogWindow& QtPlatform::Show(Dialog& dialog) {
  std::unique_ptr<QtDialogWindow> window = Create(dialog);
  if (!window) throw std::logic_error("no dialog template " + std::to_string(dialog.templateId()));
  shown_.push_back(std::move(window));
  QtDialogWindow& shown = *shown_.back();
  Initialise(shown);
  shown.show();
  shown.activateWindow();
  return shown;
}

void QtPlatform::Destroy(Dialog& dialog) {
  QtDialogWindow* window = WindowOf(dialog);
  if (!window) return;
  dialog.DetachWindow();
  open_.erase(std::remove(open_.begin(), open_.end(), window), open_.end());
  shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [&](const auto& w) { return w.get() == window; }),
               shown_.end());
}

int QtPlatform::MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                               unsigned flags) {
  QtDialogWindow* parent = owner ? WindowOf(*owner) : nullptr;
  QMessageBox box(BoxIcon(flags), ToQString(caption), ToQString(text), QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("message-box"));
  box.setTextFormat(Qt::PlainText);
  box.setFont(parent ? parent->font() : InterfaceFont());
  QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  // A box without an owner must not go behind a window that stays on top.
  if (!parent && AnyTopmost()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
  ActivateInnermost();
  return res::ID::OK;
}

int QtPlatform::TrackPopupMenu(int menuId, Point screen, const Dialog& owner) {
  const res::MenuTemplate* menuTemplate = res::FindMenu(menuId);
  if (!menuTemplate) return 0;
  QtDialogWindow* parent = WindowOf(owner);
  QMenu menu(parent);
  menu.setObjectName(QStringLiteral("popup-menu-%1").arg(menuId));
  if (parent) menu.setFont(parent->font());
  for (const auto& item : menuTemplate->items) menu.addAction(ToQString(item.text))->setData(item.command);
  const QAction* chosen = menu.exec(QPoint(screen.x, screen.y));
  return chosen ? chosen->data().toInt() : 0;
}

void QtPlatform::OutputDebugStringUtf8(std::string_view text) {
  std::cerr << text;
  if (text.empty() || text.back() != '\n') std::cerr << '\n';
  std::cerr.flush();
}

}  // namespace morvane::ui::qt
