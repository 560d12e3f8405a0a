#include "viewers/relocation_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/relocation_model.h"

namespace morvane::viewers {

ui::Dialog::MessageMap CRelocationDlg::ViewerMessages() const {
  return {On(ui::Event::Click, res::IDC_RELOC_BLOCKS, &CRelocationDlg::OnClickBlockList),
          On(ui::Event::ItemChanged, res::IDC_RELOC_BLOCKS, &CRelocationDlg::OnItemchangedBlockList)};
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
  ui::FillList(List(res::IDC_RELOC_BLOCKS), blocks);
}

void CRelocationDlg::OnClickBlockList(ui::Message& message) {
  message.result = 0;
  ShowEntries(List(res::IDC_RELOC_BLOCKS).GetSelectionMark());
}

void CRelocationDlg::OnItemchangedBlockList(ui::Message& message) {
  message.result = 0;
  // A row selected by the keyboard sends no click: the lower list follows it all the same, so
  // that the two lists never show different blocks.
  ShowEntries(message.item);
}

void CRelocationDlg::ShowEntries(int row) {
  ui::ListView& entries = List(res::IDC_RELOC_ENTRIES);
  entries.DeleteAllItems();
  ui::AddRows(entries, BuildRelocationEntryTable(input, row));
  ui::AutosizeColumns(entries);
}

}  // namespace morvane::viewers
