#pragma once
// The import directory viewer: one row per descriptor; a click, or a row selected by the keyboard,
// lists its thunk entries below. Both lists show their titles before the descriptors come in.

#include "res/resource_ids.h"
#include "viewers/two_list_viewer_dlg.h"

namespace morvane::viewers {

class CImportTableDlg : public TwoListViewerDlg {
 public:
  explicit CImportTableDlg(ui::Platform& platform)
      : TwoListViewerDlg(res::IDD_IMPORT, platform, res::IDC_IMPORT_DLLS, res::IDC_IMPORT_THUNKS,
                         Opening::TitlesFirst) {}

 protected:
  // The descriptors; the columns are fitted to them only when the walk reached the terminator.
  UpperList BuildUpper() override;
  std::vector<std::string> LowerColumns() const override;
  // The thunk entries of the descriptor of an upper-list row.
  table::TableModel BuildLower(int row) override;
};

}  // namespace morvane::viewers
