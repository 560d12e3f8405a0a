#pragma once
// The table conventions every list view follows: left-aligned columns without widths and
// full-row selection; rows inserted with their first cell, the other cells set in column order;
// columns sized only once the rows are in.

#include <string>
#include <vector>

#include "table/table_model.h"
#include "ui/widgets.h"

namespace morvane::ui {

// Deletes all rows, then every column from the last down to the first.
void ClearTable(ListView& list);
// Inserts the columns at 0, 1, ... and adds full-row selection to the extended style.
void SetColumns(ListView& list, const std::vector<std::string>& titles);
// Inserts a row at index with its first cell, then sets the other cells in column order.
void AddRow(ListView& list, int index, const std::vector<std::string>& cells);
// Sizes each column counted by the header to fit its title and cells, from the first on.
void AutosizeColumns(ListView& list);
// Adds every row of the model at indexes 0, 1, ...
void AddRows(ListView& list, const table::TableModel& table);
// An empty list shown whole from its model: its columns, every row, the columns sized.
void FillList(ListView& list, const table::TableModel& table);

}  // namespace morvane::ui
