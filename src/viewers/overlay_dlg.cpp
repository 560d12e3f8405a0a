/*
 * Shows the model's texts and bytes at opening; each text comes with the id of its box.
 */
#include "viewers/overlay_dlg.h"

#include "directories/overlay_model.h"

namespace morvane::viewers {

bool COverlayDlg::OnInitDialog() {
  const directories::OverlayModel model = directories::BuildOverlayModel(input);
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  FillList(directories::kOverlayBytesList, model.bytes);
  return true;
}

}  // namespace morvane::viewers
