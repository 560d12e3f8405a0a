#include "app/morvane_app.h"

#include <system_error>
#include <utility>

#include "app/morvane_dlg.h"

namespace morvane::app {

CMorvaneApp::CMorvaneApp(ui::Platform& platform, std::optional<std::filesystem::path> startFile)
    : platform_(platform) {
  if (!startFile) return;
  // A dropped file comes with its full path; so does a file named on the command line.
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(*startFile, error);
  startFile_ = error ? *startFile : std::move(full);
}

bool CMorvaneApp::InitInstance() {
  CMorvaneDlg dialog(platform_);
  if (startFile_) dialog.startFiles = {*startFile_};
  dialog.DoModal();
  return false;
}

}  // namespace morvane::app
