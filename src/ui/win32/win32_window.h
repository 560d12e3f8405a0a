#pragma once
// A dialog's window on Win32: created by the dialog manager from the dialog's template; its real
// messages (WM_COMMAND, WM_NOTIFY, WM_DROPFILES, ...) reach the dialog's message map.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "res/resources.h"
#include "ui/win32/win32_api.h"
#include "ui/win32/win32_list_view.h"
#include "ui/win32/win32_tree_view.h"
#include "ui/win32/win32_virtual_list_view.h"

namespace morvane::ui::win32 {

class Win32Platform;

class Win32DialogWindow : public DialogWindow {
 public:
  Win32DialogWindow(Win32Platform& platform, Dialog& dialog, const res::DialogTemplate& dialogTemplate,
                    bool modal);
  ~Win32DialogWindow() override;
  Win32DialogWindow(const Win32DialogWindow&) = delete;
  Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

  // DialogWindow
  ListView* GetListView(int id) override { return List(id); }
  TreeView* GetTreeView(int id) override { return Tree(id); }
  VirtualListView* GetVirtualListView(int id) override { return VirtualList(id); }
  void SetDlgItemTextUtf8(int id, const std::string& text) override;
  std::string GetDlgItemTextUtf8(int id) const override;
  void FocusControl(int id) override;
  void SetButtonChecked(int id, bool checked) override;
  bool IsButtonChecked(int id) const override;
  void EnableControl(int id, bool enabled) override;
  void SetWindowTextUtf8(const std::string& text) override;
  std::string GetWindowTextUtf8() const override;
  std::uint32_t GetStyle() const override;
  void SetStyle(std::uint32_t style) override;
  void SetTopmost() override;
  void SetIcon(int iconId, bool big) override;
  bool HasSystemMenu() const override;
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(int command, const std::string& text) override;
  Point ClientToScreen(int controlId, Point point) const override;
  bool IsIconic() const override;
  Point ClientSize() const override;
  void DrawIcon(int iconId, int x, int y) override;
  Point SystemIconSize() const override;

  // WM_INITDIALOG: binds the controls, then runs the dialog's OnInitDialog. Returns what the
  // dialog procedure returns (TRUE: the dialog manager focuses the first tab stop).
  INT_PTR Initialise(HWND hwnd);
  // Every later message of the dialog procedure; returns what the procedure returns.
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Ends the window with a result: EndDialog for a modal window, hidden for one opened apart.
  void End(int result);

  HWND hwnd() const { return hwnd_; }
  Dialog& dialog() const { return dialog_; }
  const res::DialogTemplate& dialogTemplate() const { return template_; }
  bool topmost() const { return topmost_; }
  bool ended() const { return ended_; }
  int result() const { return result_; }
  Win32ListView* List(int id) const;
  Win32TreeView* Tree(int id) const;
  Win32VirtualListView* VirtualList(int id) const;

 private:
  Message Send(Message message);
  INT_PTR Answer(const Message& message);
  INT_PTR OnCommand(WPARAM wParam, LPARAM lParam);
  INT_PTR OnNotify(const NMHDR& header);
  INT_PTR OnVirtualListNotify(Win32VirtualListView& list, const NMHDR& header);
  // A key pressed in a list or tree: Ctrl and a letter of the window's accelerators is its command.
  INT_PTR OnControlKey(WORD key);
  // WM_CONTEXTMENU from the keyboard (Shift+F10, the Menu key) in a list: its right-click.
  INT_PTR OnContextMenu(HWND control, LPARAM lParam);
  // A right-click's notification at the row that holds the list's selection mark, or at the
  // list's corner when none does.
  INT_PTR SendKeyboardRClick(Win32ListView& list);
  INT_PTR OnSysCommand(WPARAM wParam);
  INT_PTR OnHelp();
  INT_PTR OnPaint();
  INT_PTR OnDropFiles(HDROP drop);
  void SetControlIcons();
  void CentreOnOwner();

  Win32Platform& platform_;
  Dialog& dialog_;
  const res::DialogTemplate& template_;
  bool modal_;
  HWND hwnd_ = nullptr;
  HDC paintDc_ = nullptr;  // while WM_PAINT is handled
  bool topmost_ = false;
  bool ended_ = false;
  int result_ = 2;  // IDCANCEL
  std::vector<int> systemMenuCommands_;
  std::map<int, std::unique_ptr<Win32ListView>> lists_;
  std::map<int, std::unique_ptr<Win32TreeView>> trees_;
  std::map<int, std::unique_ptr<Win32VirtualListView>> virtualLists_;
};

}  // namespace morvane::ui::win32
