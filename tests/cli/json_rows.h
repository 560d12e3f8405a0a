#pragma once
// The rows of a TABLE of dump --json as lists of cells in the order of its columns, for tests that
// compare whole rows.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace morvane::cli::testing {

// Each row's cells under the table's "keys", in their order; "(no such key)" where a row lacks one.
inline std::vector<std::vector<std::string>> CellsOfRows(const nlohmann::ordered_json& table) {
  std::vector<std::vector<std::string>> rows;
  for (const nlohmann::ordered_json& row : table["rows"]) {
    std::vector<std::string> cells;
    for (const nlohmann::ordered_json& key : table["keys"])
      cells.push_back(row.value(key.get<std::string>(), "(no such key)"));
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace morvane::cli::testing
