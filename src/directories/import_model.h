#pragma once
// What the import directory viewer (CImportTableDlg) shows: one upper-list row per import
// descriptor, and in the lower list the thunk entries of the descriptor that was clicked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directories/model_support.h"
#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// The upper list (control 1012) and the lower list (control 1013).
constexpr int kImportDllList = res::IDC_IMPORT_DLLS;
constexpr int kImportThunkList = res::IDC_IMPORT_THUNKS;

struct ImportDllList {
  // Columns "DllName", " OriginalFirstThunk", "TimeDateStamp", "ForwarderChain", "名称",
  // "FirstThunk"; row k was made from the descriptor at directory + 20·k.
  table::TableModel table;
  // True when the walk ended at a descriptor whose OriginalFirstThunk and FirstThunk are both 0;
  // false when it ended at a Name that cannot be placed, at the end of the file, or found no
  // directory. The viewer fits its columns to the rows only in the first case.
  bool endedAtTerminator = false;
};

// The upper list. No import directory (input.directory none) gives the columns and no rows. The walk
// also stops at a descriptor that does not lie whole in the file. A walk that stops before the
// terminating descriptor says why in table.notes.
// DLL names longer than kLongestFileText bytes are cut there and listed in the table's cutCells.
// Every row is taken from the budget: when it has none left the list ends there with rowsCut.
// Without a budget, the list has one of its own, proportional to the file.
ImportDllList BuildImportDllTable(const pe::DirectoryInput& input);
ImportDllList BuildImportDllTable(const pe::DirectoryInput& input, OutputBudget& budget);

// The lower list after a click while row `selectionMark` of the upper list holds the selection
// mark: columns "ThunkRva", " ThunkOffset", "ThunkValue", "Hint", "ApiName", and one row per
// entry of the descriptor's lookup table (its address table when OriginalFirstThunk is 0), up to
// the zero entry or the end of the file. A mark of -1 reads no descriptor and gives no rows; an
// array that cannot be placed gives no rows; a name entry whose RVA cannot be placed or whose
// IMAGE_IMPORT_BY_NAME lies beyond the file shows "----" and an empty name. An array that cannot
// be placed or that runs past the end of the file before its zero entry gets a note.
// Every row is taken from the budget: when it has none left the list ends there with rowsCut.
// Without a budget, the list has one of its own, proportional to the file, which a single list of
// thunk entries never spends.
table::TableModel BuildImportThunkTable(const pe::DirectoryInput& input, int selectionMark);

// The RVA that an address names once `addressBase` is taken off. An address below the base cannot
// be a virtual address: it is taken as the RVA it is (the old delay-load form holds either). None
// when the difference does not fit 32 bits.
std::optional<std::uint32_t> AddressRva(std::uint64_t value, std::uint64_t addressBase);

// What one thunk entry names: "Ordinal:N" (hint "----"), or the hint and name of the hint/name
// entry that its value places (through AddressRva); "----" and no name when the value places
// nowhere. `cut` says the name was cut as ReadFileText cuts it.
struct ThunkName {
  std::string hint = "----";
  std::string name;
  bool cut = false;
};
ThunkName NameOfThunk(pe::ByteView file, const RvaTranslator& translate, std::uint64_t value, bool wide,
                      std::uint64_t addressBase, OutputBudget& budget);

// The lower list's columns, also the delay-load import viewer's. " ThunkOffset" keeps its leading
// blank, as the window has always shown it.
inline constexpr table::Column kThunkColumns[] = {
    {"ThunkRva", "ThunkRva"}, {"ThunkOffset", " ThunkOffset"}, {"ThunkValue", "ThunkValue"},
    {"Hint", "Hint"},         {"ApiName", "ApiName"},
};
// The titles of kThunkColumns.
const std::vector<std::string>& ThunkColumns();
// The entries of the thunk array at `rva` as the lower list shows them, up to the zero entry, the
// end of the file or the budget; `listName` begins the array's notes. A value that names a
// hint/name entry is placed by AddressRva with `addressBase` (0 for RVAs; ImageBase for the old
// delay-load form, whose values are virtual addresses or, below ImageBase, RVAs).
table::TableModel BuildThunkTable(const pe::DirectoryInput& input, std::uint32_t rva,
                                  const std::string& listName, OutputBudget& budget,
                                  std::uint64_t addressBase = 0);
table::TableModel BuildImportThunkTable(const pe::DirectoryInput& input, int selectionMark,
                                        OutputBudget& budget);

}  // namespace morvane::directories
