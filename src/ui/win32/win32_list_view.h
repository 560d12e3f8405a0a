#pragma once
// The report-style list view over a SysListView32 created with LVS_OWNERDATA: the rows live here,
// in UTF-8, and the control asks for the texts of the rows it draws (LVN_GETDISPINFOW). Filling
// a table costs one LVM_SETITEMCOUNT a row instead of a control item, so that lists of a hundred
// thousand rows fill and scroll without holding up the window.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/win32/win32_api.h"
#include "ui/widgets.h"

namespace morvane::ui::win32 {

class Win32ListView : public ListView {
 public:
  explicit Win32ListView(HWND list) : hwnd_(list) {}

  // ListView
  int InsertColumn(int index, const std::string& title) override;
  bool DeleteColumn(int index) override;
  int GetHeaderItemCount() const override;
  int InsertItem(int index, const std::string& text) override;
  bool SetItemText(int row, int column, const std::string& text) override;
  std::string GetItemText(int row, int column) const override;
  int GetItemCount() const override { return static_cast<int>(rows_.size()); }
  bool DeleteAllItems() override;
  int GetSelectionMark() const override;
  std::uint32_t GetExtendedStyle() const override;
  void SetExtendedStyle(std::uint32_t style) override;
  void AutoSizeColumnUseHeader(int column) override;

  // Answers the control's request for a cell's text.
  void AnswerDisplayInfo(NMLVDISPINFOW& info) const;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
  std::deque<std::vector<std::string>> rows_;  // the cells set so far, by sub-item
};

}  // namespace morvane::ui::win32
