#include "viewers/relocation_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/relocation_model.h"

namespace morvane::viewers {

const ui::Dialog::MessageMap& CRelocationDlg::GetMessageMap() const {
  static const MessageMap map = {
      On(ui::Event::Click, res::IDC_RELOC_BLOCKS, &CRelocationDlg::OnClickBlockList)};
  return map;
}

bool CRelocationDlg::OnInitDialog() {
  ShowBlockList();
  ui::ListView& entries = List(res::IDC_RELOC_ENTRIES);
  ui::SetColumns(entries, BuildRelocationEntryTable({}, -1).columns);
  ui::AutosizeColumns(entries);
  return true;
}

void CRelocationDlg::ShowBlockList() {
  const table::TableModel blocks = BuildRelocationBlockTable(input);
  ui::ListView& list = List(res::IDC_RELOC_BLOCKS);
  ui::SetColumns(list, blocks.columns);
  ui::AddRows(list, blocks);
  ui::AutosizeColumns(list);
}

void CRelocationDlg::OnClickBlockList(ui::Message& message) {
  message.result = 0;
  ui::ListView& entries = List(res::IDC_RELOC_ENTRIES);
  entries.DeleteAllItems();
  ui::AddRows(entries, BuildRelocationEntryTable(input, List(res::IDC_RELOC_BLOCKS).GetSelectionMark()));
  ui::AutosizeColumns(entries);
}

}  // namespace morvane::viewers
