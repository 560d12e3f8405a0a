#pragma once
// What the delay-load import viewer (CDelayImportDlg) shows: one upper-list row per delay-load
// descriptor, and in the lower list the name-table entries of the selected one.

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

constexpr int kDelayDllList = res::IDC_DELAY_DLLS;
constexpr int kDelayThunkList = res::IDC_DELAY_THUNKS;

// The upper list: columns "DllName", "Attributes", "DllNameRVA", "ModuleHandleRVA",
// "ImportAddressTableRVA", "ImportNameTableRVA", "BoundImportAddressTableRVA",
// "UnloadInformationTableRVA", "TimeDateStamp", one row per 32-byte descriptor from the directory
// up to the one whose DllNameRVA is 0. A descriptor whose Attributes lack bit 0 is of the old form:
// its fields are virtual addresses, and ImageBase is taken off before they are placed (a field
// below ImageBase is taken as an RVA, as its name table's entries are). The walk
// also ends, with a note, at a descriptor cut by the end of the file or a name that cannot be
// placed. Names are cut as the import viewer cuts them.
table::TableModel BuildDelayDllTable(const pe::DirectoryInput& input, OutputBudget& budget);
table::TableModel BuildDelayDllTable(const pe::DirectoryInput& input);

// The lower list of row `row` of the upper list: the entries of its import name table at the
// image's width, as the import viewer's lower list shows them. A row of -1 gives no rows.
table::TableModel BuildDelayThunkTable(const pe::DirectoryInput& input, int row, OutputBudget& budget);
table::TableModel BuildDelayThunkTable(const pe::DirectoryInput& input, int row);

}  // namespace morvane::directories
