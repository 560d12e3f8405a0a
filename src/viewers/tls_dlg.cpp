#include "viewers/tls_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/tls_model.h"

namespace morvane::viewers {

bool CTlsDlg::FillTlsTable() {
  const table::TableModel table = BuildTlsTable(input);
  ui::ListView& list = List(res::IDC_TLS_LIST);
  ui::SetColumns(list, table.columns);
  ui::AddRows(list, table);
  ui::AutosizeColumns(list);
  return true;
}

}  // namespace morvane::viewers
