/*
 * Builds the model once at opening and fills both lists from it.
 */
#include "viewers/load_config_dlg.h"

#include "directories/load_config_model.h"

namespace morvane::viewers {

bool CLoadConfigDlg::OnInitDialog() {
  const directories::LoadConfigModel model = directories::BuildLoadConfigModel(input);
  // Pointers into model avoid copying the tables; model must live until the loop ends.
  for (const auto& [id, table] : {std::pair{directories::kLoadConfigFieldList, &model.fields},
                                  std::pair{directories::kLoadConfigHandlerList, &model.handlers}}) {
    FillList(id, *table);
  }
  return true;
}

}  // namespace morvane::viewers
