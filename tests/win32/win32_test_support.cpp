/*
 * Drives the Win32 front end from its own thread: it reads back what windows, lists, trees and
 * menus show, and feeds them mouse and keyboard input. Posted input takes effect once WaitUntil or
 * Pump runs the message loop. A modal dialog, box or menu keeps that loop from returning, so the
 * action meant for it is registered beforehand, joins a shared list of watchers, and is run by a
 * thread timer from within the modal loop. Problems go to one shared reporter, and the helper that
 * met them carries on.
 */
#include "win32_test_support.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <dlgs.h>

#include "pe/text_codec.h"

namespace morvane::test::win32 {

using pe::Utf16ToUtf8;

namespace {

// The reporter lives in a function's static, so it exists from its first use on. Until
// SetFailureReporter replaces it, failures are dropped silently.
std::function<void(const std::string&)>& Reporter() {
  static std::function<void(const std::string&)> report = [](const std::string&) {};
  return report;
}

void Fail(const std::string& what) {
  Reporter()(what);
}

// One action waiting for its window, box or menu.
struct Watcher {
  // Checks whether the awaited window is there and, if so, performs the action. False keeps the
  // watcher for the next poll.
  std::function<bool()> run;  // true once it has run
};

std::vector<std::unique_ptr<Watcher>>& Watchers() {
  static std::vector<std::unique_ptr<Watcher>> watchers;
  return watchers;
}

// The id of the one timer that serves all watchers; zero means that none runs. Watch starts it,
// and Poll or ForgetPendingActions stops it.
UINT_PTR timer = 0;
// Set while Poll is going through the watchers. An action may itself pump messages, which
// dispatches the timer again in the middle of the pass.
bool running = false;

// One pass over the waiting actions. A nested call returns at once, so no watcher is tried while
// another's action is still running, even if that action pumps messages.
void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
  if (running) return;
  running = true;
  auto& watchers = Watchers();
  // By index, with the size read anew each time: an action that calls Watch appends to this vector
  // and may move its storage, which would invalidate iterators.
  for (std::size_t i = 0; i < watchers.size(); ++i) {
    // The action may add watchers: keep this one alive while it runs.
    std::unique_ptr<Watcher> watcher = std::move(watchers[i]);
    const bool done = watcher->run();
    if (!done) watchers[i] = std::move(watcher);
  }
  // Watchers that are done left a null in their slot. Erasing them after the loop keeps the
  // indexes steady during it.
  watchers.erase(std::remove(watchers.begin(), watchers.end(), nullptr), watchers.end());
  if (watchers.empty() && timer) {
    KillTimer(nullptr, timer);
    timer = 0;
  }
  running = false;
}

void Watch(std::function<bool()> run) {
  Watchers().push_back(std::make_unique<Watcher>(Watcher{std::move(run)}));
  // A thread timer: every modal loop of the thread (dialogs, boxes, menus) dispatches it.
  if (!timer) timer = SetTimer(nullptr, 0, 30, Poll);
}

// The top-level windows of this thread, message boxes included; child controls are not among them.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

POINT Centre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Packs a client position as mouse messages carry it, x in the low word and y in the high word:
// (10, 20) becomes 0x0014000A.
LPARAM At(POINT point) {
  return MAKELPARAM(point.x, point.y);
}

// The TRUE asks for the rectangle of the item's text alone, so its centre lies on the label. The
// call fails for an item that is not visible, such as one under a collapsed parent.
RECT TreeItemRect(HWND tree, HTREEITEM item) {
  RECT rect{};
  // TVM_GETITEMRECT takes the item in the rectangle's place.
  std::memcpy(&rect, &item, sizeof item);
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)))
    Fail("tree item not shown");
  return rect;
}

std::string TreeItemText(HWND tree, HTREEITEM item) {
  wchar_t buffer[1024] = {};
  TVITEMW query{};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  query.pszText = buffer;
  query.cchTextMax = 1024;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
  return Utf16ToUtf8(buffer);
}

// Depth first, each parent before its children, with one space of indent per level: a grandchild
// of a root item gets two spaces.
void Outline(HWND tree, HTREEITEM first, int depth, std::vector<std::string>& out) {
  for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
    out.push_back(std::string(static_cast<std::size_t>(depth), ' ') + TreeItemText(tree, item));
    Outline(tree, TreeView_GetChild(tree, item), depth + 1, out);
  }
}

// Searches in the order of Outline, so of several items with the same text the one listed first is
// found. Null when none matches or the tree is empty.
HTREEITEM Find(HWND tree, HTREEITEM first, const std::string& text) {
  for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
    if (TreeItemText(tree, item) == text) return item;
    if (HTREEITEM found = Find(tree, TreeView_GetChild(tree, item), text)) return found;
  }
  return nullptr;
}

}  // namespace

void SetFailureReporter(std::function<void(const std::string&)> report) {
  Reporter() = std::move(report);
}

// The condition never holds, so this handles messages for the whole time given.
void Pump(Win32Platform& platform, int milliseconds) {
  WaitUntil(
      platform, [] { return false; }, milliseconds);
}

// Empties the message queue, then tests the condition, then the deadline. The condition is
// therefore tested at least once, even with a time of zero, and after the messages already waiting
// have been handled.
bool WaitUntil(Win32Platform& platform, const std::function<bool()>& done, int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!platform.TranslateDialogMessage(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    // Sleeps until input arrives, but for 10 ms at most, so that a condition that changes without
    // a message is noticed too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::filesystem::path ProgramFolder() {
  std::wstring path(4096, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return std::filesystem::path(path).parent_path();
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One more character for the terminator that GetWindowTextW writes: for "Morvane" the length is
  // 7, the buffer holds 8, and the text is cut back to the 7 copied.
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Utf16ToUtf8(text);
}

std::string ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Utf16ToUtf8(name);
}

std::vector<std::string> ListTitles(HWND list) {
  std::vector<std::string> titles;
  HWND header = ListView_GetHeader(list);
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < count; ++column) {
    wchar_t buffer[512] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    titles.push_back(Utf16ToUtf8(buffer));
  }
  return titles;
}

// A list with LVS_OWNERDATA stores no texts; it asks its parent for the cell while handling this
// message, so the front end's own answer is what comes back.
std::string ListCellText(HWND list, int row, int column) {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return Utf16ToUtf8(buffer);
}

// The header decides how many cells a row has. A list without columns gives empty rows, so callers
// check a row before taking its first cell.
std::vector<std::vector<std::string>> ListCells(HWND list) {
  std::vector<std::vector<std::string>> rows;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const auto columns = ListTitles(list).size();
  for (int row = 0; row < count; ++row) {
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < columns; ++column)
      cells.push_back(ListCellText(list, row, static_cast<int>(column)));
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The client area as 0x00RRGGBB values, row by row from the top: the pixel at (x, y) is at y *
// width + x. Empty when the client area is empty or the bitmap could not be made.
std::vector<std::uint32_t> ClientPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const LONG width = client.right;
  const LONG height = client.bottom;
  if (width <= 0 || height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (bitmap && bits) {
    HGDIOBJ before = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // GDI may still hold the copy in its batch; it must be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    pixels.assign(first, first + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The top byte of a 32-bit BI_RGB pixel has no defined value; clearing it makes equal colours
    // compare equal.
    for (auto& pixel : pixels) pixel &= 0x00FFFFFFu;
    // A bitmap cannot be deleted while it is selected into a device context, so the former one
    // goes back first.
    SelectObject(memory, before);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return pixels;
}

std::vector<std::string> TreeOutline(HWND tree) {
  std::vector<std::string> out;
  Outline(tree, TreeView_GetRoot(tree), 0, out);
  return out;
}

HTREEITEM FindTreeItem(HWND tree, const std::string& text) {
  return Find(tree, TreeView_GetRoot(tree), text);
}

bool IsExpanded(HWND tree, HTREEITEM item) {
  return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
          TVIS_EXPANDED) != 0;
}

// Both messages are queued before any is handled, so a control that waits for the button's release
// while handling the press finds it in the queue.
void ClickTreeItem(Win32Platform& platform, HWND tree, HTREEITEM item) {
  const LPARAM at = At(Centre(TreeItemRect(tree, item)));
  PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(tree, WM_LBUTTONUP, 0, at);
  Pump(platform, 100);
}

// If the click opens a menu, Pump does not return until that menu closes; WhenMenuOpens has to be
// called before this.
void RightClickTreeItem(Win32Platform& platform, HWND tree, HTREEITEM item) {
  const LPARAM at = At(Centre(TreeItemRect(tree, item)));
  PostMessageW(tree, WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageW(tree, WM_RBUTTONUP, 0, at);
  Pump(platform, 100);
}

namespace {
// The messages a double click sends to a control: down, up, double click, up.
void DoubleClickAt(Win32Platform& platform, HWND control, LPARAM at) {
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
  PostMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
  Pump(platform, 100);
}
}  // namespace

void DoubleClickTreeItem(Win32Platform& platform, HWND tree, HTREEITEM item) {
  DoubleClickAt(platform, tree, At(Centre(TreeItemRect(tree, item))));
}

void DoubleClickListRow(Win32Platform& platform, HWND list, int row) {
  RECT rect{};
  // LVM_GETITEMRECT reads from the left field which part of the row is wanted, then overwrites the
  // whole rectangle.
  rect.left = LVIR_LABEL;
  if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)))
    Fail("list row " + std::to_string(row) + " not shown");
  DoubleClickAt(platform, list, At(Centre(rect)));
}

void RightClickList(Win32Platform& platform, HWND list, POINT client) {
  PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, At(client));
  PostMessageW(list, WM_RBUTTONUP, 0, At(client));
  Pump(platform, 100);
}

// The second parameter looks like a real key's: a repeat count of 1, and for the release also bits
// 30 and 31, "was down" and "is going up". Posted keys do not change what GetKeyState reports;
// WithKeysHeld does that.
void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void TypeKey(WORD key) {
  TypeKeys({key});
}

// Pressed in the given order and released in reverse, as a chord: {VK_CONTROL, 'C'} gives Ctrl
// down, C down, C up, Ctrl up. This is system input, so it goes to whichever window has the
// keyboard focus.
void TypeKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    inputs.push_back(down);
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(up);
  }
  const auto count = static_cast<UINT>(inputs.size());
  if (SendInput(count, inputs.data(), sizeof(INPUT)) != count) Fail("SendInput refused the keys");
}

void ClickAt(POINT screen) {
  // Absolute positions run from 0 to 65535 across the primary screen.
  const auto scale = [](LONG at, int size) {
    // On a screen 1920 wide, 0 gives 0, 960 gives 32785 and 1919 gives 65535. The product is taken
    // in 64 bits because it can exceed a LONG, and the divisor is kept at 1 or more.
    return static_cast<LONG>((static_cast<long long>(at) * 65535 + size / 2) / std::max(size - 1, 1));
  };
  INPUT inputs[3]{};
  // All three events carry the same position: the first only moves there, the other two add the
  // press and the release.
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    input.mi.dx = scale(screen.x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = scale(screen.y, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  }
  inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  if (SendInput(3, inputs, sizeof(INPUT)) != 3) Fail("SendInput refused the click");
}

// Bit 29, which would say that Alt is held, stays clear, and no key-up follows.
void PostSysKeyDown(HWND window, WPARAM key) {
  PostMessageW(window, WM_SYSKEYDOWN, key, 1);
}

// Changes this thread's key state only while the action runs. The action must have its messages
// handled before it returns, for example by sending them; a message merely posted would be handled
// after the old state is back.
void WithKeysHeld(const std::vector<BYTE>& keys, const std::function<void()>& action) {
  BYTE saved[256] = {};
  GetKeyboardState(saved);
  BYTE held[256] = {};
  std::memcpy(held, saved, sizeof held);
  for (const BYTE key : keys) held[key] |= 0x80;
  SetKeyboardState(held);
  action();
  SetKeyboardState(saved);
}

// An empty path cancels the dialog. The closing command is posted, so the dialog is still open
// when this returns.
void ChooseInFileDialog(HWND dialog, const std::filesystem::path& file) {
  if (file.empty()) {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The file name box of the Explorer-style dialog (cmb13), or of the older one (edt1).
  HWND name = GetDlgItem(dialog, cmb13);
  if (!name) name = GetDlgItem(dialog, edt1);
  if (!name) Fail("the file dialog has no file name box");
  SetWindowTextW(name, file.wstring().c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// The platform is held by reference and must outlive the waiting action. Call this before the step
// that opens the window, since a modal one does not return until it is closed.
void WhenWindowOpens(Win32Platform& platform, int templateId,
                     std::function<void(Win32DialogWindow&)> action) {
  Watch([&platform, templateId, action = std::move(action)] {
    for (Win32DialogWindow* window : platform.OpenWindows())
      if (window->dialogTemplate().id == templateId && IsWindowVisible(window->hwnd())) {
        // The loop is left right after the action, which may have closed the window and so changed
        // the list being walked.
        action(*window);
        return true;
      }
    return false;
  });
}

void WhenMessageBoxOpens(Win32Platform& platform, std::function<void(const MessageBoxSeen&)> action) {
  Watch([&platform, action = std::move(action)] {
    for (HWND hwnd : ThreadWindows()) {
      // Message boxes share this class with other dialogs. The platform's own are ruled out below
      // by their handles; a system file dialog matches as well and is passed to the action.
      if (ClassName(hwnd) != "#32770" || !IsWindowVisible(hwnd)) continue;
      const auto& open = platform.OpenWindows();
      if (std::any_of(open.begin(), open.end(),
                      [&](const Win32DialogWindow* w) { return w->hwnd() == hwnd; }))
        continue;
      MessageBoxSeen box;
      box.hwnd = hwnd;
      box.owner = GetWindow(hwnd, GW_OWNER);
      box.caption = WindowText(hwnd);
      box.topmost = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      for (HWND child : Children(hwnd)) {
        const std::string className = ClassName(child);
        const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        if (className == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
          box.hasIcon =
              box.hasIcon || (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0);
        } else if (className == "Static") {
          // The icon is a Static control too and was dealt with above; what remains here is the
          // box's text.
          if (!WindowText(child).empty()) box.texts.push_back(WindowText(child));
        } else if (className == "Button" && IsWindowVisible(child)) {
          box.buttons.push_back(WindowText(child));
        }
      }
      action(box);
      return true;
    }
    return false;
  });
}

// Texts and command ids are stored at the same index, by position in the menu. A separator has an
// empty text and the id 0, a submenu the id -1.
void WhenMenuOpens(std::function<void(const MenuSeen&)> action) {
  Watch([action = std::move(action)] {
    HWND hwnd = FindWindowW(L"#32768", nullptr);
    if (!hwnd || !IsWindowVisible(hwnd)) return false;
    MenuSeen menu;
    menu.hwnd = hwnd;
    auto popup = reinterpret_cast<HMENU>(SendMessageW(hwnd, MN_GETHMENU, 0, 0));
    const int count = GetMenuItemCount(popup);
    for (int index = 0; index < count; ++index) {
      wchar_t text[256] = {};
      GetMenuStringW(popup, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
      menu.items.push_back(Utf16ToUtf8(text));
      menu.commands.push_back(static_cast<int>(GetMenuItemID(popup, index)));
    }
    action(menu);
    return true;
  });
}

// A negative index closes the menu with Escape. Otherwise nothing is selected at first, so index 0
// takes one Down and index 2 takes three. Down passes over separators, so they do not count in the
// index although MenuSeen lists them.
void ChooseMenuItem(const MenuSeen& menu, int index) {
  if (index < 0) {
    PostKey(menu.hwnd, VK_ESCAPE);
    return;
  }
  for (int step = 0; step <= index; ++step) PostKey(menu.hwnd, VK_DOWN);
  PostKey(menu.hwnd, VK_RETURN);
}

// An action that is still running counts as pending, because Poll removes finished watchers at the
// end of its pass. Zero therefore means that the actions have also completed.
int PendingActions() {
  return static_cast<int>(Watchers().size());
}

// Stops the timer along with the list; with its id back at zero, the next Watch starts a new one.
void ForgetPendingActions() {
  Watchers().clear();
  if (timer) {
    KillTimer(nullptr, timer);
    timer = 0;
  }
}

}  // namespace morvane::test::win32
