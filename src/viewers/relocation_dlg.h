#pragma once
// The base relocation viewer: one row per block; a click, or a row selected by the keyboard, lists
// the block's entries below.

#include <cstdint>
#include <vector>

#include "res/resource_ids.h"
#include "viewers/two_list_viewer_dlg.h"

namespace morvane::viewers {

class CRelocationDlg : public TwoListViewerDlg {
 public:
  explicit CRelocationDlg(ui::Platform& platform)
      : TwoListViewerDlg(res::IDD_RELOCATION, platform, res::IDC_RELOC_BLOCKS, res::IDC_RELOC_ENTRIES,
                         Opening::UpperFirst) {}

 protected:
  UpperList BuildUpper() override;
  std::vector<std::string> LowerColumns() const override;
  // The entries of the block of an upper-list row, read at the block's own offset: a click costs
  // that block, not a walk over the blocks before it.
  table::TableModel BuildLower(int row) override;

 private:
  std::vector<std::uint32_t> blockOffsets_;  // the file offset of each upper-list row's block
};

}  // namespace morvane::viewers
