#pragma once
// The report-style list view over a SysListView32 created with LVS_OWNERDATA: the rows live here,
// in UTF-8, and the control asks for the texts of the rows it draws (LVN_GETDISPINFOW). The
// control learns the new number of rows once a burst of insertions is over, and sizes a column
// of a long list from a stand-in of its widest rows, so that lists of a hundred thousand rows
// fill, size and scroll without holding up the window.

#include <cstdint>
#include <string>

#include "ui/list_cells.h"
#include "ui/widgets.h"
#include "ui/win32/win32_api.h"

namespace morvane::ui::win32 {

// Posted to a list's dialog after rows were inserted: wParam is the list's control id.
constexpr UINT kSyncListMessage = WM_APP + 0x4D;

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
  int GetItemCount() const override { return cells_.Rows(); }
  bool DeleteAllItems() override;
  int GetSelectionMark() const override;
  std::uint32_t GetExtendedStyle() const override;
  void SetExtendedStyle(std::uint32_t style) override;
  void AutoSizeColumnUseHeader(int column) override;

  // Answers the control's request for a cell's text.
  void AnswerDisplayInfo(NMLVDISPINFOW& info) const;
  // Tells the control how many rows there are now.
  void SyncItemCount();
  HWND hwnd() const { return hwnd_; }

 private:
  void SetControlItemCount(std::size_t count);
  // Makes the place of the titles show that the last column went.
  void RepaintEmptyHeader();
  // The row whose cell in column is the widest as the list's font draws it.
  int WidestRow(int column) const;
  // The width the header needs to show a column's title whole: the text and its margins.
  int TitleWidth(int column) const;

  HWND hwnd_;
  ListCells cells_;
  std::size_t controlCount_ = 0;  // the number of rows the control knows
  bool syncPosted_ = false;
  int standIn_ = -1;  // while a column is sized: the row that the control's row 0 shows
};

}  // namespace morvane::ui::win32
