#pragma once
// A viewer that is one list, filled from its model when it opens (the debug, bound import and import
// address table viewers): the template, the list's control, the model builder and the bytes a row
// stands for are all it needs.

#include "table/table_model.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class ListViewerDlg : public ViewerDialog {
 public:
  using Build = table::TableModel (*)(const pe::DirectoryInput& input);
  ListViewerDlg(ui::Platform& platform, int templateId, int listId, Build build)
      : ViewerDialog(templateId, platform), listId_(listId), build_(build) {}

 protected:
  bool OnInitDialog() override;

 private:
  int listId_;
  Build build_;
};

}  // namespace morvane::viewers
