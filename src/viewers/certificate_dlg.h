#pragma once
// The certificate table viewer: one row per signature; the boxes below show the details of the
// selected row's signature (at first, of the first signature), and the list at the bottom the
// certificates it carries.

#include <vector>

#include "res/resource_ids.h"
#include "table/table_model.h"
#include "viewers/two_list_viewer_dlg.h"

namespace morvane::viewers {

class CCertificateDlg : public TwoListViewerDlg {
 public:
  explicit CCertificateDlg(ui::Platform& platform)
      : TwoListViewerDlg(res::IDD_CERTIFICATES, platform, res::IDC_CERT_LIST, res::IDC_CERT_CERTIFICATES,
                         Opening::UpperFirst) {}

 protected:
  // The signatures, and the certificates each carries, read once.
  UpperList BuildUpper() override;
  std::vector<std::string> LowerColumns() const override;
  // The certificates the row's signature carries.
  table::TableModel BuildLower(int row) override;
  // The boxes show the row's signature; they are empty for no row.
  void ShowSelected(int row) override;
  // The first row that holds a signature.
  int FirstRow() const override;

 private:
  table::TableModel signatures_;
  std::vector<table::TableModel> certificates_;
};

}  // namespace morvane::viewers
