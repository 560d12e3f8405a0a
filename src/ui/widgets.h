#pragma once
// The widgets that the dialogs' logic works with. Each front end implements them over its
// own controls; the headless front end keeps their whole state in memory.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane::ui {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A report-style list view. Texts are UTF-8.
class ListView {
 public:
  virtual ~ListView() = default;
  // Inserts a left-aligned column with a title and no width; returns its index or -1.
  virtual int InsertColumn(int index, const std::string& title) = 0;
  virtual bool DeleteColumn(int index) = 0;
  // The number of columns as the list's header control counts them.
  virtual int GetHeaderItemCount() const = 0;
  // Inserts a row with its first cell's text at index; returns the row's index or -1.
  virtual int InsertItem(int index, const std::string& text) = 0;
  virtual bool SetItemText(int row, int column, const std::string& text) = 0;
  virtual std::string GetItemText(int row, int column) const = 0;
  virtual int GetItemCount() const = 0;
  virtual bool DeleteAllItems() = 0;
  // The row that holds the selection mark, or -1.
  virtual int GetSelectionMark() const = 0;
  virtual std::uint32_t GetExtendedStyle() const = 0;
  virtual void SetExtendedStyle(std::uint32_t style) = 0;
  // Sizes a column to the wider of its title and its widest cell.
  virtual void AutoSizeColumnUseHeader(int column) = 0;
};

// A tree view. Items are opaque non-zero handles; 0 stands for "no item" and for the root.
class TreeView {
 public:
  using Item = std::uintptr_t;
  static constexpr Item kRoot = 0;
  static constexpr Item kNoItem = 0;

  virtual ~TreeView() = default;
  // Inserts an item with its text as the last child of parent (kRoot for a top-level item).
  virtual Item InsertItem(const std::string& text, Item parent) = 0;
  virtual void SetItemData(Item item, std::uint64_t data) = 0;
  virtual std::uint64_t GetItemData(Item item) const = 0;
  virtual std::string GetItemText(Item item) const = 0;
  virtual Item GetSelection() const = 0;
  virtual Item GetChild(Item item) const = 0;
  virtual Item GetParent(Item item) const = 0;
  virtual bool DeleteAllItems() = 0;
  virtual std::uint32_t GetStyle() const = 0;
  virtual void SetStyle(std::uint32_t style) = 0;
};

// The characters of a cell's text shown highlighted: count characters from first; none when count
// is 0.
struct TextSpan {
  int first = 0;
  int count = 0;
  bool operator==(const TextSpan&) const = default;
};

// A report-style list whose rows are not stored: it shows a number of rows and asks its source for
// the text and the highlighted characters of each cell it draws, so that a list of a million rows
// costs what a list of ten does. A template's list with the style LVS::OWNERDATA is one. Texts are
// UTF-8, in a fixed-pitch font, so that a character span is a column of the text.
class VirtualListView {
 public:
  struct Source {
    std::vector<std::string> columns;  // the titles
    int rowCount = 0;
    std::function<std::string(int row, int column)> cellText;
    std::function<TextSpan(int row, int column)> highlight;
  };

  virtual ~VirtualListView() = default;
  // Takes new columns, rows and cells; the current row goes back to none.
  virtual void SetSource(Source source) = 0;
  virtual int RowCount() const = 0;
  // Draws the shown rows again: their highlight or texts changed.
  virtual void Redraw() = 0;
  // Makes row the current one (the keyboard's place) and scrolls the list to show it.
  virtual void SetCurrentRow(int row) = 0;
  // The current row; -1 for none.
  virtual int CurrentRow() const = 0;
  // The whole rows the list shows at once (Page Up and Page Down move by them); at least 1.
  virtual int RowsPerPage() const = 0;
};

}  // namespace morvane::ui
