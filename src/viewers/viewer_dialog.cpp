#include "viewers/viewer_dialog.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "res/resource_ids.h"
#include "tools/byte_view_dlg.h"

namespace morvane::viewers {

namespace {

std::optional<std::uint64_t> HexNumber(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> SizeOfCell(const std::string& text) {
  static const struct {
    const char* name;
    std::uint64_t bytes;
  } widths[] = {{"Byte", 1}, {"Word", 2}, {"Dword", 4}, {"Qword", 8}};
  for (const auto& width : widths)
    if (text == width.name) return width.bytes;
  // A run of bytes: "Byte[12]".
  constexpr std::string_view kRun = "Byte[";
  if (text.size() > kRun.size() + 1 && text.starts_with(kRun) && text.back() == ']') {
    std::uint64_t count = 0;
    const char* first = text.data() + kRun.size();
    const char* last = text.data() + text.size() - 1;
    const auto [stop, error] = std::from_chars(first, last, count, 10);
    if (error == std::errc() && stop == last) return count;
    return std::nullopt;
  }
  return HexNumber(text);
}

}  // namespace

std::optional<tools::ByteRange> BytesOfCells(const std::string& offset, const std::string& size,
                                             std::uint64_t fixedSize) {
  const std::optional<std::uint64_t> at = HexNumber(offset);
  if (!at || *at == 0) return std::nullopt;
  if (size.empty()) return tools::ByteRange{*at, fixedSize};
  const std::optional<std::uint64_t> bytes = SizeOfCell(size);
  if (!bytes) return std::nullopt;
  return tools::ByteRange{*at, *bytes};
}

const ui::Dialog::MessageMap& ViewerDialog::GetMessageMap() const {
  if (!map_) {
    map_ = ViewerMessages();
    for (const RowBytes& rows : rowBytes_)
      map_->push_back(On(ui::Event::RClick, rows.list, &ViewerDialog::OnRclickRowBytes));
  }
  return *map_;
}

void ViewerDialog::OnRclickRowBytes(ui::Message& message) {
  message.result = 0;
  const auto rows = std::find_if(rowBytes_.begin(), rowBytes_.end(),
                                 [&](const RowBytes& r) { return r.list == message.id; });
  if (rows == rowBytes_.end()) return;
  const ui::ListView& list = List(rows->list);
  const int row = list.GetSelectionMark();
  if (row < 0) return;
  const std::optional<tools::ByteRange> bytes = BytesOfCells(
      list.GetItemText(row, rows->offsetColumn),
      rows->sizeColumn < 0 ? std::string() : list.GetItemText(row, rows->sizeColumn), rows->fixedSize);
  // A row whose bytes no offset places offers no menu.
  if (bytes) OfferByteView(rows->list, message.point, *bytes);
}

void ViewerDialog::OfferByteView(int controlId, ui::Point point, const tools::ByteRange& bytes) {
  const ui::Point screen = window()->ClientToScreen(controlId, point);
  if (platform().TrackPopupMenu({res::IDR_MENU_BYTES}, screen, *this) != res::ID_VIEW_BYTES) return;
  tools::ShowBytes(platform(), input.layout, bytes.offset, bytes.size);
}

}  // namespace morvane::viewers
