#pragma once
// The resource directory viewer: types and their names as a tree, the root's entry counts, and
// the counts or data location of the selected item.

#include <optional>

#include "res/resource_ids.h"
#include "table/byte_range.h"
#include "viewers/viewer_dialog.h"

namespace morvane::directories {
struct ResourceModel;
}  // namespace morvane::directories

namespace morvane::viewers {

class CResTableDlg : public ViewerDialog {
 public:
  explicit CResTableDlg(ui::Platform& platform) : ViewerDialog(res::IDD_RESOURCE, platform) {}

 protected:
  bool OnInitDialog() override;
  MessageMap ViewerMessages() const override;
  void BuildResourceTree(const directories::ResourceModel& model);
  void ShowRootCounts(const directories::ResourceModel& model);
  void OnTreeSelChanged(ui::Message& message);
  // "在十六进制中查看" for the selected resource's data, then the byte view with it selected.
  void OnRclickTree(ui::Message& message);

 private:
  std::optional<table::ByteRange> selectedBytes_;  // the selected resource's data
};

}  // namespace morvane::viewers
