#pragma once
// The delay-load import viewer: one row per descriptor; selecting one lists its name-table entries below.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CDelayImportDlg : public ViewerDialog {
 public:
  explicit CDelayImportDlg(ui::Platform& platform) : ViewerDialog(res::IDD_DELAY_IMPORT, platform) {}

 protected:
  bool OnInitDialog() override;
  MessageMap ViewerMessages() const override;
  void OnClickDllList(ui::Message& message);
  void OnItemchangedDllList(ui::Message& message);
  // Fills the lower list with the name-table entries of an upper-list row's descriptor.
  void ShowThunks(int row);
};

}  // namespace morvane::viewers
