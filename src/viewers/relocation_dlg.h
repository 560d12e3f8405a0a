#pragma once
// The base relocation viewer: one row per block; a click lists the block's entries below.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CRelocationDlg : public ViewerDialog {
 public:
  explicit CRelocationDlg(ui::Platform& platform) : ViewerDialog(res::IDD_RELOCATION, platform) {}

 protected:
  bool OnInitDialog() override;
  const MessageMap& GetMessageMap() const override;
  void ShowBlockList();
  void OnClickBlockList(ui::Message& message);
};

}  // namespace morvane::viewers
