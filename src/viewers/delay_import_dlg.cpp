/*
 * Supplies both lists from the models; the upper row's index is handed on with the input, and
 * nothing is kept here between calls.
 */
#include "viewers/delay_import_dlg.h"

#include "directories/delay_import_model.h"
#include "directories/import_model.h"

namespace morvane::viewers {

TwoListViewerDlg::UpperList CDelayImportDlg::BuildUpper() {
  return {directories::BuildDelayDllTable(input)};
}

std::vector<std::string> CDelayImportDlg::LowerColumns() const {
  return directories::ThunkColumns();
}

table::TableModel CDelayImportDlg::BuildLower(int row) {
  return directories::BuildDelayThunkTable(input, row);
}

}  // namespace morvane::viewers
