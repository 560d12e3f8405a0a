/*
 * Replays short scripts of row and column operations on an empty cell store and compares what can
 * be read back with an expected grid. The scripts are data: small helpers build the steps, and one
 * loop runs them, checking the answers of row inserts and cell sets on the way and the whole grid
 * at the end. A last test reads positions outside the stored cells directly.
 */
#include "ui/list_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::ui {
namespace {

using Grid = std::vector<std::vector<std::string>>;

// One call on the cells, and what it answers (for InsertRow and Set).
struct Step {
  // The enumerators are scoped to Step, so the free helpers below can bear the same names.
  enum Kind { Row, Set, InsertColumn, DeleteColumn, Clear } kind;
  int a = 0;  // row index, or column
  int b = 0;  // column of Set
  std::string text;
  int answer = 0;  // InsertRow: the row's index; Set: 1 when done, 0 when refused
};

// The index asked for and the one answered can differ: Row(7, "c", 2) asks for 7 in a list of two
// rows and lands at 2, while a negative index is refused with -1.
Step Row(int index, std::string text, int at) {
  return {Step::Row, index, 0, std::move(text), at};
}
// A set is expected to succeed unless the case passes false.
Step Set(int row, int column, std::string text, bool done = true) {
  return {Step::Set, row, column, std::move(text), done ? 1 : 0};
}
// Column operations and Clear have no answer to check, so their effect shows only in the grid or
// in later steps.
Step InsertColumn(int column) {
  return {Step::InsertColumn, column, 0, "", 0};
}
Step DeleteColumn(int column) {
  return {Step::DeleteColumn, column, 0, "", 0};
}
Step Clear() {
  return {Step::Clear, 0, 0, "", 0};
}

struct Case {
  const char* what;
  std::vector<Step> steps;
  // Empty strings at the end of a row are checked too: they require that a cell never set, or
  // moved away, reads as empty.
  Grid expected;  // every row, read through Get, as wide as its widest expected row
};

// Rows "a b c" and "x": a full row and one whose later cells were never set.
std::vector<Step> TwoRows(std::vector<Step> then) {
  // The second row stops after its first cell, so every column operation is tried on a long and a
  // short row at once.
  std::vector<Step> steps{Row(0, "a", 0), Set(0, 1, "b"), Set(0, 2, "c"), Row(1, "x", 1)};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

TEST(ListCellsTest, CellsFollowTheRowsAndColumnsAsAListControlsSubItemsDo) {
  // In the case with two inserts after the cells, column 3 is past the end of "a b c" and moves
  // nothing. Then "e" is set in column 4, and the insert at 4 moves it to column 5. Deleting
  // column 0 twice leaves "c" in the first row and an empty second row, which still counts as a
  // row.
  const std::vector<Case> cases = {
      {"rows go in at their index, past the end at the end, never at a negative index",
       {Row(0, "b", 0), Row(0, "a", 0), Row(7, "c", 2), Row(-1, "x", -1)},
       {{"a"}, {"b"}, {"c"}}},
      {"a row inserted between others keeps their cells",
       {Row(0, "a", 0), Set(0, 1, "b"), Row(1, "c", 1), Set(1, 1, "d"), Row(1, "m", 1)},
       {{"a", "b"}, {"m", ""}, {"c", "d"}}},
      {"cells set in any order; those between read as empty",
       {Row(0, "a", 0), Set(0, 3, "d"), Set(0, 1, "b"), Set(0, 0, "A")},
       {{"A", "b", "", "d", ""}}},
      {"a cell of a row that does not exist, or of a negative column, is refused",
       {Set(0, 0, "x", false), Row(0, "a", 0), Set(1, 0, "x", false), Set(-1, 0, "x", false),
        Set(0, -1, "x", false)},
       {{"a", ""}}},
      {"an inserted column moves the cells from it on; a row without them stays",
       TwoRows({InsertColumn(1)}),
       {{"a", "", "b", "c"}, {"x", "", "", ""}}},
      {"a column inserted first moves every first cell",
       TwoRows({InsertColumn(0)}),
       {{"", "a", "b", "c"}, {"", "x", "", ""}}},
      {"a column inserted after a row's cells changes nothing, and a cell set there stays put",
       TwoRows({InsertColumn(3), Set(0, 4, "e"), InsertColumn(4)}),
       {{"a", "b", "c", "", "", "e"}, {"x", "", "", "", "", ""}}},
      {"a deleted column takes its cells; the cells after it move left",
       TwoRows({DeleteColumn(1)}),
       {{"a", "c", ""}, {"x", "", ""}}},
      {"deleting the first column brings the second cells first",
       TwoRows({DeleteColumn(0), DeleteColumn(0)}),
       {{"c", ""}, {"", ""}}},
      {"a column deleted after a row's cells changes nothing",
       TwoRows({DeleteColumn(3), DeleteColumn(1000)}),
       {{"a", "b", "c"}, {"x", "", ""}}},
      {"a negative column moves nothing",
       TwoRows({InsertColumn(-1), DeleteColumn(-1)}),
       {{"a", "b", "c"}, {"x", "", ""}}},
      {"cleared rows are gone with their cells; the next row is the first",
       TwoRows({Clear(), Set(0, 0, "z", false), Row(3, "n", 0)}),
       {{"n", "", ""}}},
  };
  for (const Case& c : cases) {
    // Every case starts from an empty store, so no case depends on the one before.
    ListCells cells;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Row:
          // The answer is checked at once because the final grid could not show a wrong index
          // returned by an insert that itself went well.
          EXPECT_EQ(cells.InsertRow(step.a, step.text), step.answer) << c.what << ": row " << step.text;
          break;
        case Step::Set:
          EXPECT_EQ(cells.Set(step.a, step.b, step.text), step.answer == 1)
              << c.what << ": set " << step.text;
          break;
        case Step::InsertColumn:
          cells.InsertColumn(step.a);
          break;
        case Step::DeleteColumn:
          cells.DeleteColumn(step.a);
          break;
        case Step::Clear:
          cells.Clear();
          break;
      }
    }
    // This must be fatal: the loop below indexes the expected rows by the store's own row count
    // and would run past them if there were more.
    ASSERT_EQ(cells.Rows(), static_cast<int>(c.expected.size())) << c.what;
    for (int row = 0; row < cells.Rows(); ++row) {
      const auto& expected = c.expected[static_cast<std::size_t>(row)];
      std::vector<std::string> seen;
      seen.reserve(expected.size());
      for (int column = 0; column < static_cast<int>(expected.size()); ++column)
        seen.push_back(cells.Get(row, column));
      // Comparing the row as a whole makes a failure print all its cells, which shows a shift at a
      // glance.
      EXPECT_EQ(seen, expected) << c.what << ": row " << row;
    }
  }
}

TEST(ListCellsTest, TextsPastTheEndAreEmpty) {
  ListCells cells;
  EXPECT_EQ(cells.Get(0, 0), "");
  cells.InsertRow(0, "a");
  // Column 1 is skipped, so the row has a gap between its two set cells.
  cells.Set(0, 2, "c");
  struct Where {
    int row;
    int column;
  };
  // Each position is outside in its own way: just past the row's end, far past it, past the last
  // row, or negative in one index.
  for (const Where at :
       {Where{0, 3}, Where{0, 1000}, Where{1, 0}, Where{-1, 0}, Where{0, -1}, Where{1000, 2}})
    EXPECT_EQ(cells.Get(at.row, at.column), "") << at.row << "," << at.column;
  // The reads outside must not have disturbed what is stored.
  EXPECT_EQ(cells.Get(0, 2), "c");
}

}  // namespace
}  // namespace morvane::ui
