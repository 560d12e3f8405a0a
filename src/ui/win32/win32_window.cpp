#include "ui/win32/win32_window.h"

#include <algorithm>

#include "pe/text_codec.h"
#include "res/resource_ids.h"
#include "ui/win32/win32_platform.h"

namespace morvane::ui::win32 {

namespace {

std::string WindowTextOf(HWND hwnd) {
  if (!hwnd) return {};
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return pe::Utf16ToUtf8(text);
}

struct OwnedSearch {
  HWND owner;
  std::vector<HWND> found;
};

// An EnumThreadWindows callback: it must be CALLBACK (stdcall on 32-bit Windows), which a lambda is not.
BOOL CALLBACK CollectOwned(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<OwnedSearch*>(data);
  if (GetWindow(window, GW_OWNER) == search.owner) search.found.push_back(window);
  return TRUE;
}

// The windows of this thread that the window owns.
std::vector<HWND> OwnedPopups(HWND owner) {
  OwnedSearch search{owner, {}};
  EnumThreadWindows(GetCurrentThreadId(), CollectOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

Win32DialogWindow::Win32DialogWindow(Win32Platform& platform, Dialog& dialog,
                                     const res::DialogTemplate& dialogTemplate, bool modal)
    : platform_(platform), dialog_(dialog), template_(dialogTemplate), modal_(modal) {}

Win32DialogWindow::~Win32DialogWindow() = default;

INT_PTR Win32DialogWindow::Initialise(HWND hwnd) {
  hwnd_ = hwnd;
  for (const auto& control : template_.controls) {
    HWND child = GetDlgItem(hwnd_, control.id);
    if (!child) continue;
    if (control.kind == res::ControlClass::ListView && (control.style & res::LVS::OWNERDATA))
      virtualLists_.try_emplace(control.id,
                                std::make_unique<Win32VirtualListView>(
                                    child, [this](Message message) { Send(std::move(message)); }));
    else if (control.kind == res::ControlClass::ListView)
      lists_.try_emplace(control.id, std::make_unique<Win32ListView>(child));
    else if (control.kind == res::ControlClass::TreeView)
      trees_.try_emplace(control.id, std::make_unique<Win32TreeView>(child));
  }
  SetControlIcons();
  // Every window carries the application icon, for the task switcher and the taskbar.
  SetIcon(res::IDR_MAINFRAME, true);
  SetIcon(res::IDR_MAINFRAME, false);
  CentreOnOwner();
  return platform_.OpenAndInitialise(*this) ? TRUE : FALSE;
}

void Win32DialogWindow::SetControlIcons() {
  // The icon controls come in template order among the children.
  HWND child = GetWindow(hwnd_, GW_CHILD);
  for (const auto& control : template_.controls) {
    if (!child) break;
    if (control.kind == res::ControlClass::Icon)
      SendMessageW(child, STM_SETICON,
                   reinterpret_cast<WPARAM>(platform_.icons().Get(res::IDR_MAINFRAME, true)), 0);
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

void Win32DialogWindow::CentreOnOwner() {
  // As a Windows user expects: over the owner, or in the middle of the screen's work area.
  RECT window{};
  GetWindowRect(hwnd_, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT area = monitor.rcWork;
  if (owner && IsWindowVisible(owner) && !::IsIconic(owner)) GetWindowRect(owner, &area);
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  LONG x = area.left + (area.right - area.left - width) / 2;
  LONG y = area.top + (area.bottom - area.top - height) / 2;
  x = std::max(monitor.rcWork.left, std::min(x, monitor.rcWork.right - width));
  y = std::max(monitor.rcWork.top, std::min(y, monitor.rcWork.bottom - height));
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Win32ListView* Win32DialogWindow::List(int id) const {
  auto it = lists_.find(id);
  return it == lists_.end() ? nullptr : it->second.get();
}

Win32TreeView* Win32DialogWindow::Tree(int id) const {
  auto it = trees_.find(id);
  return it == trees_.end() ? nullptr : it->second.get();
}

Win32VirtualListView* Win32DialogWindow::VirtualList(int id) const {
  auto it = virtualLists_.find(id);
  return it == virtualLists_.end() ? nullptr : it->second.get();
}

void Win32DialogWindow::FocusControl(int id) {
  // As the dialog manager moves the focus: an edit box's text becomes selected.
  if (HWND control = GetDlgItem(hwnd_, id))
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void Win32DialogWindow::SetButtonChecked(int id, bool checked) {
  ::CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Win32DialogWindow::IsButtonChecked(int id) const {
  return ::IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
}

void Win32DialogWindow::EnableControl(int id, bool enabled) {
  if (HWND control = GetDlgItem(hwnd_, id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

void Win32DialogWindow::SetDlgItemTextUtf8(int id, const std::string& text) {
  SetDlgItemTextW(hwnd_, id, pe::Utf8ToUtf16(text).c_str());
}

std::string Win32DialogWindow::GetDlgItemTextUtf8(int id) const {
  return WindowTextOf(GetDlgItem(hwnd_, id));
}

void Win32DialogWindow::SetWindowTextUtf8(const std::string& text) {
  SetWindowTextW(hwnd_, pe::Utf8ToUtf16(text).c_str());
}

std::string Win32DialogWindow::GetWindowTextUtf8() const {
  return WindowTextOf(hwnd_);
}

std::uint32_t Win32DialogWindow::GetStyle() const {
  return static_cast<std::uint32_t>(GetWindowLongW(hwnd_, GWL_STYLE));
}

void Win32DialogWindow::SetStyle(std::uint32_t style) {
  // The frame follows the new style; the client area keeps its size, so nothing is cut off.
  RECT client{};
  GetClientRect(hwnd_, &client);
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE));
  AdjustWindowRectEx(&client, style, FALSE, exStyle);
  SetWindowPos(hwnd_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogWindow::SetTopmost() {
  topmost_ = true;
  constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
  if (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) return;
  // Wine keeps the popups that a window owns (the tooltip of its tree view) above it and
  // puts the window just below them; below the last topmost window, it does not make the window
  // topmost, so a program's first window stayed an ordinary one. With those popups briefly not
  // its own, the window goes to the top of the topmost ones; then they go back above it.
  const std::vector<HWND> popups = OwnedPopups(hwnd_);
  for (HWND popup : popups) SetWindowLongPtrW(popup, GWLP_HWNDPARENT, 0);
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
  for (HWND popup : popups) {
    SetWindowLongPtrW(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hwnd_));
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace | SWP_NOACTIVATE);
  }
}

void Win32DialogWindow::SetIcon(int iconId, bool big) {
  HICON icon = platform_.icons().Get(iconId, big);
  if (icon) SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

bool Win32DialogWindow::HasSystemMenu() const {
  return GetSystemMenu(hwnd_, FALSE) != nullptr;
}

void Win32DialogWindow::AppendSystemMenuSeparator() {
  if (HMENU menu = GetSystemMenu(hwnd_, FALSE)) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

void Win32DialogWindow::AppendSystemMenuItem(int command, const std::string& text) {
  HMENU menu = GetSystemMenu(hwnd_, FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command), pe::Utf8ToUtf16(text).c_str());
  systemMenuCommands_.push_back(command);
}

Point Win32DialogWindow::ClientToScreen(int controlId, Point point) const {
  HWND control = GetDlgItem(hwnd_, controlId);
  POINT screen{point.x, point.y};
  ::ClientToScreen(control ? control : hwnd_, &screen);
  return {static_cast<int>(screen.x), static_cast<int>(screen.y)};
}

bool Win32DialogWindow::IsIconic() const {
  return ::IsIconic(hwnd_) != FALSE;
}

Point Win32DialogWindow::ClientSize() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return {static_cast<int>(client.right - client.left), static_cast<int>(client.bottom - client.top)};
}

void Win32DialogWindow::DrawIcon(int iconId, int x, int y) {
  HICON icon = platform_.icons().Get(iconId, true);
  if (!icon) return;
  if (paintDc_) {
    ::DrawIcon(paintDc_, x, y, icon);
    return;
  }
  HDC dc = GetDC(hwnd_);
  ::DrawIcon(dc, x, y, icon);
  ReleaseDC(hwnd_, dc);
}

Point Win32DialogWindow::SystemIconSize() const {
  return {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
}

void Win32DialogWindow::End(int result) {
  ended_ = true;
  result_ = result;
  if (modal_)
    EndDialog(hwnd_, result);
  else
    ShowWindow(hwnd_, SW_HIDE);
}

Message Win32DialogWindow::Send(Message message) {
  dialog_.Dispatch(message);
  return message;
}

// A notification's answer: the handler's result, or the control's default when none was set.
INT_PTR Win32DialogWindow::Answer(const Message& message) {
  if (message.result == -1) return FALSE;
  SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, static_cast<LONG_PTR>(message.result));
  return TRUE;
}

INT_PTR Win32DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam);
    case WM_PAINT:
      return OnPaint();
    case WM_HELP:
      return OnHelp();
    case WM_QUERYDRAGICON: {
      const Message answered = Send({Event::QueryDragIcon, 0});
      if (answered.result <= 0) return FALSE;
      // The dialog procedure returns the icon itself for this message.
      return reinterpret_cast<INT_PTR>(platform_.icons().Get(static_cast<int>(answered.result), true));
    }
    case WM_DROPFILES:
      return OnDropFiles(reinterpret_cast<HDROP>(wParam));
    case WM_CLOSE:
      Send({Event::Close, 0});
      return TRUE;
    case WM_CONTEXTMENU:
      return OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
    case kSyncListMessage:
      if (Win32ListView* list = List(static_cast<int>(wParam))) list->SyncItemCount();
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR Win32DialogWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  Message message;
  if (lParam == 0) {
    // A menu item or an accelerator; also IDOK and IDCANCEL from Enter and Esc when the
    // dialog has no such button.
    message = Message(Event::Command, id);
  } else if (code == BN_CLICKED) {
    message = Message(Event::ButtonClicked, id);
  } else if (code == EN_SETFOCUS) {
    message = Message(Event::SetFocus, id);
  } else {
    return FALSE;
  }
  return dialog_.Dispatch(message) ? TRUE : FALSE;
}

INT_PTR Win32DialogWindow::OnNotify(const NMHDR& header) {
  const int id = static_cast<int>(header.idFrom);
  if (Win32VirtualListView* list = VirtualList(id); list && list->hwnd() == header.hwndFrom)
    return OnVirtualListNotify(*list, header);
  if (Win32ListView* list = List(id); list && list->hwnd() == header.hwndFrom) {
    switch (header.code) {
      case LVN_GETDISPINFOW:
        list->AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return TRUE;
      case NM_CLICK:
        return Answer(Send({Event::Click, id}));
      case NM_DBLCLK:
        return Answer(Send({Event::DblClk, id}));
      case NM_RCLICK: {
        // The point of the click, in the list's client coordinates.
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        Message message{Event::RClick, id};
        message.point = {static_cast<int>(activate.ptAction.x), static_cast<int>(activate.ptAction.y)};
        return Answer(Send(std::move(message)));
      }
      case LVN_ITEMCHANGED: {
        // A row that became selected, by mouse or keyboard.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const bool selected = (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
                              !(change.uOldState & LVIS_SELECTED);
        if (!selected || change.iItem < 0) return FALSE;
        Message message{Event::ItemChanged, id};
        message.item = change.iItem;
        return Answer(Send(std::move(message)));
      }
      case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
        // The Menu key at its press: not every system turns it into WM_CONTEXTMENU (Wine does not),
        // and where one does, at the release, the menu that is open by then takes the release.
        if (key == VK_APPS) return SendKeyboardRClick(*list);
        return OnControlKey(key);
      }
      default:
        return FALSE;
    }
  }
  if (Win32TreeView* tree = Tree(id); tree && tree->hwnd() == header.hwndFrom) {
    switch (header.code) {
      case NM_DBLCLK:
        return Answer(Send({Event::DblClk, id}));
      case TVN_SELCHANGEDW:
        if (tree->changing()) return FALSE;
        return Answer(Send({Event::SelChanged, id}));
      case NM_RCLICK: {
        // The tree's notification has no point: the cursor's, in the tree's client coordinates.
        // The selection stays where it was; a handler acts on the selected item.
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(tree->hwnd(), &at);
        Message message{Event::RClick, id};
        message.point = {static_cast<int>(at.x), static_cast<int>(at.y)};
        return Answer(Send(std::move(message)));
      }
      case TVN_KEYDOWN:
        return OnControlKey(reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey);
      default:
        return FALSE;
    }
  }
  return FALSE;
}

INT_PTR Win32DialogWindow::OnVirtualListNotify(Win32VirtualListView& list, const NMHDR& header) {
  auto& changed = const_cast<NMHDR&>(header);
  switch (header.code) {
    case LVN_GETDISPINFOW:
      list.AnswerDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(changed));
      return TRUE;
    case NM_CUSTOMDRAW:
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT,
                        static_cast<LONG_PTR>(list.CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(changed))));
      return TRUE;
    case NM_CLICK:
      list.Clicked(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return TRUE;
    case LVN_KEYDOWN:
      // The moving keys went to the dialog already; Ctrl and a letter may be an accelerator.
      return OnControlKey(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
    default:
      return FALSE;
  }
}

INT_PTR Win32DialogWindow::OnControlKey(WORD key) {
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  for (const res::Accelerator& accelerator : res::AcceleratorsOf(template_.id))
    if (key == static_cast<WORD>(accelerator.ctrlKey)) {
      Send({Event::Command, accelerator.command});
      return TRUE;
    }
  return FALSE;
}

INT_PTR Win32DialogWindow::OnContextMenu(HWND control, LPARAM lParam) {
  // A right-click was already notified (NM_RCLICK); the keyboard's request comes with the point
  // (-1, -1) instead of the pointer's.
  if (LOWORD(lParam) != 0xFFFF || HIWORD(lParam) != 0xFFFF) return FALSE;
  Win32ListView* list = List(GetDlgCtrlID(control));
  if (!list || list->hwnd() != control) return FALSE;
  return SendKeyboardRClick(*list);
}

INT_PTR Win32DialogWindow::SendKeyboardRClick(Win32ListView& list) {
  Message message{Event::RClick, GetDlgCtrlID(list.hwnd())};
  const int mark = list.GetSelectionMark();
  RECT row{};
  row.left = LVIR_BOUNDS;
  if (mark >= 0 &&
      SendMessageW(list.hwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(mark), reinterpret_cast<LPARAM>(&row)))
    message.point = {static_cast<int>(row.left) + 4, static_cast<int>(row.top + row.bottom) / 2};
  Send(std::move(message));
  return TRUE;
}

INT_PTR Win32DialogWindow::OnSysCommand(WPARAM wParam) {
  const int command = static_cast<int>(wParam & 0xFFFF);
  Send({Event::SysCommand, command});
  // The items this program appended are its own; move, minimize, close and the others go on
  // to the system's handling, as the framework's default does.
  const bool own = std::find(systemMenuCommands_.begin(), systemMenuCommands_.end(), command & 0xFFF0) !=
                   systemMenuCommands_.end();
  return own ? TRUE : FALSE;
}

INT_PTR Win32DialogWindow::OnHelp() {
  // F1 opens the About box where the system menu offers it, as in the Qt window; not while a
  // modal window over this one takes the input (its F1 comes here through the owner chain).
  const bool about = std::find(systemMenuCommands_.begin(), systemMenuCommands_.end(), res::IDM_ABOUTBOX) !=
                     systemMenuCommands_.end();
  if (!about || !IsWindowEnabled(hwnd_)) return FALSE;
  Send({Event::SysCommand, res::IDM_ABOUTBOX});
  return TRUE;
}

INT_PTR Win32DialogWindow::OnPaint() {
  PAINTSTRUCT paint{};
  paintDc_ = BeginPaint(hwnd_, &paint);
  Send({Event::Paint, 0});
  paintDc_ = nullptr;
  EndPaint(hwnd_, &paint);
  return TRUE;
}

INT_PTR Win32DialogWindow::OnDropFiles(HDROP drop) {
  Message message{Event::DropFiles, 0};
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, index, path.data(), length + 1);
    path.resize(copied);
    message.files.emplace_back(path);
  }
  // The handle is released once the paths are read; the open flow may run nested loops.
  DragFinish(drop);
  Send(std::move(message));
  return TRUE;
}

}  // namespace morvane::ui::win32
