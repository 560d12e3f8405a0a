#pragma once
// The six tables of the header tree, built from the loaded image.

#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::header_tables {

// The six groups of the header tree; header_table_list.h gives each its text, place and builder.
enum class HeaderNode { Dos, Nt, File, Optional, Directories, Sections };

table::TableModel BuildDosHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildNtHeadersTable(const pe::LoadedImage& image);
table::TableModel BuildFileHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildOptionalHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image);
table::TableModel BuildSectionTable(const pe::LoadedImage& image);

// The names of the data-directory rows 0 to 14; the main window opens viewers by them.
const char* DataDirectoryName(pe::DataDirectoryIndex index);

}  // namespace morvane::header_tables
