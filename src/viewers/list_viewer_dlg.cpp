#include "viewers/list_viewer_dlg.h"

#include "ui/list_view_helpers.h"

namespace morvane::viewers {

bool ListViewerDlg::OnInitDialog() {
  const table::TableModel table = build_(input);
  ui::FillList(List(listId_), table);
  return true;
}

}  // namespace morvane::viewers
