#pragma once
// What the debug directory viewer (a one-list window, template IDD_DEBUG) shows: one row per
// IMAGE_DEBUG_DIRECTORY entry, and for a CodeView entry where its PDB is: the signature (RSDS or
// NB10), the GUID or time stamp, the age and the PDB path.

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// The list, control 1035.
constexpr int kDebugList = res::IDC_DEBUG_LIST;

// Columns "序号", "FOA", "Characteristics", "TimeDateStamp", "Version", "Type", "类型",
// "SizeOfData", "AddressOfRawData", "PointerToRawData", "CodeView", "GUID", "Age", "PdbPath": one
// row per 28-byte entry of the directory's Size (input.directorySize) that lies whole in the file.
// "类型" names the type (CODEVIEW, POGO, REPRO...; empty for a type without a name). The last four
// columns are filled for a CodeView entry of non-zero SizeOfData whose record (at PointerToRawData,
// or when that is 0 at AddressOfRawData placed through the section table) is an RSDS or NB10 record
// whose header lies in the file and in SizeOfData: "RSDS" with the GUID ({8-4-4-4-12} hex digits)
// and the UTF-8 path, or "NB10" with its time stamp in the GUID column and the ANSI path; the path
// is cut at SizeOfData, at kLongestFileText bytes and by the budget. Entries cut by the end of the
// file, and a CodeView entry whose record is not such a record, get a note. No rows when the
// directory is not there or its Size is 0. Every row is taken from the budget: when it has none
// left the list ends there with rowsCut. Without a budget, the list has one of its own,
// proportional to the file.
table::TableModel BuildDebugTable(const pe::DirectoryInput& input);
table::TableModel BuildDebugTable(const pe::DirectoryInput& input, OutputBudget& budget);

// The name of a debug type as the PE format names it without its IMAGE_DEBUG_TYPE_ prefix; empty
// for a number without a name.
const char* DebugTypeName(std::uint32_t type);

}  // namespace morvane::directories
