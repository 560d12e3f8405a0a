#pragma once
// The base relocation viewer: one row per block; a click, or a row selected by the keyboard, lists
// the block's entries below.

#include <cstdint>
#include <vector>

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CRelocationDlg : public ViewerDialog {
 public:
  explicit CRelocationDlg(ui::Platform& platform) : ViewerDialog(res::IDD_RELOCATION, platform) {}

 protected:
  bool OnInitDialog() override;
  MessageMap ViewerMessages() const override;
  void ShowBlockList();
  void OnClickBlockList(ui::Message& message);
  void OnItemchangedBlockList(ui::Message& message);
  // Fills the lower list with the entries of the block of an upper-list row, read at the block's
  // own offset: a click costs that block, not a walk over the blocks before it.
  void ShowEntries(int row);

 private:
  std::vector<std::uint32_t> blockOffsets_;  // the file offset of each upper-list row's block
};

}  // namespace morvane::viewers
