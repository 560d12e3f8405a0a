#include "viewers/clr_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/clr_model.h"

namespace morvane::viewers {

bool CClrDlg::OnInitDialog() {
  const ClrModel model = BuildClrModel(input);
  for (const auto& [id, table] :
       {std::pair{kClrHeaderList, &model.header}, std::pair{kClrMetadataList, &model.metadata},
        std::pair{kClrStreamList, &model.streams}}) {
    ui::FillList(List(id), *table);
  }
  return true;
}

}  // namespace morvane::viewers
