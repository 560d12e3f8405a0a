#pragma once
// The six tables of the header tree, built from the loaded image. Each row stands for bytes of the
// file (its rowBytes): a field's own; a directory's (placed through the section table, but the
// Security entry's address is a file offset; none for a directory that is absent or in no section);
// a section's raw data.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::header_tables {

// The tables of the header tree (six, in four top-level groups); header_table_list.h gives each its
// text, place and builder. Count is how many there are, no table.
enum class HeaderNode { Dos, Nt, File, Optional, Directories, Sections, Count };

table::TableModel BuildDosHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildNtHeadersTable(const pe::LoadedImage& image);
table::TableModel BuildFileHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildOptionalHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image);
table::TableModel BuildSectionTable(const pe::LoadedImage& image);

// The names of the data-directory rows 0 to 14; the main window opens viewers by them.
const char* DataDirectoryName(pe::DataDirectoryIndex index);

}  // namespace morvane::header_tables
