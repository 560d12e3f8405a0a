#pragma once
// Tables as aligned plain text for a terminal.

#include <cstddef>
#include <string>
#include <string_view>

#include "table/table_model.h"

namespace morvane::cli {

// Columns that the UTF-8 text takes in a terminal: wide and full-width characters (the Chinese
// titles, GBK names) take two, every other character one.
std::size_t DisplayWidth(std::string_view utf8);

// Appends the titles and then the rows, one line each, every cell shown through TerminalText (a
// text from the file cannot drive the terminal or break a line). Each column is as wide as its
// widest cell or title, columns stand two blanks apart, and no line ends in blanks.
void AppendTextTable(std::string& out, const table::TableModel& table);

}  // namespace morvane::cli
