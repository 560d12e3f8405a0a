#include "viewers/rich_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/rich_model.h"

namespace morvane::viewers {

bool CRichDlg::OnInitDialog() {
  const RichModel model = BuildRichModel(input);
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  ui::ListView& list = List(kRichList);
  ui::SetColumns(list, model.entries.columns);
  ui::AddRows(list, model.entries);
  ui::AutosizeColumns(list);
  return true;
}

}  // namespace morvane::viewers
