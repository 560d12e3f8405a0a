#pragma once
// The load configuration viewer: the fields its Size covers above, the SafeSEH handlers below.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CLoadConfigDlg : public ViewerDialog {
 public:
  explicit CLoadConfigDlg(ui::Platform& platform) : ViewerDialog(res::IDD_LOAD_CONFIG, platform) {}

 protected:
  bool OnInitDialog() override;
};

}  // namespace morvane::viewers
