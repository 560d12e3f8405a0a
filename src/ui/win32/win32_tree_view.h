#pragma once
// The tree view over a SysTreeView32. Items are the control's own handles (HTREEITEM); their
// 64-bit data is kept beside the control, since an item's lParam is 32 bits wide on x86.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "ui/widgets.h"
#include "ui/win32/win32_api.h"

namespace morvane::ui::win32 {

class Win32TreeView : public TreeView {
 public:
  explicit Win32TreeView(HWND tree) : hwnd_(tree) {}

  // TreeView
  Item InsertItem(const std::string& text, Item parent) override;
  void SetItemData(Item item, std::uint64_t data) override;
  std::uint64_t GetItemData(Item item) const override;
  std::string GetItemText(Item item) const override;
  Item GetSelection() const override { return Next(kNoItem, TVGN_CARET); }
  Item GetChild(Item item) const override { return Next(item, item == kRoot ? TVGN_ROOT : TVGN_CHILD); }
  Item GetParent(Item item) const override { return item == kRoot ? kNoItem : Next(item, TVGN_PARENT); }
  bool DeleteAllItems() override;
  std::uint32_t GetStyle() const override;
  void SetStyle(std::uint32_t style) override;

  // True while the program, not the user, changes the items: the control's selection
  // notifications are then not the user's.
  bool changing() const { return changing_ > 0; }
  HWND hwnd() const { return hwnd_; }

 private:
  Item Next(Item item, WPARAM relation) const;

  HWND hwnd_;
  std::unordered_map<Item, std::uint64_t> data_;
  int changing_ = 0;
};

}  // namespace morvane::ui::win32
