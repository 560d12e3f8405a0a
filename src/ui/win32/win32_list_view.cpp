#include "ui/win32/win32_list_view.h"

#include <algorithm>
#include <cwchar>
#include <unordered_map>

#include "pe/text_codec.h"

namespace morvane::ui::win32 {

namespace {

// Up to this many rows the control measures every cell of a column itself.
constexpr std::size_t kRowsMeasuredByTheControl = 256;

}  // namespace

int Win32ListView::InsertColumn(int index, const std::string& title) {
  if (index < 0) return -1;
  std::wstring text = pe::Utf8ToUtf16(title);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.pszText = text.data();
  const auto at = static_cast<int>(
      SendMessageW(hwnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
  if (at < 0) return -1;
  cells_.InsertColumn(at);
  return at;
}

bool Win32ListView::DeleteColumn(int index) {
  if (SendMessageW(hwnd_, LVM_DELETECOLUMN, static_cast<WPARAM>(index), 0) == FALSE) return false;
  cells_.DeleteColumn(index);
  if (GetHeaderItemCount() == 0) RepaintEmptyHeader();
  return true;
}

void Win32ListView::RepaintEmptyHeader() {
  // A header without items paints nothing at all (Wine's draws neither items nor the rest of the
  // bar), so the titles of the last columns would stay on the screen. Hidden for a moment, the
  // header leaves its place to the list, which paints it as it did before any column came.
  const auto header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  if (!header || !IsWindowVisible(header)) return;
  ShowWindow(header, SW_HIDE);
  ShowWindow(header, SW_SHOWNA);
}

int Win32ListView::GetHeaderItemCount() const {
  const auto header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int Win32ListView::InsertItem(int index, const std::string& text) {
  const int at = cells_.InsertRow(index, text);
  if (at < 0) return -1;
  // One message for a burst of rows: each LVM_SETITEMCOUNT updates the scroll bar.
  if (!syncPosted_ &&
      PostMessageW(GetParent(hwnd_), kSyncListMessage, static_cast<WPARAM>(GetDlgCtrlID(hwnd_)), 0))
    syncPosted_ = true;
  return at;
}

bool Win32ListView::SetItemText(int row, int column, const std::string& text) {
  if (!cells_.Set(row, column, text)) return false;
  if (static_cast<std::size_t>(row) < controlCount_)
    SendMessageW(hwnd_, LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
  return true;
}

std::string Win32ListView::GetItemText(int row, int column) const {
  return cells_.Get(row, column);
}

void Win32ListView::SetControlItemCount(std::size_t count) {
  SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
  controlCount_ = count;
}

void Win32ListView::SyncItemCount() {
  syncPosted_ = false;
  const auto rows = static_cast<std::size_t>(cells_.Rows());
  if (controlCount_ == rows) return;
  SetControlItemCount(rows);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Win32ListView::DeleteAllItems() {
  cells_.Clear();
  controlCount_ = 0;
  SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
  SendMessageW(hwnd_, LVM_SETSELECTIONMARK, 0, -1);
  return true;
}

int Win32ListView::GetSelectionMark() const {
  return static_cast<int>(SendMessageW(hwnd_, LVM_GETSELECTIONMARK, 0, 0));
}

std::uint32_t Win32ListView::GetExtendedStyle() const {
  return static_cast<std::uint32_t>(SendMessageW(hwnd_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

void Win32ListView::SetExtendedStyle(std::uint32_t style) {
  SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style));
}

void Win32ListView::AutoSizeColumnUseHeader(int column) {
  SyncItemCount();
  const auto width = [&] {
    return static_cast<int>(SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  };
  const auto setWidth = [&](int to) {
    SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(to, 0));
  };
  const auto size = [&] {
    // The last column only takes the width left (LVSCW_AUTOSIZE_USEHEADER does not measure it):
    // its widest cell is measured first, so that a long text shows whole and the list scrolls.
    int widest = 0;
    if (column == GetHeaderItemCount() - 1) {
      setWidth(LVSCW_AUTOSIZE);
      widest = width();
    }
    setWidth(LVSCW_AUTOSIZE_USEHEADER);
    // Not every list control counts the title in (Wine's does not): the title is never cut.
    widest = std::max(widest, TitleWidth(column));
    if (width() < widest) setWidth(widest);
  };
  const auto rows = static_cast<std::size_t>(cells_.Rows());
  if (rows <= kRowsMeasuredByTheControl) {
    size();
    return;
  }
  // The control would ask for and measure every cell of the column. It measures instead a list
  // of one row, the widest, and sizes the column from it and from the title with its own margins.
  const int widest = WidestRow(column);
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  standIn_ = widest;
  SetControlItemCount(1);
  size();
  standIn_ = -1;
  SetControlItemCount(rows);
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int Win32ListView::TitleWidth(int column) const {
  const auto header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  if (!header) return 0;
  wchar_t title[512] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT;
  item.pszText = title;
  item.cchTextMax = 512;
  if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
    return 0;
  HDC dc = GetDC(header);
  auto font = reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0));
  if (!font) font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  HGDIOBJ before = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, title, static_cast<int>(wcslen(title)), &extent);
  SelectObject(dc, before);
  ReleaseDC(header, dc);
  // A header draws its text three edges in from each side of the item.
  return static_cast<int>(extent.cx) + 6 * GetSystemMetrics(SM_CXEDGE);
}

int Win32ListView::WidestRow(int column) const {
  HDC dc = GetDC(hwnd_);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
  // Cells are drawn without kerning: a text's width is the sum of its characters' advances.
  std::unordered_map<wchar_t, int> advances;
  int widest = 0;
  long long widestWidth = -1;
  for (int row = 0; row < cells_.Rows(); ++row) {
    long long width = 0;
    for (wchar_t c : pe::Utf8ToUtf16(cells_.Get(row, column))) {
      auto it = advances.find(c);
      if (it == advances.end()) {
        INT advance = 0;
        GetCharWidth32W(dc, c, c, &advance);
        it = advances.emplace(c, advance).first;
      }
      width += it->second;
    }
    if (width > widestWidth) {
      widestWidth = width;
      widest = row;
    }
  }
  SelectObject(dc, before);
  ReleaseDC(hwnd_, dc);
  return widest;
}

void Win32ListView::AnswerDisplayInfo(NMLVDISPINFOW& info) const {
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  const int row = standIn_ >= 0 ? standIn_ : info.item.iItem;
  const std::wstring text = pe::Utf8ToUtf16(GetItemText(row, info.item.iSubItem));
  // Cut to the caller's buffer, always ended.
  const auto room = static_cast<std::size_t>(info.item.cchTextMax);
  const std::size_t length = std::min(text.size(), room - 1);
  std::copy_n(text.data(), length, info.item.pszText);
  info.item.pszText[length] = L'\0';
}

}  // namespace morvane::ui::win32
