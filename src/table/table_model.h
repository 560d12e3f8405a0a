#pragma once
// A table as a list view shows it: column titles and rows of cell texts (UTF-8), the bytes of the
// file that each row stands for, and the key of each column in the dump's JSON.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/byte_range.h"

namespace morvane::table {

// One column of a list, defined once beside the list's builder: the key the JSON gives it and the
// title the window shows. The key is the PE/COFF field the column shows, as the format names it
// (`TimeDateStamp`, `OriginalFirstThunk`), or a short English name in the same style for what is no
// field (`Index`, `Foa`, `Rva`); letters, digits and underscores only, unique within its list, and
// never changed once released, whatever becomes of the title.
struct Column {
  std::string_view key;
  std::string_view title;
};

struct TableModel {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // each row has one cell per column
  // The bytes each row stands for (a thunk, a block, an entry, a field), one per row, none for a
  // row that no file offset places; empty for a list whose rows stand for no bytes. The byte view
  // opens at them; the dump never prints them.
  std::vector<std::optional<ByteRange>> rowBytes = {};
  // {row, column} of every cell whose text from the file was cut short, in row order.
  std::vector<std::pair<std::size_t, std::size_t>> cutCells = {};
  // Rows were left out at the end: the list is longer than the budget it was built with.
  bool rowsCut = false;
  // Why the walk that made the rows stopped before its end marker, in plain English with the
  // offsets and RVAs concerned; empty when it ran to its end (or only the budget cut it).
  std::vector<std::string> notes = {};
  // The JSON key of each column, beside `columns`: as many, in the same order (SetColumns).
  std::vector<std::string> keys = {};

  bool operator==(const TableModel&) const = default;

  // The columns' titles and keys.
  void SetColumns(std::span<const Column> list) {
    columns.clear();
    keys.clear();
    for (const Column& column : list) AddColumn(column);
  }
  void AddColumn(const Column& column) {
    columns.emplace_back(column.title);
    keys.emplace_back(column.key);
  }
  // Adds a row that stands for bytes of the file.
  void AddRow(std::vector<std::string> cells, std::optional<ByteRange> bytes) {
    rows.push_back(std::move(cells));
    rowBytes.push_back(bytes);
  }
  // The bytes of a row; none for a row beyond the list, of no bytes, or of a list without them.
  std::optional<ByteRange> BytesOf(std::size_t row) const {
    return row < rowBytes.size() ? rowBytes[row] : std::nullopt;
  }
};

}  // namespace morvane::table
