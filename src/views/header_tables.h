#pragma once
// The six tables of the header tree, built from the loaded image.

#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::views {

// The six groups of the header tree, in its order.
enum class HeaderNode { Dos, Nt, File, Optional, Directories, Sections };

// The node's text in the tree ("Dos 头部", "NT 头部", "文件头部", "可选头部", "数据目录",
// "节头部"): the main window finds the table to show by it, and the command line prints it.
const char* HeaderNodeText(HeaderNode node);

// The table that double-clicking the node shows.
table::TableModel BuildHeaderTable(const pe::LoadedImage& image, HeaderNode node);

table::TableModel BuildDosHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildNtHeadersTable(const pe::LoadedImage& image);
table::TableModel BuildFileHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildOptionalHeaderTable(const pe::LoadedImage& image);
table::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image);
table::TableModel BuildSectionTable(const pe::LoadedImage& image);

// The names of the data-directory rows 0 to 14; the main window opens viewers by them.
const char* DataDirectoryName(pe::DataDirectoryIndex index);

}  // namespace morvane::views
