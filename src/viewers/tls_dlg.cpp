#include "viewers/tls_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/tls_model.h"

namespace morvane::viewers {

bool CTlsDlg::FillTlsTable() {
  const table::TableModel table = BuildTlsTable(input);
  ui::FillList(List(res::IDC_TLS_LIST), table);
  return true;
}

}  // namespace morvane::viewers
