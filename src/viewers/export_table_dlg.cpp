#include "viewers/export_table_dlg.h"

#include "directories/export_model.h"
#include "ui/list_view_helpers.h"

namespace morvane::viewers {

bool CExportTableDlg::OnInitDialog() {
  ShowExportInfo();
  return true;
}

void CExportTableDlg::ShowExportInfo() {
  const directories::ExportModel model = directories::BuildExportModel(input);
  if (!model.present) return;
  for (const auto& [box, text] : model.boxes) SetDlgItemTextUtf8(box, text);
  ShowExportFunctions(model);
}

void CExportTableDlg::ShowExportFunctions(const directories::ExportModel& model) {
  ui::ListView& list = List(res::IDC_EXPORT_FUNCTIONS);
  ui::SetColumns(list, model.functions.columns);
  // Each row goes in at index 0 while the index falls, so the list ends up in rising order.
  for (auto row = model.functions.rows.rbegin(); row != model.functions.rows.rend(); ++row)
    ui::AddRow(list, 0, *row);
  ui::AutosizeColumns(list);
}

}  // namespace morvane::viewers
