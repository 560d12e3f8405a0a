#pragma once
// A table as a list view shows it: column titles and rows of cell texts (UTF-8).

#include <string>
#include <vector>

namespace morvane::table {

struct TableModel {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // each row has one cell per column

  bool operator==(const TableModel&) const = default;
};

}  // namespace morvane::table
