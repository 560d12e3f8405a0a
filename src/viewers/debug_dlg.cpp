/*
 * Fills the list once at opening: columns before rows, and the widths last, when there are texts
 * to fit.
 */
#include "viewers/debug_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/debug_model.h"

namespace morvane::viewers {

bool CDebugDlg::OnInitDialog() {
  const table::TableModel table = BuildDebugTable(input);
  ui::ListView& list = List(kDebugList);
  ui::SetColumns(list, table.columns);
  ui::AddRows(list, table);
  ui::AutosizeColumns(list);
  return true;
}

}  // namespace morvane::viewers
