#include "viewers/overlay_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/overlay_model.h"

namespace morvane::viewers {

bool COverlayDlg::OnInitDialog() {
  const OverlayModel model = BuildOverlayModel(input);
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  ui::FillList(List(kOverlayBytesList), model.bytes);
  return true;
}

}  // namespace morvane::viewers
