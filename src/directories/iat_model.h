#pragma once
// What the import address table viewer shows: each slot of the IAT directory (its RVA, file offset
// and value) and the import it belongs to, found through the import directory.

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

constexpr int kIatList = res::IDC_IAT_LIST;

// Columns "RVA", "FOA", "Value", "DllName", "ApiName": one row per slot of the image's width (4
// bytes, 8 in a PE32+ image) within the directory's Size and the file. A slot that an import
// descriptor's FirstThunk array covers names that descriptor's DLL and the entry's function (its
// name from the lookup table, or the address table when there is none; "Ordinal:N" for an
// ordinal); the import directory is found through the layout. Every named slot takes a row of the
// budget, so that descriptors that all share one array cost no more than the array; so does every
// row of the list (it ends there with rowsCut). A DLL name is spent once more for every further
// slot that shows it (empty and in cutCells when the budget has no room).
table::TableModel BuildIatTable(const pe::DirectoryInput& iat, OutputBudget& budget);
table::TableModel BuildIatTable(const pe::DirectoryInput& iat);

}  // namespace morvane::directories
