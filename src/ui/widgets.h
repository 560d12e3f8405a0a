#pragma once
// The widgets that the dialogs' logic works with. Each front end implements them over its
// own controls; the headless front end keeps their whole state in memory.

#include <cstdint>
#include <string>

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

}  // namespace morvane::ui
