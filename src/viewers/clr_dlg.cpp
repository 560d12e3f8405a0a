#include "viewers/clr_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/clr_model.h"

namespace morvane::viewers {

bool CClrDlg::OnInitDialog() {
  const ClrModel model = BuildClrModel(input);
  for (const auto& [id, table] :
       {std::pair{kClrHeaderList, &model.header}, std::pair{kClrMetadataList, &model.metadata},
        std::pair{kClrStreamList, &model.streams}}) {
    ui::ListView& list = List(id);
    ui::SetColumns(list, table->columns);
    ui::AddRows(list, *table);
    ui::AutosizeColumns(list);
  }
  return true;
}

}  // namespace morvane::viewers
