#include "viewers/import_table_dlg.h"

#include "directories/import_model.h"
#include "ui/list_view_helpers.h"

namespace morvane::viewers {

ui::Dialog::MessageMap CImportTableDlg::ViewerMessages() const {
  return {On(ui::Event::Click, res::IDC_IMPORT_DLLS, &CImportTableDlg::OnClickDllList),
          On(ui::Event::ItemChanged, res::IDC_IMPORT_DLLS, &CImportTableDlg::OnItemchangedDllList)};
}

bool CImportTableDlg::OnInitDialog() {
  // Both lists show their titles in full while still empty.
  ui::ListView& dlls = List(res::IDC_IMPORT_DLLS);
  ui::SetColumns(dlls, directories::BuildImportDllTable({}).table.columns);
  ui::AutosizeColumns(dlls);
  ui::ListView& thunks = List(res::IDC_IMPORT_THUNKS);
  ui::SetColumns(thunks, directories::BuildImportThunkTable({}, -1).columns);
  ui::AutosizeColumns(thunks);
  ShowDllList();
  return true;
}

void CImportTableDlg::ShowDllList() {
  const directories::ImportDllList dlls = directories::BuildImportDllTable(input);
  ShowRows(res::IDC_IMPORT_DLLS, dlls.table);
  if (dlls.endedAtTerminator) ui::AutosizeColumns(List(res::IDC_IMPORT_DLLS));
}

void CImportTableDlg::OnClickDllList(ui::Message& message) {
  message.result = 0;
  ShowThunks(List(res::IDC_IMPORT_DLLS).GetSelectionMark());
}

void CImportTableDlg::OnItemchangedDllList(ui::Message& message) {
  message.result = 0;
  // A row selected by the keyboard sends no click: the lower list follows it all the same, so
  // that the two lists never show different DLLs.
  ShowThunks(message.item);
}

void CImportTableDlg::ShowThunks(int row) {
  EmptyList(res::IDC_IMPORT_THUNKS);
  ShowRows(res::IDC_IMPORT_THUNKS, directories::BuildImportThunkTable(input, row));
  ui::AutosizeColumns(List(res::IDC_IMPORT_THUNKS));
}

}  // namespace morvane::viewers
