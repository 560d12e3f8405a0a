#pragma once
// What the base relocation viewer (CRelocationDlg) shows: one upper-list row per relocation block,
// and in the lower list the 16-bit entries of the block that was clicked.

#include <cstdint>
#include <vector>

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// The upper list (control 1025) and the lower list (control 1026).
constexpr int kRelocationBlockList = res::IDC_RELOC_BLOCKS;
constexpr int kRelocationEntryList = res::IDC_RELOC_ENTRIES;

// The upper list: columns "序号", "RVA", "块大小", "Items", "表项FOA" and one row per block from
// input.directory until the running total of SizeOfBlock reaches input.directorySize. No rows when
// directorySize is 0 or the directory cannot be placed (input.directory none). A block whose
// SizeOfBlock is below 8 (0 included) is listed with Items 0 and ends the walk; the walk also ends
// at a block header that is not whole in the file. Items counts the entries of the block that lie
// in the file. Both early ends, and a block whose entries the file cuts short, get a note.
table::TableModel BuildRelocationBlockTable(const pe::DirectoryInput& input);

// The same list with the file offset of each row's block ("表项FOA") as a number, so that a caller
// can start a walk at that block without reading it back out of the cell.
struct RelocationBlockList {
  table::TableModel table;
  std::vector<std::uint32_t> blockOffsets;  // one per row
};
// Every row is taken from the budget: when it has none left the list ends there with rowsCut.
// Without a budget, the list has one of its own, proportional to the file.
RelocationBlockList BuildRelocationBlockList(const pe::DirectoryInput& input);
RelocationBlockList BuildRelocationBlockList(const pe::DirectoryInput& input, OutputBudget& budget);

// The lower list after a click while row `selectionMark` of the upper list holds the selection
// mark (0 or -1 both give the first block): columns "序号", "Item", "RVA", "FOA", "类型" and one
// row per entry of that block that lies in the file. A block that cannot be reached (past a block
// below 8 bytes or beyond the end of the file) gives no rows. Row k is reached by walking the k
// blocks before it; a caller that clicks many rows starts each walk at the block itself (the
// input's directory at the row's blockOffsets entry, mark 0), so each click costs its block.
// Every row is taken from the budget, as in the upper list.
table::TableModel BuildRelocationEntryTable(const pe::DirectoryInput& input, int selectionMark);
table::TableModel BuildRelocationEntryTable(const pe::DirectoryInput& input, int selectionMark,
                                            OutputBudget& budget);

}  // namespace morvane::directories
