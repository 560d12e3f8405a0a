#pragma once
// What the base relocation viewer (CRelocationDlg) shows: one upper-list row per relocation block,
// and in the lower list the 16-bit entries of the block that was clicked.

#include "pe/loaded_image.h"
#include "ui/table_model.h"

namespace morvane::viewers {

// The upper list (control 1025) and the lower list (control 1026).
constexpr int kRelocationBlockList = 1025;
constexpr int kRelocationEntryList = 1026;

// The upper list: columns "序号", "RVA", "块大小", "Items", "表项FOA" and one row per block from
// input.directory until the running total of SizeOfBlock reaches input.directorySize. No rows when
// directorySize is 0 or the directory cannot be placed (input.directory 0). A block whose
// SizeOfBlock is below 8 (0 included) is listed with Items 0 and ends the walk; the walk also ends
// at a block header that is not whole in the file. Items counts the entries of the block that lie
// in the file.
ui::TableModel BuildRelocationBlockTable(const pe::DirectoryInput& input);

// The lower list after a click while row `selectionMark` of the upper list holds the selection
// mark (0 or -1 both give the first block): columns "序号", "Item", "RVA", "FOA", "类型" and one
// row per entry of that block that lies in the file. A block that cannot be reached (past a block
// below 8 bytes or beyond the end of the file) gives no rows.
ui::TableModel BuildRelocationEntryTable(const pe::DirectoryInput& input, int selectionMark);

}  // namespace morvane::viewers
