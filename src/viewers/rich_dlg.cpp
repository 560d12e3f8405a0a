#include "viewers/rich_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/rich_model.h"

namespace morvane::viewers {

bool CRichDlg::OnInitDialog() {
  const RichModel model = BuildRichModel(input);
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  ui::FillList(List(kRichList), model.entries);
  return true;
}

}  // namespace morvane::viewers
