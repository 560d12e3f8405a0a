#pragma once
// The six tables of the header tree, built from the loaded image.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::header_tables {

// The six groups of the header tree; header_table_list.h gives each its text, place and builder.
// The tables of the header tree; Count is how many there are, no table.
enum class HeaderNode { Dos, Nt, File, Optional, Directories, Sections, Count };

table::TableModel BuildDosHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildNtHeadersTable(const pe::LoadedImage& image);
table::TableModel BuildFileHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildOptionalHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image);
table::TableModel BuildSectionTable(const pe::LoadedImage& image);

// The file bytes that a row of a table stands for: size bytes from offset.
struct RowBytes {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  bool operator==(const RowBytes&) const = default;
};

// A field's own bytes; a directory's (placed through the section table, but the Security entry's
// address is a file offset); a section's raw data. None for a row beyond the table and for a
// directory that is absent or in no section.
std::optional<RowBytes> BytesOfRow(const pe::LoadedImage& image, HeaderNode node, std::size_t row);

// The names of the data-directory rows 0 to 14; the main window opens viewers by them.
const char* DataDirectoryName(pe::DataDirectoryIndex index);

}  // namespace morvane::header_tables
