#include "viewers/relocation_dlg.h"

#include <utility>

#include "directories/relocation_model.h"
#include "ui/list_view_helpers.h"

namespace morvane::viewers {

ui::Dialog::MessageMap CRelocationDlg::ViewerMessages() const {
  return {On(ui::Event::Click, res::IDC_RELOC_BLOCKS, &CRelocationDlg::OnClickBlockList),
          On(ui::Event::ItemChanged, res::IDC_RELOC_BLOCKS, &CRelocationDlg::OnItemchangedBlockList)};
}

bool CRelocationDlg::OnInitDialog() {
  ShowBlockList();
  ui::ListView& entries = List(res::IDC_RELOC_ENTRIES);
  ui::SetColumns(entries, directories::BuildRelocationEntryTable({}, -1).columns);
  ui::AutosizeColumns(entries);
  return true;
}

void CRelocationDlg::ShowBlockList() {
  directories::RelocationBlockList blocks = directories::BuildRelocationBlockList(input);
  blockOffsets_ = std::move(blocks.blockOffsets);
  FillList(res::IDC_RELOC_BLOCKS, blocks.table);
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
  EmptyList(res::IDC_RELOC_ENTRIES);
  pe::DirectoryInput atBlock = input;
  int mark = row;  // -1, below the rows, gives the first block
  if (row >= 0 && static_cast<std::size_t>(row) < blockOffsets_.size()) {
    atBlock.directory = blockOffsets_[static_cast<std::size_t>(row)];
    mark = 0;
  }
  ShowRows(res::IDC_RELOC_ENTRIES, directories::BuildRelocationEntryTable(atBlock, mark));
  ui::AutosizeColumns(List(res::IDC_RELOC_ENTRIES));
}

}  // namespace morvane::viewers
