#pragma once
// Puts a table into a list view in four steps: clear, columns, rows, then column widths.

#include "ui/table_model.h"
#include "ui/widgets.h"

namespace morvane::views {

void ShowTable(ui::ListView& list, const ui::TableModel& table);

}  // namespace morvane::views
