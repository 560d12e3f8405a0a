#include "viewers/delay_import_dlg.h"

#include "directories/delay_import_model.h"
#include "ui/list_view_helpers.h"

namespace morvane::viewers {

ui::Dialog::MessageMap CDelayImportDlg::ViewerMessages() const {
  return {On(ui::Event::Click, directories::kDelayDllList, &CDelayImportDlg::OnClickDllList),
          On(ui::Event::ItemChanged, directories::kDelayDllList, &CDelayImportDlg::OnItemchangedDllList)};
}

bool CDelayImportDlg::OnInitDialog() {
  ui::ListView& thunks = List(directories::kDelayThunkList);
  ui::SetColumns(thunks, directories::BuildDelayThunkTable({}, -1).columns);
  ui::AutosizeColumns(thunks);
  FillList(directories::kDelayDllList, directories::BuildDelayDllTable(input));
  return true;
}

void CDelayImportDlg::OnClickDllList(ui::Message& message) {
  message.result = 0;
  ShowThunks(List(directories::kDelayDllList).GetSelectionMark());
}

void CDelayImportDlg::OnItemchangedDllList(ui::Message& message) {
  message.result = 0;
  // As in the import viewer: a row selected by the keyboard refills the lower list too.
  ShowThunks(message.item);
}

void CDelayImportDlg::ShowThunks(int row) {
  EmptyList(directories::kDelayThunkList);
  ShowRows(directories::kDelayThunkList, directories::BuildDelayThunkTable(input, row));
  ui::AutosizeColumns(List(directories::kDelayThunkList));
}

}  // namespace morvane::viewers
