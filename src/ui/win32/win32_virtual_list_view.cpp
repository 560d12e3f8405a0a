/*
 * Feeds a list control that stores no texts: rows, cell texts and highlights come from the
 * source's callbacks whenever the control draws. SetSource installs the source and rebuilds the
 * columns; after that the dialog window passes the control's text requests, draw stages and clicks
 * to the methods here. Moving keys are caught before the control sees them and sent to the dialog,
 * which can answer with SetCurrentRow. Cells with a highlight are painted here, the others by the
 * control.
 */
#include "ui/win32/win32_virtual_list_view.h"

#include <algorithm>

#include "pe/text_codec.h"

namespace morvane::ui::win32 {

namespace {

// Together with KeyProc this identifies the subclass, so removal must pass the same value as
// installation.
constexpr UINT_PTR kKeySubclass = 0x4D42;

// None means that the key is not a moving key and stays with the control.
Key MovingKey(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return Key::Left;
    case VK_RIGHT:
      return Key::Right;
    case VK_UP:
      return Key::Up;
    case VK_DOWN:
      return Key::Down;
    case VK_PRIOR:
      return Key::PageUp;
    case VK_NEXT:
      return Key::PageDown;
    case VK_HOME:
      return Key::Home;
    case VK_END:
      return Key::End;
    default:
      return Key::None;
  }
}

// The list's cells keep this much room before their text, as the control draws them.
constexpr int kCellMargin = 6;

}  // namespace

Win32VirtualListView::Win32VirtualListView(HWND list, std::function<void(Message)> send)
    : hwnd_(list), send_(std::move(send)) {
  // A fixed-pitch font as tall as the dialog's, so that a character span is a column of text.
  LOGFONTW dialogFont{};
  // Without a font from the control, dialogFont stays zeroed and the height below falls back to
  // -12; a negative height measures the characters, not the line.
  if (auto current = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)))
    GetObjectW(current, sizeof(dialogFont), &dialogFont);
  LOGFONTW fixed{};
  fixed.lfHeight = dialogFont.lfHeight != 0 ? dialogFont.lfHeight : -12;
  fixed.lfWeight = FW_NORMAL;
  fixed.lfCharSet = DEFAULT_CHARSET;
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(fixed.lfFaceName, L"Courier New", LF_FACESIZE);
  font_ = CreateFontIndirectW(&fixed);
  if (font_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  // The subclass holds this object's address, so the object must stay in place until the
  // destructor removes it.
  SetWindowSubclass(hwnd_, KeyProc, kKeySubclass, reinterpret_cast<DWORD_PTR>(this));
}

// The subclass goes first, so that no key reaches a dead object. The font is taken from the
// control before it is deleted; the window may already be gone, hence the IsWindow check.
Win32VirtualListView::~Win32VirtualListView() {
  RemoveWindowSubclass(hwnd_, KeyProc, kKeySubclass);
  if (font_ && IsWindow(hwnd_)) SendMessageW(hwnd_, WM_SETFONT, 0, FALSE);
  if (font_) DeleteObject(font_);
}

LRESULT CALLBACK Win32VirtualListView::KeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR, DWORD_PTR self) {
  if (message == WM_KEYDOWN) {
    const Key key = MovingKey(wParam);
    if (key != Key::None) {
      Message moved{Event::KeyDown, GetDlgCtrlID(hwnd)};
      moved.key = key;
      // The high bit of the key state marks a pressed key, which makes the SHORT negative.
      moved.shift = GetKeyState(VK_SHIFT) < 0;
      reinterpret_cast<Win32VirtualListView*>(self)->send_(std::move(moved));
      // Returning without DefSubclassProc keeps the control from moving its own focus row.
      return 0;
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Win32VirtualListView::SetSource(Source source) {
  source_ = std::move(source);
  currentRow_ = -1;
  // With no rows, the control has no cell to ask for while its columns are replaced. Deleting
  // column 0 repeatedly shifts the rest down until the call fails on an empty list.
  SendMessageW(hwnd_, LVM_SETITEMCOUNT, 0, 0);
  while (SendMessageW(hwnd_, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (std::size_t index = 0; index < source_.columns.size(); ++index) {
    std::wstring title = pe::Utf8ToUtf16(source_.columns[index]);
    // As wide as the title or the first row's text: every row's text of a column has one length.
    const std::wstring sample = source_.rowCount > 0 && source_.cellText
                                    ? pe::Utf8ToUtf16(source_.cellText(0, static_cast<int>(index)))
                                    : std::wstring();
    const int width = static_cast<int>(
        std::max(SendMessageW(hwnd_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())),
                 SendMessageW(hwnd_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(sample.c_str()))));
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    // A text 70 pixels wide gives a column of 88: 6 before the text and 12 left after it.
    column.cx = width + 3 * kCellMargin;
    column.pszText = title.data();
    SendMessageW(hwnd_, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(source_.rowCount), LVSICF_NOSCROLL);
}

// Enough to show changed texts or highlights, since painting asks the source again for each cell
// it draws.
void Win32VirtualListView::Redraw() {
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// A row out of range leaves the current one unchanged. Only the focus bit is in the mask, so the
// control's selection is untouched, and the dialog is not told.
void Win32VirtualListView::SetCurrentRow(int row) {
  if (row < 0 || row >= source_.rowCount) return;
  currentRow_ = row;
  LVITEMW state{};
  state.stateMask = LVIS_FOCUSED;
  state.state = LVIS_FOCUSED;
  SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageW(hwnd_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// At least 1, even when the list is too low to show one whole row.
int Win32VirtualListView::RowsPerPage() const {
  return std::max(1, static_cast<int>(SendMessageW(hwnd_, LVM_GETCOUNTPERPAGE, 0, 0)));
}

void Win32VirtualListView::AnswerDisplayInfo(NMLVDISPINFOW& info) const {
  // A positive cchTextMax is also what keeps room - 1 below from wrapping around.
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  if (!source_.cellText || info.item.iItem < 0 || info.item.iItem >= source_.rowCount) {
    info.item.pszText[0] = L'\0';
    return;
  }
  const std::wstring text = pe::Utf8ToUtf16(source_.cellText(info.item.iItem, info.item.iSubItem));
  const auto room = static_cast<std::size_t>(info.item.cchTextMax);
  // One place is kept for the terminator: with room for 260, at most 259 characters are copied.
  const std::size_t length = std::min(text.size(), room - 1);
  std::copy_n(text.data(), length, info.item.pszText);
  info.item.pszText[length] = L'\0';
}

// Each answer requests the next, finer stage: the whole list, then each row, then each cell. The
// window hands the value to the control through DWLP_MSGRESULT.
LRESULT Win32VirtualListView::CustomDraw(NMLVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      // The highlight is the selection: the control's own selected row is not drawn.
      draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int row = static_cast<int>(draw.nmcd.dwItemSpec);
      const TextSpan span = source_.highlight ? source_.highlight(row, draw.iSubItem) : TextSpan{};
      // Set before the early return, so that cells the control draws itself get the plain window
      // colours too.
      draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
      draw.clrTextBk = GetSysColor(COLOR_WINDOW);
      if (span.count <= 0) return CDRF_DODEFAULT;
      DrawCell(draw.nmcd.hdc, row, draw.iSubItem, span);
      // The cell is already painted; default drawing would cover the highlight.
      return CDRF_SKIPDEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// Called only for spans with a positive count, which CustomDraw has checked.
void Win32VirtualListView::DrawCell(HDC dc, int row, int column, TextSpan span) const {
  RECT cell{};
  // LVM_GETSUBITEMRECT reads its request from the rectangle, the column in top and the wanted part
  // in left, then overwrites it with the bounds.
  cell.top = column;
  cell.left = LVIR_BOUNDS;
  if (!SendMessageW(hwnd_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)))
    return;
  if (column == 0) {
    // The first sub-item's bounds are the whole row's.
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageW(hwnd_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
    cell.right = label.right;
  }
  const std::wstring text = pe::Utf8ToUtf16(source_.cellText(row, column));
  // The span is cut to the text: for 10 characters, first 8 and count 5 become first 8 and count
  // 2.
  const auto first = static_cast<std::size_t>(std::clamp(span.first, 0, static_cast<int>(text.size())));
  const std::size_t count = std::min(static_cast<std::size_t>(span.count), text.size() - first);
  HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(ANSI_FIXED_FONT));
  FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
  SIZE before{}, marked{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(first), &before);
  GetTextExtentPoint32W(dc, text.c_str() + first, static_cast<int>(count), &marked);
  const int left = cell.left + kCellMargin;
  // With characters 8 pixels wide, cell.left 100, first 3 and count 2, left is 106 and the
  // highlight runs from 130 to 146.
  RECT highlight{left + before.cx, cell.top, left + before.cx + marked.cx, cell.bottom};
  FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  RECT textRect{left, cell.top, cell.right, cell.bottom};
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The whole text is drawn a second time at the same place, clipped to the highlight, so that the
  // marked characters change colour without shifting. RestoreDC then drops the clip and the
  // highlight colour.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, highlight.left, highlight.top, highlight.right, highlight.bottom);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDC(dc, saved);
  // The DC belongs to the control's drawing, so it gets its own font back.
  SelectObject(dc, oldFont);
}

// A click beside the rows comes with item -1 and is ignored. The row becomes current before the
// message is sent, so a handler already sees it in CurrentRow.
void Win32VirtualListView::Clicked(int row) {
  if (row < 0 || row >= source_.rowCount) return;
  SetCurrentRow(row);
  Message message{Event::ItemChanged, GetDlgCtrlID(hwnd_)};
  message.item = row;
  send_(std::move(message));
}

}  // namespace morvane::ui::win32
