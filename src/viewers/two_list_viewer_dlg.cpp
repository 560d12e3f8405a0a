/*
 * Drives two lists in which the lower one shows the entries of one upper row. Opening fills the
 * upper list from BuildUpper and, when FirstRow names a row, the lower one too. After that, clicks
 * and item changes both end in ShowLower, which replaces the lower rows and then lets the derived
 * viewer fill its other controls.
 */
#include "viewers/two_list_viewer_dlg.h"

#include <utility>

#include "ui/list_view_helpers.h"

namespace morvane::viewers {

ui::Dialog::MessageMap TwoListViewerDlg::ViewerMessages() const {
  return {On(ui::Event::Click, upperList_, &TwoListViewerDlg::OnClickUpper),
          On(ui::Event::ItemChanged, upperList_, &TwoListViewerDlg::OnItemchangedUpper)};
}

bool TwoListViewerDlg::OnInitDialog() {
  const UpperList upper = BuildUpper();
  ui::ListView& list = List(upperList_);
  ui::SetColumns(list, upper.table.columns);
  if (opening_ == Opening::TitlesFirst) {
    ui::AutosizeColumns(list);
    ShowLowerTitles();
  }
  ShowRows(upperList_, upper.table);
  if (upper.sized) ui::AutosizeColumns(list);
  if (opening_ == Opening::UpperFirst) ShowLowerTitles();
  if (const int first = FirstRow(); first >= 0) ShowLower(first);
  return true;
}

void TwoListViewerDlg::ShowLowerTitles() {
  ui::ListView& lower = List(lowerList_);
  ui::SetColumns(lower, LowerColumns());
  ui::AutosizeColumns(lower);
}

void TwoListViewerDlg::OnClickUpper(ui::Message& message) {
  message.result = 0;
  ShowLower(List(upperList_).GetSelectionMark());
}

void TwoListViewerDlg::OnItemchangedUpper(ui::Message& message) {
  message.result = 0;
  // A row selected by the keyboard sends no click: the lower list follows it all the same, so
  // that the two lists never show different rows.
  ShowLower(message.item);
}

// A click with no row marked passes -1 on to BuildLower and ShowSelected, so every override has to
// accept it.
void TwoListViewerDlg::ShowLower(int row) {
  EmptyList(lowerList_);
  ShowRows(lowerList_, BuildLower(row));
  ui::AutosizeColumns(List(lowerList_));
  ShowSelected(row);
}

}  // namespace morvane::viewers
