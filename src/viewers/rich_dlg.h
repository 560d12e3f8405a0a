#pragma once
// The Rich header viewer: the key and the checksum in boxes above, the decoded entries below. It is
// opened from the main list's context menu, and stays empty for an image without a Rich header.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CRichDlg : public ViewerDialog {
 public:
  explicit CRichDlg(ui::Platform& platform) : ViewerDialog(res::IDD_RICH, platform) {}

 protected:
  bool OnInitDialog() override;
};

}  // namespace morvane::viewers
