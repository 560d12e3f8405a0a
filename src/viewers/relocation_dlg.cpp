/*
 * BuildUpper keeps the block offsets that BuildLower needs, so it must run first.
 */
#include "viewers/relocation_dlg.h"

#include <utility>

#include "directories/relocation_model.h"

namespace morvane::viewers {

TwoListViewerDlg::UpperList CRelocationDlg::BuildUpper() {
  directories::RelocationBlockList blocks = directories::BuildRelocationBlockList(input);
  blockOffsets_ = std::move(blocks.blockOffsets);
  return {std::move(blocks.table)};
}

std::vector<std::string> CRelocationDlg::LowerColumns() const {
  // An empty input is enough here, since only the column titles are used.
  return directories::BuildRelocationEntryTable({}, -1).columns;
}

table::TableModel CRelocationDlg::BuildLower(int row) {
  // A copy, so that input keeps the directory's start. With blocks at 0x600 and 0x60C, row 1 reads
  // from 0x60C with mark 0.
  pe::DirectoryInput atBlock = input;
  int mark = row;  // -1, below the rows, gives the first block
  if (row >= 0 && static_cast<std::size_t>(row) < blockOffsets_.size()) {
    atBlock.directory = blockOffsets_[static_cast<std::size_t>(row)];
    mark = 0;
  }
  return directories::BuildRelocationEntryTable(atBlock, mark);
}

}  // namespace morvane::viewers
