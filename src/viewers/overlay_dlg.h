#pragma once
// The overlay viewer: where the data past the sections start, their size and kind in boxes above,
// their first bytes below. It is opened from the main list's context menu, and says so when the
// file has no overlay.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class COverlayDlg : public ViewerDialog {
 public:
  explicit COverlayDlg(ui::Platform& platform) : ViewerDialog(res::IDD_OVERLAY, platform) {}

 protected:
  bool OnInitDialog() override;
};

}  // namespace morvane::viewers
