/*
 * Empties the list view first, then has FillList put the table in.
 */
#include "header_tables/show_table.h"

#include "ui/list_view_helpers.h"

namespace morvane::header_tables {

void ShowTable(ui::ListView& list, const table::TableModel& table) {
  ui::ClearTable(list);
  ui::FillList(list, table);
}

}  // namespace morvane::header_tables
