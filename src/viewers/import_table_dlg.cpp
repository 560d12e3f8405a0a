/*
 * Feeds both lists from the import model, with the row index as the only link between a descriptor
 * and its thunks.
 */
#include "viewers/import_table_dlg.h"

#include <utility>

#include "directories/import_model.h"

namespace morvane::viewers {

TwoListViewerDlg::UpperList CImportTableDlg::BuildUpper() {
  directories::ImportDllList dlls = directories::BuildImportDllTable(input);
  // Table and flag come from one result, so the descriptors are walked once.
  return {std::move(dlls.table), dlls.endedAtTerminator};
}

std::vector<std::string> CImportTableDlg::LowerColumns() const {
  return directories::ThunkColumns();
}

table::TableModel CImportTableDlg::BuildLower(int row) {
  return directories::BuildImportThunkTable(input, row);
}

}  // namespace morvane::viewers
