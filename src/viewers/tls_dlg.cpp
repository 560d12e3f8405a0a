/*
 * Fills the viewer's one list with a table built from the stored input.
 */
#include "viewers/tls_dlg.h"

#include "directories/tls_model.h"

namespace morvane::viewers {

bool CTlsDlg::FillTlsTable() {
  FillList(res::IDC_TLS_LIST, directories::BuildTlsTable(input));
  return true;
}

}  // namespace morvane::viewers
