/*
 * Ties the byte list, the three address boxes and the clipboard to one selection. OnInitDialog
 * cuts the selection to the file and gives the list callbacks that compute cells and highlights on
 * request. Key moves, row changes and go-tos pass through MoveCaret, which keeps caret, anchor_
 * and selection in step and then has ShowSelection update the window. The focus handlers record in
 * source_ which address box was used last, and OnGoTo converts that one. The layout and selection
 * must be set before DoModal, because OnInitDialog works from both.
 */
#include "tools/byte_view_dlg.h"

#include <algorithm>
#include <span>
#include <string>

#include "table/hex_rows.h"
#include "table/number_text.h"
#include "tools/hex_text.h"

namespace morvane::tools {

namespace {

constexpr std::uint64_t kRow = table::kHexRowBytes;

ui::TextSpan SpanOf(CharSpan span) {
  return {span.first, span.count};
}

}  // namespace

const ui::Dialog::MessageMap& CByteViewDlg::GetMessageMap() const {
  using ui::Event;
  static const MessageMap map = {
      On(Event::KeyDown, res::IDC_BYTES_LIST, &CByteViewDlg::OnKeyDown),
      On(Event::ItemChanged, res::IDC_BYTES_LIST, &CByteViewDlg::OnRowClicked),
      On(Event::SetFocus, res::IDC_BYTES_FOA, &CByteViewDlg::OnSetFocusFoa),
      On(Event::SetFocus, res::IDC_BYTES_RVA, &CByteViewDlg::OnSetFocusRva),
      On(Event::SetFocus, res::IDC_BYTES_VA, &CByteViewDlg::OnSetFocusVa),
      On(Event::ButtonClicked, res::IDC_BYTES_GO, &CByteViewDlg::OnGoTo),
      On(Event::Command, res::ID_BYTES_GOTO, &CByteViewDlg::OnGoToKey),
      On(Event::Command, res::ID_BYTES_COPY, &CByteViewDlg::OnCopy),
  };
  return map;
}

bool CByteViewDlg::OnInitDialog() {
  const ByteRows rows(layout.block());
  selection = rows.Clamp(selection);
  // The caret starts on the selection's first byte, so a first Shift+Right on a selection of bytes
  // 16 to 19 leaves 16 and 17 selected.
  caret = anchor_ = selection.offset;
  // The list asks for the cells it draws; they read the block that the layout holds.
  ui::VirtualListView::Source source;
  source.columns = {"偏移量", "十六进制", "文本"};
  source.rowCount = rows.RowCount();
  source.cellText = [rows](int row, int column) { return rows.CellText(row, column); };
  // Captures this to read the current selection at each call, so a Redraw is enough to show a new
  // one. rows is copied because the local ends with this method.
  source.highlight = [this, rows](int row, int column) {
    return SpanOf(rows.Highlight(row, column, selection));
  };
  VirtualList(res::IDC_BYTES_LIST).SetSource(std::move(source));
  ShowSelection();
  return true;
}

void CByteViewDlg::ShowSelection() {
  ui::VirtualListView& list = VirtualList(res::IDC_BYTES_LIST);
  // The caret can stand just past the last byte after an opening offset beyond the file: in 32
  // bytes, offset 32 is row 2, and the limit brings it back to row 1.
  if (list.RowCount() > 0) list.SetCurrentRow(std::min(ByteRows::RowOf(caret), list.RowCount() - 1));
  list.Redraw();
  std::string text = "偏移量 " + table::Hex8(static_cast<std::uint32_t>(selection.offset));
  if (selection.size > 0) text += " 大小 " + table::Hex8(static_cast<std::uint32_t>(selection.size));
  SetDlgItemTextUtf8(res::IDC_BYTES_SELECTION, text);
}

void CByteViewDlg::MoveCaret(std::uint64_t offset, bool extend) {
  caret = offset;
  if (!extend) anchor_ = offset;
  const std::uint64_t first = std::min(anchor_, caret);
  const std::uint64_t last = std::max(anchor_, caret);
  // Both ends are included, whichever comes first: anchor 20 and caret 17 select 4 bytes from 17.
  // The offset is used as given, without a cut to the file.
  selection = {first, last - first + 1};
  ShowSelection();
}

void CByteViewDlg::OnKeyDown(ui::Message& message) {
  message.result = 0;
  const std::uint64_t size = layout.block().size();
  // Must come before the moves below, since size - 1 would wrap around for an empty file.
  if (size == 0) return;
  const std::uint64_t page =
      kRow * static_cast<std::uint64_t>(std::max(1, VirtualList(res::IDC_BYTES_LIST).RowsPerPage()));
  // Moves stop at the first and the last byte of the file.
  auto back = [&](std::uint64_t by) { return caret > by ? caret - by : 0; };
  auto forward = [&](std::uint64_t by) { return std::min(caret + by, size - 1); };
  std::uint64_t to = caret;
  switch (message.key) {
    case ui::Key::Left:
      to = back(1);
      break;
    case ui::Key::Right:
      to = forward(1);
      break;
    case ui::Key::Up:
      // Up within the first row stays put, while PageUp goes to byte 0: from byte 5, Up gives 5
      // and PageUp gives 0.
      to = caret >= kRow ? caret - kRow : caret;
      break;
    // In a 40-byte file, Down from byte 28 aims at 44 and lands on 39; from row 2, the last, it
    // stays.
    case ui::Key::Down:
      // From the row before a short last row, to the file's last byte.
      to = caret / kRow < (size - 1) / kRow ? std::min(caret + kRow, size - 1) : caret;
      break;
    case ui::Key::PageUp:
      to = back(page);
      break;
    case ui::Key::PageDown:
      to = forward(page);
      break;
    case ui::Key::Home:
      to = 0;
      break;
    case ui::Key::End:
      to = size - 1;
      break;
    case ui::Key::None:
      return;
  }
  // Runs even when the caret has not moved, so a plain key at the file's edge still shrinks a
  // longer selection to the caret's byte.
  MoveCaret(to, message.shift);
}

void CByteViewDlg::OnRowClicked(ui::Message& message) {
  message.result = 0;
  // A negative item has to be dropped before the cast below, which would turn it into a huge row
  // number.
  if (message.item < 0) return;
  const std::uint64_t offset = std::uint64_t{static_cast<std::uint32_t>(message.item)} * kRow;
  if (offset >= layout.block().size()) return;
  MoveCaret(offset, false);
}

void CByteViewDlg::OnGoToKey() {
  const int box = source_ == AddressSource::Rva  ? res::IDC_BYTES_RVA
                  : source_ == AddressSource::Va ? res::IDC_BYTES_VA
                                                 : res::IDC_BYTES_FOA;
  window()->FocusControl(box);
}

void CByteViewDlg::OnGoTo() {
  // The converter's reading of the box that last had the focus; it shows all three results.
  const int box = source_ == AddressSource::Rva  ? res::IDC_BYTES_RVA
                  : source_ == AddressSource::Va ? res::IDC_BYTES_VA
                                                 : res::IDC_BYTES_FOA;
  const ConvertedAddress result = ConvertAddress(layout, source_, GetDlgItemTextUtf8(box));
  SetDlgItemTextUtf8(res::IDC_BYTES_RVA, result.rva);
  SetDlgItemTextUtf8(res::IDC_BYTES_FOA, result.foa);
  SetDlgItemTextUtf8(res::IDC_BYTES_VA, result.va);
  // No file offset (an address in no section) or one beyond the file: the view stays.
  if (result.foa.empty()) return;
  // The conversion returns only texts, so the offset is parsed back from its digits. A typed file
  // offset of 0 comes back as "00000000", not empty, and so reaches the first byte.
  const std::uint32_t foa = ParseHex(result.foa);
  if (foa >= layout.block().size()) return;
  MoveCaret(foa, false);
}

void CByteViewDlg::OnCopy() {
  const pe::ByteView file = layout.block();
  const table::ByteRange copied = ByteRows(file).Clamp(selection);
  // With nothing selected the clipboard keeps what it had.
  if (copied.size == 0) return;
  std::string text;
  text.reserve(static_cast<std::size_t>(copied.size) * 3);
  table::AppendHexBytes(
      text, std::span<const std::uint8_t>(file.data() + copied.offset, static_cast<std::size_t>(copied.size)),
      table::HexCase::Upper);
  platform().SetClipboardText(text);
}

void ShowBytes(ui::Platform& platform, const pe::PeLayout& layout, std::uint64_t offset, std::uint64_t size) {
  CByteViewDlg dialog(platform);
  dialog.layout = layout;
  dialog.selection = {offset, size};
  dialog.DoModal();
}

}  // namespace morvane::tools
