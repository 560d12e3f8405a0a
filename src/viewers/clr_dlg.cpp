/*
 * Builds the model once when the dialog opens and fills the three lists from it.
 */
#include "viewers/clr_dlg.h"

#include "directories/clr_model.h"

namespace morvane::viewers {

bool CClrDlg::OnInitDialog() {
  const directories::ClrModel model = directories::BuildClrModel(input);
  // The pairs point into model, which spares copying the tables but needs model to outlive the
  // loop.
  for (const auto& [id, table] : {std::pair{directories::kClrHeaderList, &model.header},
                                  std::pair{directories::kClrMetadataList, &model.metadata},
                                  std::pair{directories::kClrStreamList, &model.streams}}) {
    FillList(id, *table);
  }
  return true;
}

}  // namespace morvane::viewers
