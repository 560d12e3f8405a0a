#pragma once
// The import directory viewer: one row per descriptor; a click lists its thunk entries below.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CImportTableDlg : public ViewerDialog {
 public:
  explicit CImportTableDlg(ui::Platform& platform) : ViewerDialog(res::IDD_IMPORT, platform) {}

 protected:
  bool OnInitDialog() override;
  const MessageMap& GetMessageMap() const override;
  void ShowDllList();
  void OnClickDllList(ui::Message& message);
};

}  // namespace morvane::viewers
