#include "viewers/overlay_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/overlay_model.h"

namespace morvane::viewers {

bool COverlayDlg::OnInitDialog() {
  const OverlayModel model = BuildOverlayModel(input);
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  ui::ListView& list = List(kOverlayBytesList);
  ui::SetColumns(list, model.bytes.columns);
  ui::AddRows(list, model.bytes);
  ui::AutosizeColumns(list);
  return true;
}

}  // namespace morvane::viewers
