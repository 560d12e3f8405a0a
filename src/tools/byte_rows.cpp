/*
 * Computes the cells and highlights of a 16-byte-a-row view from the file's bytes each time they
 * are asked for. CellText and Highlight both derive a row's first byte from its number and shorten
 * the last row to the file's end. Highlight first passes its range through Clamp, so its sums stay
 * within the file.
 */
#include "tools/byte_rows.h"

#include <algorithm>
#include <span>

#include "table/number_text.h"

namespace morvane::tools {

int ByteRows::RowCount() const {
  // Rounds up so that a short last row counts: 17 bytes give (17 + 15) / 16 = 2 rows, and an empty
  // file gives 0.
  return static_cast<int>((file_.size() + table::kHexRowBytes - 1) / table::kHexRowBytes);
}

std::string ByteRows::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  const std::uint64_t begin = std::uint64_t{static_cast<std::uint32_t>(row)} * table::kHexRowBytes;
  if (column == kOffsetColumn) return table::Hex8(static_cast<std::uint32_t>(begin));
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(table::kHexRowBytes, file_.size() - begin));
  const std::span<const std::uint8_t> bytes(file_.data() + begin, count);
  std::string text;
  if (column == kHexColumn)
    table::AppendHexBytes(text, bytes, table::HexCase::Upper);
  else if (column == kTextColumn)
    table::AppendByteText(text, bytes);
  return text;
}

CharSpan ByteRows::Highlight(int row, int column, table::ByteRange range) const {
  if (row < 0 || row >= RowCount() || (column != kHexColumn && column != kTextColumn)) return {};
  range = Clamp(range);
  const std::uint64_t rowBegin = std::uint64_t{static_cast<std::uint32_t>(row)} * table::kHexRowBytes;
  const std::uint64_t rowEnd = std::min<std::uint64_t>(rowBegin + table::kHexRowBytes, file_.size());
  const std::uint64_t begin = std::max(rowBegin, range.offset);
  const std::uint64_t end = std::min(rowEnd, range.offset + range.size);
  if (begin >= end) return {};
  // Selected bytes 18 to 20 in row 1 give first 2 and count 3: characters 6 to 13 of the
  // hexadecimal cell, 2 to 4 of the text.
  const int first = static_cast<int>(begin - rowBegin);
  const int count = static_cast<int>(end - begin);
  // A byte is two digits and the blank after it, the last one without its blank.
  if (column == kHexColumn) return {first * 3, count * 3 - 1};
  return {first, count};
}

table::ByteRange ByteRows::Clamp(table::ByteRange range) const {
  const std::uint64_t size = file_.size();
  if (range.offset >= size) return {size, 0};
  // Comparing with the bytes left avoids adding offset and size, which could overflow.
  return {range.offset, std::min(range.size, size - range.offset)};
}

}  // namespace morvane::tools
