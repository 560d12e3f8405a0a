/*
 * Stores each row as a vector only as long as the furthest cell set, so reads and column changes
 * must allow for rows of different lengths.
 */
#include "ui/list_cells.h"

#include <algorithm>

namespace morvane::ui {

namespace {

// Get returns a reference, so its empty answer needs a string that outlives the call.
const std::string kEmpty;

}  // namespace

int ListCells::InsertRow(int index, const std::string& text, std::size_t cellsToCome) {
  if (index < 0) return -1;
  const int at = std::min(index, Rows());
  std::vector<std::string> cells;
  cells.reserve(std::max<std::size_t>(cellsToCome, 1));
  cells.push_back(text);
  rows_.insert(rows_.begin() + at, std::move(cells));
  return at;
}

bool ListCells::Set(int row, int column, const std::string& text) {
  if (row < 0 || row >= Rows() || column < 0) return false;
  auto& cells = rows_[static_cast<std::size_t>(row)];
  const auto position = static_cast<std::size_t>(column);
  // Cells skipped over become empty: setting column 3 in a row of one cell leaves columns 1 and 2
  // empty.
  if (cells.size() <= position) cells.resize(position + 1);
  cells[position] = text;
  return true;
}

const std::string& ListCells::Get(int row, int column) const {
  if (row < 0 || row >= Rows() || column < 0) return kEmpty;
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  const auto position = static_cast<std::size_t>(column);
  return position < cells.size() ? cells[position] : kEmpty;
}

void ListCells::InsertColumn(int column) {
  if (column < 0) return;
  const auto position = static_cast<std::size_t>(column);
  // For column 1, a row a, b, c becomes a, empty, b, c. A row holding only a has nothing to move
  // and already reads as empty there.
  for (auto& cells : rows_)
    if (cells.size() > position) cells.insert(cells.begin() + column, std::string());
}

void ListCells::DeleteColumn(int column) {
  if (column < 0) return;
  const auto position = static_cast<std::size_t>(column);
  for (auto& cells : rows_)
    if (cells.size() > position) cells.erase(cells.begin() + column);
}

}  // namespace morvane::ui
