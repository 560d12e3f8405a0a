#pragma once
// The dialog base: a window bound to a template id, run modally, with a message map that binds
// events of controls and commands to handler methods.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/win_constants.h"
#include "ui/widgets.h"

namespace morvane::ui {

enum class Event {
  Command,        // a menu item or a standard command (res::ID::OK for Enter, res::ID::CANCEL for Esc); id =
                  // command
  SysCommand,     // a system menu command; id = command
  Paint,          // the window needs painting
  QueryDragIcon,  // the icon to show while the minimized window is dragged
  DropFiles,      // files dropped onto the window; files = their paths in drop order
  Close,          // the close box or Alt+F4
  DblClk,         // double-click in a list or tree; id = control
  Click,          // click in a list; id = control
  RClick,         // right-click in a list, or its context-menu key (Shift+F10, the Menu key) at the row;
                  // right-click in a tree, which leaves the selection as it is
                  // that holds the selection mark; id = control, point = client coordinates of the control
  SelChanged,     // the tree's selection changed; id = control
  ItemChanged,    // a row of a list became selected, by mouse or keyboard; id = control, item = the row
  SetFocus,       // an edit box received the keyboard focus; id = control
  ButtonClicked,  // a push button was clicked; id = control
  KeyDown,        // a moving key in a virtual list; id = control, key and shift say which
};

// The keys that move through a virtual list (VirtualListView); its other keys stay the control's.
enum class Key { None, Left, Right, Up, Down, PageUp, PageDown, Home, End };

struct Message {
  Message() = default;
  Message(Event e, int controlOrCommand) : event(e), id(controlOrCommand) {}

  Event event = Event::Command;
  int id = 0;
  Point point{};
  std::vector<std::filesystem::path> files;
  int item = -1;        // ItemChanged: the row
  Key key = Key::None;  // KeyDown: the key
  bool shift = false;   // KeyDown: Shift was held
  long result = -1;     // the notification's result; handlers set it to 0
};

class Dialog;

// A dialog's window, created by a front end from the dialog's template.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  virtual ListView* GetListView(int id) = 0;
  virtual TreeView* GetTreeView(int id) = 0;
  // A list of the template with the style LVS::OWNERDATA; null for any other control.
  virtual VirtualListView* GetVirtualListView(int id) = 0;
  virtual void SetDlgItemTextUtf8(int id, const std::string& text) = 0;
  virtual std::string GetDlgItemTextUtf8(int id) const = 0;
  // Gives the keyboard focus to a control, with an edit box's text selected (GotoDlgCtrl).
  virtual void FocusControl(int id) = 0;
  // A check box's state (BS::AUTOCHECKBOX): a click changes it, and so does SetButtonChecked.
  virtual void SetButtonChecked(int id, bool checked) = 0;
  virtual bool IsButtonChecked(int id) const = 0;
  // A disabled control is greyed and takes neither clicks nor the focus.
  virtual void EnableControl(int id, bool enabled) = 0;
  virtual void SetWindowTextUtf8(const std::string& text) = 0;
  virtual std::string GetWindowTextUtf8() const = 0;
  virtual std::uint32_t GetStyle() const = 0;
  virtual void SetStyle(std::uint32_t style) = 0;
  virtual void SetTopmost() = 0;
  virtual void SetIcon(int iconId, bool big) = 0;
  virtual bool HasSystemMenu() const = 0;
  virtual void AppendSystemMenuSeparator() = 0;
  virtual void AppendSystemMenuItem(int command, const std::string& text) = 0;
  // Converts a point in a control's client coordinates to screen coordinates.
  virtual Point ClientToScreen(int controlId, Point point) const = 0;
  virtual bool IsIconic() const = 0;
  // Width and height of the client area, in pixels.
  virtual Point ClientSize() const = 0;
  virtual void DrawIcon(int iconId, int x, int y) = 0;
  // The system's icon size (SM_CXICON, SM_CYICON).
  virtual Point SystemIconSize() const = 0;
};

// What a front end provides to the dialogs' logic.
class Platform {
 public:
  virtual ~Platform() = default;
  // Creates dialog's window from its template, calls InitDialog and runs a nested loop until
  // EndModal; returns the result given to EndDialog.
  virtual int RunModal(Dialog& dialog) = 0;
  // Makes the loop of dialog's RunModal end with result once the current event is handled.
  virtual void EndModal(Dialog& dialog, int result) = 0;
  // A message box; owner may be null (no owner window). Returns the button pressed.
  virtual int MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                             unsigned flags) = 0;
  // Shows the first popups of menu resources as one popup, their items one after another, at a
  // screen point; returns the chosen command, 0 for none.
  virtual int TrackPopupMenu(const std::vector<int>& menuIds, Point screen, const Dialog& owner) = 0;
  // The platform's own dialog for choosing one file to open; none when the user cancels it.
  virtual std::optional<std::filesystem::path> ChooseFileToOpen(const Dialog& owner) = 0;
  // Delivers a DropFiles event with files to dialog's window once its modal loop runs, as a file
  // manager's drop arrives; nothing when the dialog has no window by then.
  virtual void PostDropFiles(Dialog& dialog, std::vector<std::filesystem::path> files) = 0;
  // Puts a text on the system's clipboard, replacing what it held.
  virtual void SetClipboardText(const std::string& text) = 0;
  // The debugger output channel.
  virtual void OutputDebugStringUtf8(std::string_view text) = 0;
  // The application's title: the executable's name without folder and extension.
  virtual std::string ApplicationTitle() const = 0;
};

class Dialog {
 public:
  Dialog(int templateId, Platform& platform) : templateId_(templateId), platform_(platform) {}
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  int templateId() const { return templateId_; }
  Platform& platform() const { return platform_; }

  // Runs the dialog modally; its window exists only during the call.
  int DoModal() { return platform_.RunModal(*this); }
  void EndDialog(int result) { platform_.EndModal(*this, result); }

  // Called by a front end once the window exists; returns what OnInitDialog returned
  // (true: the front end gives the focus to the first tab stop).
  bool InitDialog(DialogWindow* window) {
    window_ = window;
    return OnInitDialog();
  }
  // Called by a front end before it destroys the window.
  void DetachWindow() { window_ = nullptr; }
  DialogWindow* window() const { return window_; }

  // Front ends deliver every event here. Returns true when a handler or a default took it.
  bool Dispatch(Message& message);

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(res::ID::OK); }
  virtual void OnCancel() { EndDialog(res::ID::CANCEL); }
  // The framework's own handling of the close box: ends the dialog as Cancel does.
  void DefaultOnClose() { OnCancel(); }

  struct MessageEntry {
    Event event;
    int id;  // control or command id; 0 for window messages
    std::function<void(Dialog&, Message&)> handler;
  };
  using MessageMap = std::vector<MessageEntry>;

  template <class D>
  static MessageEntry On(Event event, int id, void (D::*handler)(Message&)) {
    return {event, id, [handler](Dialog& d, Message& m) { (static_cast<D&>(d).*handler)(m); }};
  }
  template <class D>
  static MessageEntry On(Event event, int id, void (D::*handler)()) {
    return {event, id, [handler](Dialog& d, Message&) { (static_cast<D&>(d).*handler)(); }};
  }
  virtual const MessageMap& GetMessageMap() const;

  // Helpers over the window, as the framework's dialog class offers them.
  ListView& List(int id) const;
  TreeView& Tree(int id) const;
  VirtualListView& VirtualList(int id) const;
  void SetDlgItemTextUtf8(int id, const std::string& text) const { window_->SetDlgItemTextUtf8(id, text); }
  std::string GetDlgItemTextUtf8(int id) const { return window_->GetDlgItemTextUtf8(id); }
  void SetButtonChecked(int id, bool checked) const { window_->SetButtonChecked(id, checked); }
  bool IsButtonChecked(int id) const { return window_->IsButtonChecked(id); }
  void EnableControl(int id, bool enabled) const { window_->EnableControl(id, enabled); }

 private:
  int templateId_;
  Platform& platform_;
  DialogWindow* window_ = nullptr;
};

}  // namespace morvane::ui
