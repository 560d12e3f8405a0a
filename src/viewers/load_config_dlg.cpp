#include "viewers/load_config_dlg.h"

#include "ui/list_view_helpers.h"
#include "viewers/load_config_model.h"

namespace morvane::viewers {

bool CLoadConfigDlg::OnInitDialog() {
  const LoadConfigModel model = BuildLoadConfigModel(input);
  for (const auto& [id, table] :
       {std::pair{kLoadConfigFieldList, &model.fields}, std::pair{kLoadConfigHandlerList, &model.handlers}}) {
    ui::FillList(List(id), *table);
  }
  return true;
}

}  // namespace morvane::viewers
