#pragma once
// The rows of the byte view: a file shown 16 bytes a row, as offset, hexadecimal bytes and text,
// computed for the row asked for; and which characters of a row show the selected bytes.

#include <cstdint>
#include <string>

#include "pe/byte_view.h"
#include "table/byte_range.h"
#include "table/hex_rows.h"

namespace morvane::tools {

// Characters of a cell's text: count of them from first.
struct CharSpan {
  int first = 0;
  int count = 0;
  bool operator==(const CharSpan&) const = default;
};

enum ByteColumn { kOffsetColumn = 0, kHexColumn = 1, kTextColumn = 2 };

// The byte view's rows over a file; holds nothing per row.
class ByteRows {
 public:
  explicit ByteRows(pe::ByteView file) : file_(file) {}

  int RowCount() const;
  // "00000010", "4D 5A 90 00 ...", "MZ.." for the row's bytes (the last row may be short).
  std::string CellText(int row, int column) const;
  // The characters of a row's hexadecimal or text cell that show bytes of range; none in the
  // offset column or when the row holds none of them.
  CharSpan Highlight(int row, int column, table::ByteRange range) const;
  // range cut to the bytes of the file.
  table::ByteRange Clamp(table::ByteRange range) const;
  // The row of a byte's offset.
  static int RowOf(std::uint64_t offset) { return static_cast<int>(offset / table::kHexRowBytes); }

 private:
  pe::ByteView file_;
};

}  // namespace morvane::tools
