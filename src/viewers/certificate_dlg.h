#pragma once
// The certificate table viewer: one row per signature; the boxes below show the details of the
// selected row's signature (at first, of the first signature), and the list at the bottom the
// certificates it carries.

#include <vector>

#include "res/resource_ids.h"
#include "table/table_model.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class CCertificateDlg : public ViewerDialog {
 public:
  explicit CCertificateDlg(ui::Platform& platform) : ViewerDialog(res::IDD_CERTIFICATES, platform) {}

 protected:
  bool OnInitDialog() override;
  MessageMap ViewerMessages() const override;
  void OnClickList(ui::Message& message);
  void OnItemchangedList(ui::Message& message);
  // Fills the boxes and the lower list from a row of the list; empties them for no row.
  void ShowDetails(int row);

 private:
  table::TableModel signatures_;
  std::vector<table::TableModel> certificates_;
};

}  // namespace morvane::viewers
