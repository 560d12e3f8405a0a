/*
 * Turns descriptions of structure members into display rows: a FieldRow plus the structure's file
 * offset yields four text cells and the byte range that the row stands for. BuildFieldTable drives
 * the work, taking the text from FieldCells and the range from FieldBytes; FieldCells reads word
 * by word through ReadWord and formats by width. A member that cannot be read still gets its row.
 */
#include "header_tables/field_table.h"

#include <optional>

#include "table/number_text.h"

namespace morvane::header_tables {

namespace {

// "%02X", "%04X", "%08X" or 16 digits by the member's width in bytes.
std::string HexOfWidth(std::uint64_t value, unsigned width) {
  const auto low = static_cast<std::uint32_t>(value);
  return width == 1   ? table::Hex2(low)
         : width == 2 ? table::Hex4(low)
         : width == 4 ? table::Hex8(low)
                      : table::Hex16(value);
}

const char* SizeName(unsigned width) {
  return width == 1 ? "Byte" : width == 2 ? "Word" : width == 4 ? "Dword" : "Qword";
}

}  // namespace

std::optional<std::uint64_t> ReadWord(pe::ByteView file, std::uint64_t at, unsigned width) {
  if (width == 8) return file.u64(at);
  return file.uint(at, width);
}

const std::vector<std::string>& FieldColumns() {
  // The titles pass through SetColumns once, on the first call, so they match those of a table
  // from BuildFieldTable.
  static const std::vector<std::string> titles = [] {
    table::TableModel table;
    table.SetColumns(kFieldColumns);
    return table.columns;
  }();
  return titles;
}

std::vector<std::string> FieldCells(pe::ByteView file, std::uint32_t structureOffset, const FieldRow& row) {
  // The 64-bit sum keeps a large offset from wrapping: 0xFFFFFFF0 + 0x3C gives 0x10000002C.
  const std::uint64_t position = std::uint64_t{structureOffset} + row.offset;
  std::string value;
  for (unsigned i = 0; i < row.count; ++i) {
    // A member beyond the end of the file shows an empty value.
    auto word = ReadWord(file, position + std::uint64_t{i} * row.width, row.width);
    if (!word) {
      // Words already gathered are dropped, so an array cut by the end of the file shows no
      // partial list.
      value.clear();
      break;
    }
    if (i) value += ' ';
    value += HexOfWidth(*word, row.width);
  }
  return {row.name, table::Hex8(static_cast<std::uint32_t>(position)), SizeName(row.width), value};
}

table::ByteRange FieldBytes(std::uint32_t structureOffset, const FieldRow& row) {
  return {std::uint64_t{structureOffset} + row.offset, std::uint64_t{row.width} * row.count};
}

table::TableModel BuildFieldTable(pe::ByteView file, std::uint32_t structureOffset,
                                  std::span<const FieldRow> rows) {
  table::TableModel table;
  table.SetColumns(kFieldColumns);
  for (const auto& row : rows)
    table.AddRow(FieldCells(file, structureOffset, row), FieldBytes(structureOffset, row));
  return table;
}

}  // namespace morvane::header_tables
