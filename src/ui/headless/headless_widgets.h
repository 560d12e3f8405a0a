#pragma once
// In-memory widgets: their whole state, open to tests, and every call recorded in a log.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/list_cells.h"
#include "ui/widgets.h"

namespace morvane::ui::headless {

// The ordered record of widget calls, message boxes and menus, shared by all windows.
using CallLog = std::vector<std::string>;

class HeadlessListView : public ListView {
 public:
  struct Column {
    std::string title;
    int width = 0;  // 0 until sized
  };

  HeadlessListView(int id, CallLog& log) : id_(id), log_(log) {}

  int InsertColumn(int index, const std::string& title) override;
  bool DeleteColumn(int index) override;
  int GetHeaderItemCount() const override { return static_cast<int>(columns.size()); }
  int InsertItem(int index, const std::string& text) override;
  bool SetItemText(int row, int column, const std::string& text) override;
  std::string GetItemText(int row, int column) const override;
  int GetItemCount() const override { return cells_.Rows(); }
  bool DeleteAllItems() override;
  int GetSelectionMark() const override { return selectionMark; }
  std::uint32_t GetExtendedStyle() const override { return extendedStyle; }
  void SetExtendedStyle(std::uint32_t style) override;
  void AutoSizeColumnUseHeader(int column) override;

  std::vector<std::string> ColumnTitles() const;
  // Every row with one cell per column (cells never set are empty).
  std::vector<std::vector<std::string>> Cells() const;

  std::vector<Column> columns;
  int selectionMark = -1;
  std::uint32_t extendedStyle = 0;

 private:
  void Log(const std::string& call);
  int id_;
  CallLog& log_;
  ListCells cells_;
};

// A virtual list: the source and the place in it, never a row of its own. A test reads the cells
// through the source, as the list draws them.
class HeadlessVirtualListView : public VirtualListView {
 public:
  HeadlessVirtualListView(int id, CallLog& log, int rowsPerPage)
      : rowsPerPage_(rowsPerPage), id_(id), log_(log) {}

  void SetSource(Source newSource) override;
  int RowCount() const override { return source.rowCount; }
  void Redraw() override { ++redraws; }
  void SetCurrentRow(int row) override;
  int CurrentRow() const override { return currentRow; }
  int RowsPerPage() const override { return rowsPerPage_; }

  // A cell's text and highlight as the list draws them; empty beyond the rows.
  std::string Cell(int row, int column) const;
  TextSpan Highlight(int row, int column) const;
  // The highlighted characters of a cell's text.
  std::string HighlightedText(int row, int column) const;

  Source source;
  int currentRow = -1;
  int topRow = 0;  // the first row shown
  int redraws = 0;

 private:
  void Log(const std::string& call);
  int rowsPerPage_;
  int id_;
  CallLog& log_;
};

class HeadlessTreeView : public TreeView {
 public:
  struct Node {
    std::string text;
    std::uint64_t data = 0;
    Item parent = kRoot;
    std::vector<Item> children;
    bool expanded = false;
  };

  HeadlessTreeView(int id, CallLog& log) : id_(id), log_(log) {}

  Item InsertItem(const std::string& text, Item parent) override;
  void SetItemData(Item item, std::uint64_t data) override;
  std::uint64_t GetItemData(Item item) const override;
  std::string GetItemText(Item item) const override;
  Item GetSelection() const override { return selection; }
  Item GetChild(Item item) const override;
  Item GetParent(Item item) const override;
  bool DeleteAllItems() override;
  std::uint32_t GetStyle() const override { return style; }
  void SetStyle(std::uint32_t newStyle) override;

  // The first item with this text, depth first in insertion order; kNoItem when there is none.
  Item Find(const std::string& text) const;
  const std::vector<Item>& Roots() const { return roots; }
  const Node& At(Item item) const { return nodes.at(item); }

  std::map<Item, Node> nodes;
  std::vector<Item> roots;
  Item selection = kNoItem;
  std::uint32_t style = 0;

 private:
  void Log(const std::string& call);
  int id_;
  CallLog& log_;
  Item next_ = 1;
};

}  // namespace morvane::ui::headless
