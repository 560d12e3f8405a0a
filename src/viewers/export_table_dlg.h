#pragma once
// The export directory viewer: ten boxes with the directory's fields and the function list.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::directories {
struct ExportModel;
}  // namespace morvane::directories

namespace morvane::viewers {

class CExportTableDlg : public ViewerDialog {
 public:
  explicit CExportTableDlg(ui::Platform& platform) : ViewerDialog(res::IDD_EXPORT, platform) {}

 protected:
  bool OnInitDialog() override;
  void ShowExportInfo();
  void ShowExportFunctions(const directories::ExportModel& model);
};

}  // namespace morvane::viewers
