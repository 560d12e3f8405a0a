#pragma once
// The delay-load import viewer: one row per descriptor; selecting one lists its name-table entries below.

#include "res/resource_ids.h"
#include "viewers/two_list_viewer_dlg.h"

namespace morvane::viewers {

class CDelayImportDlg : public TwoListViewerDlg {
 public:
  explicit CDelayImportDlg(ui::Platform& platform)
      : TwoListViewerDlg(res::IDD_DELAY_IMPORT, platform, res::IDC_DELAY_DLLS, res::IDC_DELAY_THUNKS,
                         Opening::UpperFirst) {}

 protected:
  UpperList BuildUpper() override;
  std::vector<std::string> LowerColumns() const override;
  // The name-table entries of an upper-list row's descriptor.
  table::TableModel BuildLower(int row) override;
};

}  // namespace morvane::viewers
