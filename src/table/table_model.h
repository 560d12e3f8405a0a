#pragma once
// A table as a list view shows it: column titles and rows of cell texts (UTF-8).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace morvane::table {

struct TableModel {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // each row has one cell per column
  // {row, column} of every cell whose text from the file was cut short, in row order.
  std::vector<std::pair<std::size_t, std::size_t>> cutCells = {};
  // Rows were left out at the end: the list is longer than the budget it was built with.
  bool rowsCut = false;
  // Why the walk that made the rows stopped before its end marker, in plain English with the
  // offsets and RVAs concerned; empty when it ran to its end (or only the budget cut it).
  std::vector<std::string> notes = {};

  bool operator==(const TableModel&) const = default;
};

}  // namespace morvane::table
