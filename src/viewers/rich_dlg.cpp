/*
 * Builds the model from the stored input when the window opens, then fills boxes and list from it.
 */
#include "viewers/rich_dlg.h"

#include "directories/rich_model.h"

namespace morvane::viewers {

bool CRichDlg::OnInitDialog() {
  const directories::RichModel model = directories::BuildRichModel(input);
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  FillList(directories::kRichList, model.entries);
  return true;
}

}  // namespace morvane::viewers
