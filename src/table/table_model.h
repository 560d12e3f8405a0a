#pragma once
// A table as a list view shows it: column titles and rows of cell texts (UTF-8), and the bytes of
// the file that each row stands for.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/byte_range.h"

namespace morvane::table {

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

  bool operator==(const TableModel&) const = default;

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
