/*
 * Clamps the overlay to the file, classifies it against the Security directory and dumps its first
 * bytes as rows. BuildOverlayModel returns with a single box when clamping leaves nothing;
 * otherwise it hands the clamped end to OverlayKind and then fills the rows.
 */
#include "directories/overlay_model.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "directories/model_support.h"
#include "pe/pe_format.h"
#include "table/hex_rows.h"

namespace morvane::directories {

namespace {

// Here `size` is the certificate table's. For an overlay from 0x1000 to 0x1800, a table at 0x1000
// of 0x800 bytes matches exactly, one of 0x600 leaves other data, and one of 0x900 overruns the
// end and counts as other data.
const char* OverlayKind(std::uint64_t start, std::uint64_t end, std::uint64_t certificate,
                        std::uint64_t size) {
  if (size == 0 || certificate < start || certificate + size > end) return "其他数据";
  return certificate == start && certificate + size == end ? "证书表" : "证书表及其他数据";
}

}  // namespace

// A row of 16 bytes: where it starts, the bytes in hexadecimal and as text.
constexpr table::Column kByteColumns[] = {{"Foa", "FOA"}, {"Hex", "十六进制"}, {"Text", "文本"}};

OverlayModel BuildOverlayModel(const pe::DirectoryInput& input) {
  OverlayModel model;
  model.bytes.SetColumns(kByteColumns);
  const pe::ByteView file = input.base;
  const std::uint64_t start = input.directory.value_or(0);
  // The start is cut to the file size before subtracting, so a start past the end gives 0 instead
  // of wrapping.
  const std::uint64_t size =
      std::min<std::uint64_t>(input.directorySize, file.size() - std::min<std::uint64_t>(start, file.size()));
  if (!input.directory || size == 0) {
    model.boxes.emplace_back(overlay_box::kKind, "无附加数据");
    return model;
  }
  const auto security = static_cast<std::uint32_t>(pe::DataDirectoryIndex::Security);
  model.boxes.emplace_back(overlay_box::kStart, Hex8(static_cast<std::uint32_t>(start)));
  model.boxes.emplace_back(overlay_box::kSize, Hex8(static_cast<std::uint32_t>(size)));
  model.boxes.emplace_back(overlay_box::kKind,
                           OverlayKind(start, start + size, input.layout.directoryRva(security),
                                       input.layout.directorySize(security)));

  const std::uint64_t shown = std::min<std::uint64_t>(size, kOverlayBytesShown);
  const std::span<const std::uint8_t> bytes(file.data() + start, static_cast<std::size_t>(shown));
  for (std::size_t at = 0; at < bytes.size(); at += table::kHexRowBytes) {
    // The last row takes what remains: 40 bytes give rows of 16, 16 and 8.
    const auto row = bytes.subspan(at, std::min(table::kHexRowBytes, bytes.size() - at));
    std::string hex, text;
    table::AppendHexBytes(hex, row, table::HexCase::Upper);
    table::AppendByteText(text, row);
    model.bytes.AddRow({Hex8(static_cast<std::uint32_t>(start + at)), std::move(hex), std::move(text)},
                       table::ByteRange{start + at, row.size()});
  }
  return model;
}

}  // namespace morvane::directories
