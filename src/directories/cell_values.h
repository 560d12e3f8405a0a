#pragma once
// Stable values for the JSON of a column whose cells are one of a few texts: the window shows a
// Chinese text that may be reworded, the JSON gives each a value of its own that stays.

#include <cstddef>
#include <span>
#include <string_view>

namespace morvane::directories {

// A text a cell shows and the value the JSON gives it.
struct CellValue {
  std::string_view text;
  std::string_view json;
};

// A column of a list and the values of its texts; a text not among them is written as it is.
struct ColumnValues {
  std::size_t column = 0;
  std::span<const CellValue> values;
};

// The JSON value of a cell of the column.
inline std::string_view JsonValueOf(const ColumnValues& column, std::string_view text) {
  for (const CellValue& value : column.values)
    if (value.text == text) return value.json;
  return text;
}

}  // namespace morvane::directories
