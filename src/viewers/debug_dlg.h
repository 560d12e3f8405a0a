#pragma once
// The debug directory viewer: one row per debug entry, with where a CodeView entry's PDB is.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CDebugDlg : public ViewerDialog {
 public:
  explicit CDebugDlg(ui::Platform& platform) : ViewerDialog(res::IDD_DEBUG, platform) {}

 protected:
  bool OnInitDialog() override;
};

}  // namespace morvane::viewers
