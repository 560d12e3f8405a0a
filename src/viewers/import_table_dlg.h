#pragma once
// The import directory viewer: one row per descriptor; a click, or a row selected by the keyboard,
// lists its thunk entries below.

#include "res/resource_ids.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CImportTableDlg : public ViewerDialog {
 public:
  explicit CImportTableDlg(ui::Platform& platform) : ViewerDialog(res::IDD_IMPORT, platform) {}

 protected:
  bool OnInitDialog() override;
  MessageMap ViewerMessages() const override;
  void ShowDllList();
  void OnClickDllList(ui::Message& message);
  void OnItemchangedDllList(ui::Message& message);
  // Fills the lower list with the thunk entries of the descriptor of an upper-list row.
  void ShowThunks(int row);
};

}  // namespace morvane::viewers
