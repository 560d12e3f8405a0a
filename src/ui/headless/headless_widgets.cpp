/*
 * Models a list, a virtual list and a tree as plain data, so a test can read what a dialog put in
 * them and in which order. Calls that write to the shared log do so before checking their
 * arguments, so a refused call leaves its line too. The list holds titles and widths apart from
 * its cell texts, and both must change together for texts to stay under their titles. The tree
 * maps handles to nodes that name their parent and children by handle, with the top level in a
 * separate vector.
 */
#include "ui/headless/headless_widgets.h"

#include <algorithm>
#include <functional>

namespace morvane::ui::headless {

namespace {

// Characters of a UTF-8 text, for a notional width.
int CharacterCount(const std::string& text) {
  int count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts once,
  // by its lead byte: "é" takes two bytes and adds 1.
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

void HeadlessVirtualListView::Log(const std::string& call) {
  log_.push_back("virtual list " + std::to_string(id_) + ": " + call);
}

void HeadlessVirtualListView::SetSource(Source newSource) {
  Log("SetSource " + std::to_string(newSource.rowCount));
  source = std::move(newSource);
  // Row numbers of the previous source mean nothing in the new one, so no row is current and the
  // view starts at the top.
  currentRow = -1;
  topRow = 0;
}

void HeadlessVirtualListView::SetCurrentRow(int row) {
  // A row outside the source changes neither the current row nor the scroll position; -1 therefore
  // can't clear the current row.
  if (row < 0 || row >= source.rowCount) return;
  currentRow = row;
  // Scrolled as little as shows the row.
  if (row < topRow) topRow = row;
  // Puts the row last on the page: with 10 rows per page and topRow 0, row 12 gives topRow 3,
  // showing rows 3 to 12.
  if (row >= topRow + rowsPerPage_) topRow = row - rowsPerPage_ + 1;
}

std::string HeadlessVirtualListView::Cell(int row, int column) const {
  if (row < 0 || row >= source.rowCount || !source.cellText) return {};
  return source.cellText(row, column);
}

TextSpan HeadlessVirtualListView::Highlight(int row, int column) const {
  if (row < 0 || row >= source.rowCount || !source.highlight) return {};
  return source.highlight(row, column);
}

std::string HeadlessVirtualListView::HighlightedText(int row, int column) const {
  const TextSpan span = Highlight(row, column);
  const std::string text = Cell(row, column);
  // Tested before substr, which throws when the start lies past the end. A count that runs too far
  // is cut by substr itself: "abcd" with first 2 and count 5 gives "cd". Positions count bytes
  // here.
  if (span.count <= 0 || span.first < 0 || static_cast<std::size_t>(span.first) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(span.first), static_cast<std::size_t>(span.count));
}

void HeadlessListView::Log(const std::string& call) {
  log_.push_back("list " + std::to_string(id_) + ": " + call);
}

int HeadlessListView::InsertColumn(int index, const std::string& title) {
  Log("InsertColumn " + std::to_string(index) + " " + title);
  if (index < 0) return -1;
  // An index past the end appends: with three columns, index 9 becomes 3, and 3 is returned.
  const auto at = static_cast<std::size_t>(std::min(index, GetHeaderItemCount()));
  columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(at), Column{title, 0});
  // Uses the clamped position, the same as for the title, so each row's texts shift with their
  // headings.
  cells_.InsertColumn(static_cast<int>(at));
  return static_cast<int>(at);
}

bool HeadlessListView::DeleteColumn(int index) {
  Log("DeleteColumn " + std::to_string(index));
  if (index < 0 || index >= GetHeaderItemCount()) return false;
  columns.erase(columns.begin() + index);
  cells_.DeleteColumn(index);
  return true;
}

int HeadlessListView::InsertItem(int index, const std::string& text) {
  Log("InsertItem " + std::to_string(index) + " " + text);
  return cells_.InsertRow(index, text);
}

bool HeadlessListView::SetItemText(int row, int column, const std::string& text) {
  Log("SetItemText " + std::to_string(row) + " " + std::to_string(column) + " " + text);
  return cells_.Set(row, column, text);
}

std::string HeadlessListView::GetItemText(int row, int column) const {
  return cells_.Get(row, column);
}

bool HeadlessListView::DeleteAllItems() {
  Log("DeleteAllItems");
  cells_.Clear();
  // The marked row is gone; the columns and their widths stay.
  selectionMark = -1;
  return true;
}

void HeadlessListView::SetExtendedStyle(std::uint32_t style) {
  Log("SetExtendedStyle " + std::to_string(style));
  extendedStyle = style;
}

void HeadlessListView::AutoSizeColumnUseHeader(int column) {
  Log("AutoSizeColumn " + std::to_string(column));
  if (column < 0 || column >= GetHeaderItemCount()) return;
  int widest = CharacterCount(columns[static_cast<std::size_t>(column)].title);
  for (int row = 0; row < GetItemCount(); ++row)
    widest = std::max(widest, CharacterCount(GetItemText(row, column)));
  // The width follows the longest text, title included: title "Name" and longest cell "kernel32"
  // give 8 * 8 + 12 = 76.
  columns[static_cast<std::size_t>(column)].width = 8 * widest + 12;
}

std::vector<std::string> HeadlessListView::ColumnTitles() const {
  std::vector<std::string> titles;
  for (const auto& column : columns) titles.push_back(column.title);
  return titles;
}

std::vector<std::vector<std::string>> HeadlessListView::Cells() const {
  std::vector<std::vector<std::string>> cells;
  cells.reserve(static_cast<std::size_t>(GetItemCount()));
  for (int row = 0; row < GetItemCount(); ++row) {
    std::vector<std::string> line;
    line.reserve(static_cast<std::size_t>(GetHeaderItemCount()));
    // Bounded by the header, not by what the row stores: a short row is filled with empty texts,
    // and a text set beyond the last column is left out.
    for (int column = 0; column < GetHeaderItemCount(); ++column) line.push_back(GetItemText(row, column));
    cells.push_back(std::move(line));
  }
  return cells;
}

void HeadlessTreeView::Log(const std::string& call) {
  log_.push_back("tree " + std::to_string(id_) + ": " + call);
}

TreeView::Item HeadlessTreeView::InsertItem(const std::string& text, Item parent) {
  Log("InsertItem " + text);
  // Refusing an unknown parent here also keeps nodes[parent] below from creating a stray node.
  if (parent != kRoot && !nodes.count(parent)) return kNoItem;
  // DeleteAllItems doesn't reset the counter, so a handle kept from before it can't match a newer
  // item.
  const Item item = next_++;
  nodes[item] = Node{text, 0, parent, {}, false};
  (parent == kRoot ? roots : nodes[parent].children).push_back(item);
  return item;
}

void HeadlessTreeView::SetItemData(Item item, std::uint64_t data) {
  if (auto it = nodes.find(item); it != nodes.end()) it->second.data = data;
}

std::uint64_t HeadlessTreeView::GetItemData(Item item) const {
  auto it = nodes.find(item);
  return it == nodes.end() ? 0 : it->second.data;
}

std::string HeadlessTreeView::GetItemText(Item item) const {
  auto it = nodes.find(item);
  return it == nodes.end() ? std::string() : it->second.text;
}

TreeView::Item HeadlessTreeView::GetChild(Item item) const {
  // The root has no entry in nodes; its children are the roots.
  if (item == kRoot) return roots.empty() ? kNoItem : roots.front();
  auto it = nodes.find(item);
  return it == nodes.end() || it->second.children.empty() ? kNoItem : it->second.children.front();
}

TreeView::Item HeadlessTreeView::GetParent(Item item) const {
  auto it = nodes.find(item);
  // A top-level item answers kRoot, an unknown handle kNoItem.
  return it == nodes.end() ? kNoItem : it->second.parent;
}

bool HeadlessTreeView::DeleteAllItems() {
  Log("DeleteAllItems");
  // Nodes and roots go together: Find looks up every handle it meets with at, which throws for a
  // missing one.
  nodes.clear();
  roots.clear();
  selection = kNoItem;
  return true;
}

void HeadlessTreeView::SetStyle(std::uint32_t newStyle) {
  Log("SetStyle " + std::to_string(newStyle));
  style = newStyle;
}

TreeView::Item HeadlessTreeView::Find(const std::string& text) const {
  // Held in a std::function so that the lambda can call itself.
  std::function<Item(const std::vector<Item>&)> search = [&](const std::vector<Item>& items) -> Item {
    for (Item item : items) {
      const Node& node = nodes.at(item);
      if (node.text == text) return item;
      // Relies on kNoItem testing as false, and on real handles starting at 1.
      if (Item found = search(node.children)) return found;
    }
    return kNoItem;
  };
  return search(roots);
}

}  // namespace morvane::ui::headless
