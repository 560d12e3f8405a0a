#include "header_tables/show_table.h"

#include "ui/list_view_helpers.h"

namespace morvane::header_tables {

void ShowTable(ui::ListView& list, const table::TableModel& table) {
  ui::ClearTable(list);
  ui::SetColumns(list, table.columns);
  ui::AddRows(list, table);
  ui::AutosizeColumns(list);
}

}  // namespace morvane::header_tables
