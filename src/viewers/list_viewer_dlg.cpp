/*
 * Runs the builder given at construction and shows its table.
 */
#include "viewers/list_viewer_dlg.h"

namespace morvane::viewers {

bool ListViewerDlg::OnInitDialog() {
  FillList(listId_, build_(input));
  return true;
}

}  // namespace morvane::viewers
