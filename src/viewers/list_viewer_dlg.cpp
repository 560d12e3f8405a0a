#include "viewers/list_viewer_dlg.h"

#include "ui/list_view_helpers.h"

namespace morvane::viewers {

bool ListViewerDlg::OnInitDialog() {
  const table::TableModel table = build_(input);
  ui::ListView& list = List(listId_);
  ui::SetColumns(list, table.columns);
  ui::AddRows(list, table);
  ui::AutosizeColumns(list);
  return true;
}

}  // namespace morvane::viewers
