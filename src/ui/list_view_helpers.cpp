/*
 * Fills and empties tables through the ListView interface alone, so the same sequence of calls
 * reaches whichever front end implements it.
 */
#include "ui/list_view_helpers.h"

#include "res/win_constants.h"

namespace morvane::ui {

void ClearTable(ListView& list) {
  list.DeleteAllItems();
  // Going from last to first, a deletion never shifts a column still to be deleted.
  for (int column = list.GetHeaderItemCount() - 1; column >= 0; --column) list.DeleteColumn(column);
}

void SetColumns(ListView& list, const std::vector<std::string>& titles) {
  int index = 0;
  for (const auto& title : titles) list.InsertColumn(index++, title);
  // Or-ed into the current style, so bits already set survive.
  list.SetExtendedStyle(list.GetExtendedStyle() | res::LVS_EX::FULLROWSELECT);
}

void AddRow(ListView& list, int index, const std::vector<std::string>& cells) {
  if (cells.empty()) return;
  // The other cells go to index, not to the row InsertItem returns, so index must not exceed the
  // current row count.
  list.InsertItem(index, cells[0]);
  for (std::size_t column = 1; column < cells.size(); ++column)
    list.SetItemText(index, static_cast<int>(column), cells[column]);
}

void AutosizeColumns(ListView& list) {
  const int count = list.GetHeaderItemCount();
  for (int column = 0; column < count; ++column) list.AutoSizeColumnUseHeader(column);
}

void AddRows(ListView& list, const table::TableModel& table) {
  int index = 0;
  for (const auto& row : table.rows) AddRow(list, index++, row);
}

void FillList(ListView& list, const table::TableModel& table) {
  SetColumns(list, table.columns);
  AddRows(list, table);
  AutosizeColumns(list);
}

}  // namespace morvane::ui
