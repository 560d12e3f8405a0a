#pragma once
// What the Win32 front end's tests do as a user and read back as the system sees it: message
// pumps, mouse messages on the real controls, and actions inside nested modal loops (dialogs,
// message boxes, popup menus) run from a timer that those loops dispatch.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/win32/win32_platform.h"

namespace morvane::test::win32 {

using ui::win32::Win32DialogWindow;
using ui::win32::Win32Platform;

// Where a helper reports a failure (a GoogleTest failure in the suite).
void SetFailureReporter(std::function<void(const std::string&)> report);

// Runs the thread's messages for a while, or until done() holds; false when it never did.
void Pump(Win32Platform& platform, int milliseconds);
bool WaitUntil(Win32Platform& platform, const std::function<bool()>& done, int milliseconds = 15000);

// The folder of the running test program (the sample image is copied beside it).
std::filesystem::path ProgramFolder();

// Texts as the controls give them.
std::string WindowText(HWND window);
std::string ClassName(HWND window);
// Column titles (HDM_GETITEMW of the list's header) and cells (LVM_GETITEMTEXTW) of a list.
std::vector<std::string> ListTitles(HWND list);
// One cell's text, as the list gives it (an owner-data list asks its source).
std::string ListCellText(HWND list, int row, int column);
std::vector<std::vector<std::string>> ListCells(HWND list);
// What a window shows in its client area now, pixel by pixel (0x00RRGGBB), row by row.
std::vector<std::uint32_t> ClientPixels(HWND window);
// A tree's items, depth first, each as its depth in spaces followed by its text.
std::vector<std::string> TreeOutline(HWND tree);
// The item with this text, depth first; null when there is none.
HTREEITEM FindTreeItem(HWND tree, const std::string& text);
bool IsExpanded(HWND tree, HTREEITEM item);

// Mouse actions, posted to the control as the system posts them, then run.
void ClickTreeItem(Win32Platform& platform, HWND tree, HTREEITEM item);
void RightClickTreeItem(Win32Platform& platform, HWND tree, HTREEITEM item);
void DoubleClickTreeItem(Win32Platform& platform, HWND tree, HTREEITEM item);
void DoubleClickListRow(Win32Platform& platform, HWND list, int row);
void RightClickList(Win32Platform& platform, HWND list, POINT client);
// Keys posted to a window (its dialog manager reads them).
void PostKey(HWND window, WPARAM key);
// A key pressed and released on the keyboard (SendInput): it goes where a user's key goes, to the
// focus of the foreground window, and the system's own handling of it (F1's WM_HELP) follows.
void TypeKey(WORD key);
// Keys held down in order, then released in the opposite order (Alt+Space: {VK_MENU, VK_SPACE}).
void TypeKeys(const std::vector<WORD>& keys);
// A left click of the mouse at a point of the screen (SendInput).
void ClickAt(POINT screen);
// The press of a key that the system sends as WM_SYSKEYDOWN (F10, or a key with Alt). Its release
// is left out: after Shift+F10 the menu that opens takes it, and a release of F10 that reached the
// window would start the keyboard's menu mode.
void PostSysKeyDown(HWND window, WPARAM key);
// Runs action while the thread's key state (GetKeyState) holds these keys down, as while a user
// holds Ctrl or Shift.
void WithKeysHeld(const std::vector<BYTE>& keys, const std::function<void()>& action);
// The open file dialog (GetOpenFileNameW): chooses a file by typing its path and pressing Open,
// or cancels it when the path is empty.
void ChooseInFileDialog(HWND dialog, const std::filesystem::path& file);

// A message box of this thread as it is shown.
struct MessageBoxSeen {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::vector<std::string> texts;    // of its static controls
  std::vector<std::string> buttons;  // texts of its push buttons
  bool hasIcon = false;
  bool topmost = false;
};
// A popup menu as it is shown.
struct MenuSeen {
  HWND hwnd = nullptr;
  std::vector<std::string> items;
  std::vector<int> commands;
};

// Actions run once, inside whatever loop is running, when the window, box or menu has opened.
void WhenWindowOpens(Win32Platform& platform, int templateId, std::function<void(Win32DialogWindow&)> action);
void WhenMessageBoxOpens(Win32Platform& platform, std::function<void(const MessageBoxSeen&)> action);
void WhenMenuOpens(std::function<void(const MenuSeen&)> action);
// Chooses the item at index of the open popup menu with the keyboard; index -1 dismisses it.
void ChooseMenuItem(const MenuSeen& menu, int index);
// Actions not run yet.
int PendingActions();
void ForgetPendingActions();

}  // namespace morvane::test::win32
