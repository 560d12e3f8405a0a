#pragma once
// The texts of a report-style list's rows, by sub-item: what every front end's list view keeps
// behind its control. A row holds the cells set so far; a cell never set reads as empty. A column
// inserted or deleted moves the cells after it, as a list control's sub-items move.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace morvane::ui {

class ListCells {
 public:
  int Rows() const { return static_cast<int>(rows_.size()); }
  // Inserts a row holding its first cell at index, or at the end when index is past it; returns
  // the row's index, -1 for a negative index. Room is made for cellsToCome cells, since the other
  // cells of a row follow at once.
  int InsertRow(int index, const std::string& text, std::size_t cellsToCome = 1);
  // Sets a cell of an existing row, the row growing up to it; false for a row that does not exist
  // or a negative column.
  bool Set(int row, int column, const std::string& text);
  // A cell's text: empty for a cell never set, a row that does not exist or a negative column.
  const std::string& Get(int row, int column) const;
  // A column went in at column: the cells from it on move one place right.
  void InsertColumn(int column);
  // The column at column went: its cells go, the cells after it move one place left.
  void DeleteColumn(int column);
  void Clear() { rows_.clear(); }

 private:
  std::deque<std::vector<std::string>> rows_;
};

}  // namespace morvane::ui
