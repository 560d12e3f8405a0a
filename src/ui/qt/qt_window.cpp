/*
 * Builds a dialog's window from its template and carries traffic both ways between Qt and the
 * dialog. The constructor turns dialog units into pixels and makes a child widget for each
 * control, kept in template order in controls_ and, for the kinds that are looked up by type, in a
 * map by id. Clicks, keys, focus, drops, closing and painting become messages that pass through
 * Send to the dialog. Escape, Enter, the close box, reject() and accept() do not close the window
 * themselves; End() does, once the dialog calls for it. Style and topmost state are kept in
 * fields, from which the window flags are worked out again after each change.
 */
#include "ui/qt/qt_window.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "res/resource_ids.h"
#include "ui/qt/qt_platform.h"

namespace morvane::ui::qt {

namespace {

// An edit box that tells its dialog when it receives the keyboard focus.
class TemplateEdit : public QLineEdit {
 public:
  TemplateEdit(EventTarget& target, int id, QWidget* parent) : QLineEdit(parent), target_(target), id_(id) {}

 protected:
  void focusInEvent(QFocusEvent* event) override {
    // Qt's own handling comes first, so the edit is fully focused when the dialog hears of it and
    // may act on it.
    QLineEdit::focusInEvent(event);
    target_.Send({Event::SetFocus, id_});
  }

 private:
  EventTarget& target_;
  int id_;
};

// A caption is shown as it is: Qt's "[*]" placeholder is doubled so that it shows literally.
QString TitleText(const std::string& caption) {
  QString title = ToQString(caption);
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

// Keeps the order of the URLs and skips those that are not local files. An empty result, also for
// null data, is what the drag handlers take as a reason to refuse. The names are encoded as the
// file system expects them.
std::vector<std::filesystem::path> LocalFiles(const QMimeData* mime) {
  std::vector<std::filesystem::path> files;
  if (!mime) return files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return files;
}

}  // namespace

// The template must outlive the window: template_ is a reference, and controls_ points at the
// template's own control entries. The font is set before the controls are made, since they inherit
// it and their positions are measured in its units.
QtDialogWindow::QtDialogWindow(Dialog& dialog, const res::DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent),
      dialog_(dialog),
      template_(dialogTemplate),
      units_(TemplateFont(dialogTemplate)),
      caption_(dialogTemplate.caption),
      style_(dialogTemplate.style) {
  setObjectName(QStringLiteral("dialog-%1").arg(dialogTemplate.id));
  setFont(TemplateFont(dialogTemplate));
  setWindowTitle(TitleText(caption_));
  resize(units_.X(dialogTemplate.cx), units_.Y(dialogTemplate.cy));
  acceptsFiles_ = (dialogTemplate.exStyle & res::WS_EX::ACCEPTFILES) != 0;
  setAcceptDrops(acceptsFiles_);
  for (const auto& control : dialogTemplate.controls) CreateControl(control);
  ApplyWindowFlags();
  for (const res::Accelerator& accelerator : res::AcceleratorsOf(dialogTemplate.id)) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(accelerator.ctrlKey)), this);
    // The command is copied because the loop's reference is gone when the shortcut fires.
    const int command = accelerator.command;
    connect(shortcut, &QShortcut::activated, this, [this, command] { Send({Event::Command, command}); });
  }
}

QtDialogWindow::~QtDialogWindow() = default;

// Each widget has the window as its Qt parent, which deletes it; the maps and controls_ hold plain
// pointers. For a repeated id try_emplace keeps the first widget, in agreement with Control(),
// which searches from the front.
void QtDialogWindow::CreateControl(const res::ControlTemplate& control) {
  QWidget* widget = nullptr;
  bool focusable = true;
  switch (control.kind) {
    case res::ControlClass::ListView: {
      if (control.style & res::LVS::OWNERDATA) {
        auto* list = new QtVirtualListView(*this, control.id, this);
        virtualLists_.try_emplace(control.id, list);
        widget = list;
        break;
      }
      auto* list = new QtListView(*this, control.id, this);
      lists_.try_emplace(control.id, list);
      widget = list;
      break;
    }
    case res::ControlClass::TreeView: {
      auto* tree = new QtTreeView(*this, control.id, this);
      trees_.try_emplace(control.id, tree);
      widget = tree;
      break;
    }
    case res::ControlClass::Edit: {
      auto* edit = new TemplateEdit(*this, control.id, this);
      Qt::Alignment alignment = Qt::AlignLeft;
      // CENTER wins over RIGHT when both are set; right alignment may come from the edit's own
      // style or from the extended style.
      if (control.style & res::ES::CENTER)
        alignment = Qt::AlignHCenter;
      else if ((control.style & res::ES::RIGHT) || (control.exStyle & res::WS_EX::RIGHT))
        alignment = Qt::AlignRight;
      edit->setAlignment(alignment | Qt::AlignVCenter);
      edit->setReadOnly((control.style & res::ES::READONLY) != 0);
      edit->setFrame((control.style & res::WS::BORDER) || (control.exStyle & res::WS_EX::CLIENTEDGE));
      edit->setText(ToQString(control.text));
      edits_.try_emplace(control.id, edit);
      widget = edit;
      break;
    }
    case res::ControlClass::Button: {
      // The button's type is a number within the masked bits, not a flag, so it is compared as a
      // whole.
      if ((control.style & res::BS::TYPEMASK) == res::BS::AUTOCHECKBOX) {
        auto* box = new QCheckBox(ToQString(control.text), this);
        const int id = control.id;
        // A click, or Space, has changed the box when the dialog hears of it, as on Windows.
        connect(box, &QCheckBox::clicked, this, [this, id] { ButtonClicked(id); });
        checkBoxes_.try_emplace(control.id, box);
        widget = box;
        break;
      }
      auto* button = new QPushButton(ToQString(control.text), this);
      // Enter is the dialog's: it goes to the focused button or becomes res::ID::OK.
      button->setAutoDefault(false);
      button->setDefault((control.style & res::BS::DEFPUSHBUTTON) != 0);
      const int id = control.id;
      connect(button, &QPushButton::clicked, this, [this, id] { ButtonClicked(id); });
      buttons_.try_emplace(control.id, button);
      widget = button;
      break;
    }
    case res::ControlClass::Static: {
      auto* label = new QLabel(this);
      // Set before the text, so that a caption with something like "<b>" in it shows as written
      // and is not read as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setText(ToQString(control.text));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      focusable = false;
      break;
    }
    case res::ControlClass::Icon: {
      auto* label = new QLabel(this);
      const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
      // Every icon control shows the main icon; the control's text is not consulted.
      label->setPixmap(ResourceIcon(res::IDR_MAINFRAME).pixmap(size, size));
      widget = label;
      focusable = false;
      break;
    }
  }
  widget->setObjectName(QStringLiteral("control-%1").arg(control.id));
  QRect geometry = units_.Rect(control.x, control.y, control.cx, control.cy);
  // An icon control takes the size of its icon.
  if (control.kind == res::ControlClass::Icon) geometry.setSize(widget->sizeHint());
  widget->setGeometry(geometry);
  // With TABSTOP a control is reached by Tab and by click, without it by click only. Labels and
  // icons never take the focus.
  if (focusable)
    widget->setFocusPolicy((control.style & res::WS::TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  else
    widget->setFocusPolicy(Qt::NoFocus);
  widget->setVisible((control.style & res::WS::VISIBLE) != 0);
  controls_.emplace_back(&control, widget);
}

// The lookups by type give null both for an unknown id and for a control of another kind, so
// callers need to check.
QtListView* QtDialogWindow::List(int id) const {
  auto it = lists_.find(id);
  return it == lists_.end() ? nullptr : it->second;
}

QtTreeView* QtDialogWindow::Tree(int id) const {
  auto it = trees_.find(id);
  return it == trees_.end() ? nullptr : it->second;
}

QtVirtualListView* QtDialogWindow::VirtualList(int id) const {
  auto it = virtualLists_.find(id);
  return it == virtualLists_.end() ? nullptr : it->second;
}

void QtDialogWindow::FocusControl(int id) {
  QWidget* widget = Control(id);
  if (!widget) return;
  widget->setFocus(Qt::ShortcutFocusReason);
  // The text of an edit is selected, so that typing replaces it.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

QLineEdit* QtDialogWindow::Edit(int id) const {
  auto it = edits_.find(id);
  return it == edits_.end() ? nullptr : it->second;
}

QPushButton* QtDialogWindow::Button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

QCheckBox* QtDialogWindow::CheckBox(int id) const {
  auto it = checkBoxes_.find(id);
  return it == checkBoxes_.end() ? nullptr : it->second;
}

void QtDialogWindow::SetButtonChecked(int id, bool checked) {
  // setChecked does not emit clicked, so a change made by the program sends the dialog no
  // ButtonClicked message.
  if (QCheckBox* box = CheckBox(id)) box->setChecked(checked);
}

bool QtDialogWindow::IsButtonChecked(int id) const {
  const QCheckBox* box = CheckBox(id);
  return box != nullptr && box->isChecked();
}

void QtDialogWindow::EnableControl(int id, bool enabled) {
  if (QWidget* widget = Control(id)) widget->setEnabled(enabled);
}

QWidget* QtDialogWindow::Control(int id) const {
  for (const auto& [control, widget] : controls_)
    if (control->id == id) return widget;
  return nullptr;
}

void QtDialogWindow::SetDlgItemTextUtf8(int id, const std::string& text) {
  // An unknown id gives null, which every qobject_cast below passes on as null, so nothing
  // happens. QAbstractButton covers push buttons and check boxes alike; lists and trees have no
  // text here and are left alone.
  QWidget* widget = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    edit->setText(ToQString(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    button->setText(ToQString(text));
  else if (auto* label = qobject_cast<QLabel*>(widget))
    label->setText(ToQString(text));
}

std::string QtDialogWindow::GetDlgItemTextUtf8(int id) const {
  QWidget* widget = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return ToUtf8(edit->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return ToUtf8(button->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return ToUtf8(label->text());
  // An unknown id or a control without text looks the same to the caller as an empty text.
  return {};
}

void QtDialogWindow::SetWindowTextUtf8(const std::string& text) {
  // The caption is kept as given, because the window title may hold doubled placeholders;
  // GetWindowTextUtf8 returns this copy.
  caption_ = text;
  setWindowTitle(TitleText(text));
}

void QtDialogWindow::SetStyle(std::uint32_t style) {
  style_ = style;
  ApplyWindowFlags();
}

void QtDialogWindow::SetTopmost() {
  topmost_ = true;
  ApplyWindowFlags();
}

// Works out the complete flags from the template's extended style, style_ and topmost_, so the
// setters only store their value and call this.
void QtDialogWindow::ApplyWindowFlags() {
  Qt::WindowFlags flags = (template_.exStyle & res::WS_EX::APPWINDOW) ? Qt::Window : Qt::Dialog;
  // Turns off Qt's default title bar parts, so that just the ones added below appear.
  flags |= Qt::CustomizeWindowHint;
  // All bits of CAPTION must be set; a test for non-zero would also accept a style that has only
  // some of them.
  if ((style_ & res::WS::CAPTION) == res::WS::CAPTION) flags |= Qt::WindowTitleHint;
  // The minimize and maximize boxes count only together with SYSMENU: a style with MINIMIZEBOX
  // alone gets no button.
  if (style_ & res::WS::SYSMENU) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style_ & res::WS::MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style_ & res::WS::MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (topmost_) flags |= Qt::WindowStaysOnTopHint;
  // Read before the flags change, since setWindowFlags hides the window. Equal flags are not set
  // again, which spares a visible window from being hidden and shown for nothing.
  const bool visible = isVisible();
  if (flags != windowFlags()) setWindowFlags(flags);
  // Without a sizing border the window keeps the template's size.
  const QSize client(units_.X(template_.cx), units_.Y(template_.cy));
  if (style_ & res::WS::THICKFRAME) {
    // An earlier setFixedSize has pinned both limits; they are opened first, or the user could not
    // resize the window. The resize brings it back to the template's size on each call.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(client);
  } else {
    setFixedSize(client);
  }
  // Changing the flags of a shown window hides it.
  if (visible && !isVisible()) show();
}

void QtDialogWindow::SetIcon(int iconId, bool big) {
  (void)big;  // one icon serves both sizes
  setWindowIcon(ResourceIcon(iconId));
}

void QtDialogWindow::AppendSystemMenuSeparator() {
  systemMenu_.emplace_back(0, std::string());
}

void QtDialogWindow::AppendSystemMenuItem(int command, const std::string& text) {
  systemMenu_.emplace_back(command, text);
  // The shortcuts are made once, with the first item. They read systemMenu_ when pressed, so items
  // appended later are offered as well.
  if (windowMenuKeys_) return;
  windowMenuKeys_ = true;
  // Qt cannot add to the window manager's menu of the title bar. The items of the system menu
  // are offered by Alt+Space, the keys of the system menu, and the About item also by F1.
  auto* windowMenu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(windowMenu, &QShortcut::activated, this, [this] { ShowWindowMenu(); });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] {
    // F1 does nothing unless an About item has been appended.
    for (const auto& item : systemMenu_)
      if (item.first == res::IDM_ABOUTBOX) {
        Send({Event::SysCommand, res::IDM_ABOUTBOX});
        return;
      }
  });
}

void QtDialogWindow::ShowWindowMenu() {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("window-menu"));
  menu.setFont(font());
  for (const auto& [command, text] : systemMenu_) {
    if (command == 0)
      menu.addSeparator();
    else
      menu.addAction(ToQString(text))->setData(command);
  }
  // exec waits until the menu closes and gives null when it is dismissed. The chosen action
  // belongs to the local menu, so its command is read before this method returns.
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, 0)));
  if (chosen && chosen->data().toInt() != 0) Send({Event::SysCommand, chosen->data().toInt()});
}

Point QtDialogWindow::ClientToScreen(int controlId, Point point) const {
  const QWidget* widget = Control(controlId);
  // With an unknown id the point is taken relative to the window itself. For a control at (10, 20)
  // in a window whose client area starts at (100, 100) on the screen, the point (5, 5) becomes
  // (115, 125).
  const QPoint screen = (widget ? widget : this)->mapToGlobal(QPoint(point.x, point.y));
  return {screen.x(), screen.y()};
}

void QtDialogWindow::DrawIcon(int iconId, int x, int y) {
  // The icon is only queued, because a widget may be painted on only during its paint event. When
  // the call comes from the Paint handler, paintEvent draws the queue right after it; an update()
  // then would ask for another paint, whose handler would ask again, without end.
  iconsToDraw_.emplace_back(iconId, QPoint(x, y));
  if (!painting_) update();
}

Point QtDialogWindow::SystemIconSize() const {
  const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
  return {size, size};
}

Message QtDialogWindow::Send(Message message) {
  // A direct call, not a queued event. paintEvent relies on this: the icons its handler asks for
  // are in the queue when Send returns.
  dialog_.Dispatch(message);
  return message;
}

void QtDialogWindow::ButtonClicked(int id) {
  Send({Event::ButtonClicked, id});
}

void QtDialogWindow::DropFiles(const std::vector<std::filesystem::path>& files) {
  Message message{Event::DropFiles, 0};
  message.files = files;
  Send(std::move(message));
}

void QtDialogWindow::End(int result) {
  // The state is stored before done(), which hides the window and emits finished, so code that
  // runs from there already sees ended() and the result. done() does not go through the reject()
  // and accept() overrides, so no further command is sent.
  ended_ = true;
  result_ = result;
  done(result);
}

// Escape and Enter are handled here and not passed to QDialog, whose own handling would pick a
// default button. With a check box or an edit focused, Enter therefore means OK.
void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      Send({Event::Command, res::ID::CANCEL});
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the focused push button; anywhere else it is res::ID::OK.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && isAncestorOf(button))
        button->click();
      else
        Send({Event::Command, res::ID::OK});
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// QDialog::closeEvent is not called: it would call reject() and so send CANCEL in addition to
// Close.
void QtDialogWindow::closeEvent(QCloseEvent* event) {
  // The dialog decides: its close handler ends it or not.
  event->ignore();
  Send({Event::Close, 0});
}

// QDialog calls reject() and accept() itself in some cases. The base versions, which would end the
// dialog, are left out, so it only receives the matching command.
void QtDialogWindow::reject() {
  Send({Event::Command, res::ID::CANCEL});
}
void QtDialogWindow::accept() {
  Send({Event::Command, res::ID::OK});
}

// Accepting here is what makes Qt deliver the later move and drop events.
void QtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsFiles_ && !LocalFiles(event->mimeData()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

// The test is made anew on each move, so the answer stays the same as on entering.
void QtDialogWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsFiles_ && !LocalFiles(event->mimeData()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void QtDialogWindow::dropEvent(QDropEvent* event) {
  // The paths are copied out now, since the mime data belongs to the drag and may be gone when the
  // timer fires. The timer is tied to this window and does not fire once it is destroyed.
  std::vector<std::filesystem::path> files = LocalFiles(event->mimeData());
  if (!acceptsFiles_ || files.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The open flow may show message boxes: it runs after the drop has ended, so the file
  // manager is not kept waiting.
  QTimer::singleShot(0, this, [this, files = std::move(files)] { DropFiles(files); });
}

void QtDialogWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  painting_ = true;
  // The handler may call DrawIcon during this message; painting_ keeps that from scheduling
  // another paint.
  Send({Event::Paint, 0});
  painting_ = false;
  if (iconsToDraw_.empty()) return;
  QPainter painter(this);
  const Point size = SystemIconSize();
  for (const auto& [iconId, at] : iconsToDraw_)
    ResourceIcon(iconId).paint(&painter, QRect(at, QSize(size.x, size.y)));
  // The queue lasts for one paint, so an icon that is to stay visible must be asked for in each
  // Paint message.
  iconsToDraw_.clear();
}

}  // namespace morvane::ui::qt
