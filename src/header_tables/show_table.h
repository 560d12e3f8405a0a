#pragma once
// Puts a table into a list view in four steps: clear, columns, rows, then column widths.

#include "table/table_model.h"
#include "ui/widgets.h"

namespace morvane::header_tables {

void ShowTable(ui::ListView& list, const table::TableModel& table);

}  // namespace morvane::header_tables
