#pragma once
// The TLS directory viewer: five fields with their file offsets, values and the offsets they designate.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CTlsDlg : public ViewerDialog {
 public:
  explicit CTlsDlg(ui::Platform& platform) : ViewerDialog(res::IDD_TLS, platform) {}

 protected:
  bool OnInitDialog() override {
    FillTlsTable();
    return true;
  }
  bool FillTlsTable();
};

}  // namespace morvane::viewers
