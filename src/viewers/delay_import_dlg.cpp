#include "viewers/delay_import_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/delay_import_model.h"

namespace morvane::viewers {

ui::Dialog::MessageMap CDelayImportDlg::ViewerMessages() const {
  return {On(ui::Event::Click, kDelayDllList, &CDelayImportDlg::OnClickDllList),
          On(ui::Event::ItemChanged, kDelayDllList, &CDelayImportDlg::OnItemchangedDllList)};
}

bool CDelayImportDlg::OnInitDialog() {
  ui::ListView& thunks = List(kDelayThunkList);
  ui::SetColumns(thunks, BuildDelayThunkTable({}, -1).columns);
  ui::AutosizeColumns(thunks);
  const table::TableModel dlls = BuildDelayDllTable(input);
  ui::ListView& list = List(kDelayDllList);
  ui::SetColumns(list, dlls.columns);
  ui::AddRows(list, dlls);
  ui::AutosizeColumns(list);
  return true;
}

void CDelayImportDlg::OnClickDllList(ui::Message& message) {
  message.result = 0;
  ShowThunks(List(kDelayDllList).GetSelectionMark());
}

void CDelayImportDlg::OnItemchangedDllList(ui::Message& message) {
  message.result = 0;
  // As in the import viewer: a row selected by the keyboard refills the lower list too.
  ShowThunks(message.item);
}

void CDelayImportDlg::ShowThunks(int row) {
  ui::ListView& thunks = List(kDelayThunkList);
  thunks.DeleteAllItems();
  ui::AddRows(thunks, BuildDelayThunkTable(input, row));
  ui::AutosizeColumns(thunks);
}

}  // namespace morvane::viewers
