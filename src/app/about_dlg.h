#pragma once
// The About box, opened from the main window's system menu.

#include "res/resource_ids.h"
#include "ui/dialog.h"

namespace morvane::app {

class CAboutDlg : public ui::Dialog {
 public:
  explicit CAboutDlg(ui::Platform& platform) : Dialog(res::IDD_ABOUTBOX, platform) {}
};

}  // namespace morvane::app
