#pragma once
// The .NET header viewer: the COR20 header above, the metadata root in the middle, its streams below.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CClrDlg : public ViewerDialog {
 public:
  explicit CClrDlg(ui::Platform& platform) : ViewerDialog(res::IDD_CLR, platform) {}

 protected:
  bool OnInitDialog() override;
};

}  // namespace morvane::viewers
