/*
 * Drives a tree control by messages, converting texts between UTF-8 and UTF-16, and keeps the
 * items' data in a map keyed by handle. Calls that alter the control run inside a counted scope,
 * which the dialog window reads through changing() to drop selection notifications that arrive
 * meanwhile.
 */
#include "ui/win32/win32_tree_view.h"

#include <vector>

#include "pe/text_codec.h"

namespace morvane::ui::win32 {

namespace {

HTREEITEM Handle(TreeView::Item item) {
  return reinterpret_cast<HTREEITEM>(item);
}

// Counts the program's own changes of the items.
class Changing {
 public:
  // A count rather than a flag: the end of a nested scope leaves the outer one's mark in place.
  explicit Changing(int& depth) : depth_(depth) { ++depth_; }
  ~Changing() { --depth_; }
  Changing(const Changing&) = delete;
  Changing& operator=(const Changing&) = delete;

 private:
  int& depth_;
};

}  // namespace

TreeView::Item Win32TreeView::InsertItem(const std::string& text, Item parent) {
  const Changing changing(changing_);
  std::wstring wide = pe::Utf8ToUtf16(text);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent == kRoot ? TVI_ROOT : Handle(parent);
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = wide.data();
  const auto item =
      static_cast<LRESULT>(SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  return static_cast<Item>(item);
}

void Win32TreeView::SetItemData(Item item, std::uint64_t data) {
  if (item != kNoItem) data_[item] = data;
}

// An item without stored data reads as 0, just like one whose stored data is 0.
std::uint64_t Win32TreeView::GetItemData(Item item) const {
  auto it = data_.find(item);
  return it == data_.end() ? 0 : it->second;
}

std::string Win32TreeView::GetItemText(Item item) const {
  if (item == kNoItem) return {};
  std::vector<wchar_t> buffer(1024);
  TVITEMW query{};
  query.mask = TVIF_TEXT;
  query.hItem = Handle(item);
  query.pszText = buffer.data();
  query.cchTextMax = static_cast<int>(buffer.size());
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return {};
  // Read through query.pszText, not buffer: the control may redirect the pointer to its own text.
  return pe::Utf16ToUtf8(query.pszText);
}

TreeView::Item Win32TreeView::Next(Item item, WPARAM relation) const {
  return static_cast<Item>(
      SendMessageW(hwnd_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(Handle(item))));
}

bool Win32TreeView::DeleteAllItems() {
  // The selection notifications of a deletion arrive inside SendMessageW, and the scope ends only
  // after the return value is computed.
  const Changing changing(changing_);
  data_.clear();
  return SendMessageW(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) != FALSE;
}

std::uint32_t Win32TreeView::GetStyle() const {
  return static_cast<std::uint32_t>(GetWindowLongW(hwnd_, GWL_STYLE));
}

void Win32TreeView::SetStyle(std::uint32_t style) {
  const Changing changing(changing_);
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace morvane::ui::win32
