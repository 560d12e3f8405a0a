#include "viewers/tls_dlg.h"

#include "directories/tls_model.h"
#include "ui/list_view_helpers.h"

namespace morvane::viewers {

bool CTlsDlg::FillTlsTable() {
  const table::TableModel table = directories::BuildTlsTable(input);
  ui::FillList(List(res::IDC_TLS_LIST), table);
  return true;
}

}  // namespace morvane::viewers
