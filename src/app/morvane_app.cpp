#include "app/morvane_app.h"

#include "app/morvane_dlg.h"

namespace morvane::app {

bool CMorvaneApp::InitInstance() {
  CMorvaneDlg dialog(platform_);
  dialog.DoModal();
  return false;
}

}  // namespace morvane::app
