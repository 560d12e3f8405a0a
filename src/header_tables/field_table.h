#pragma once
// Field tables: one row per member of a header structure (member, file offset, size, value), each
// standing for the member's bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pe/byte_view.h"
#include "table/table_model.h"

namespace morvane::header_tables {

struct FieldRow {
  const char* name;
  std::uint32_t offset;  // within the structure
  unsigned width;        // 1, 2, 4 or 8 bytes
  unsigned count = 1;    // an array's words; its value cell lists them all
};

// The little-endian word of `width` bytes (1, 2, 4 or 8) at `at`; none beyond the end of the file.
std::optional<std::uint64_t> ReadWord(pe::ByteView file, std::uint64_t at, unsigned width);

// The four columns: the member's name, its file offset, its size ("Byte", "Word", "Dword", "Qword")
// and its value.
inline constexpr table::Column kFieldColumns[] = {
    {"Member", "成员"},
    {"Foa", "偏移量"},
    {"Size", "大小"},
    {"Value", "值"},
};
// A fifth column after them in the lists that explain a value (flag names, a token's table).
inline constexpr table::Column kMeaningColumn{"Meaning", "说明"};
// The titles of kFieldColumns.
const std::vector<std::string>& FieldColumns();
// The four cells of one member at structureOffset + row.offset in the file.
std::vector<std::string> FieldCells(pe::ByteView file, std::uint32_t structureOffset, const FieldRow& row);
// The member's bytes: all the words of an array.
table::ByteRange FieldBytes(std::uint32_t structureOffset, const FieldRow& row);
table::TableModel BuildFieldTable(pe::ByteView file, std::uint32_t structureOffset,
                                  std::span<const FieldRow> rows);

}  // namespace morvane::header_tables
