#pragma once
// What the export directory viewer (CExportTableDlg) shows: the fields of IMAGE_EXPORT_DIRECTORY
// in ten edit boxes and one list row per exported function.

#include <string>
#include <utility>
#include <vector>

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// Edit boxes of dialog template 139, in the order the viewer fills them.
namespace export_box {
constexpr int kDirectoryOffset = res::IDC_EXPORT_OFFSET;  // file offset of the export directory
constexpr int kCharacteristics = res::IDC_EXPORT_CHARACTERISTICS;
constexpr int kBase = res::IDC_EXPORT_BASE;           // the first ordinal
constexpr int kName = res::IDC_EXPORT_NAME;           // the Name RVA itself
constexpr int kNameText = res::IDC_EXPORT_NAME_TEXT;  // the DLL name
constexpr int kNumberOfFunctions = res::IDC_EXPORT_NUMBER_OF_FUNCTIONS;
constexpr int kNumberOfNames = res::IDC_EXPORT_NUMBER_OF_NAMES;
constexpr int kAddressOfFunctions = res::IDC_EXPORT_FUNCTIONS_ADDRESS;
constexpr int kAddressOfNames = res::IDC_EXPORT_NAMES;
constexpr int kAddressOfNameOrdinals = res::IDC_EXPORT_NAME_ORDINALS;
}  // namespace export_box

// The function list, control 1024.
constexpr int kExportFunctionList = res::IDC_EXPORT_FUNCTIONS;

struct ExportModel {
  // False when the image has no export directory (input.directory is none); then the boxes stay empty
  // and the list gets neither columns nor rows.
  bool present = false;
  // The ten boxes as {control id, text}, in fill order 1014, 1016, 1023, 1015, 1018, 1022, 1021,
  // 1020, 1019, 1017. A field whose bytes lie beyond the end of the file leaves its box empty.
  std::vector<std::pair<int, std::string>> boxes;
  // Columns "Ordinal", "RVA", "Offset", "Function Name"; one row per non-zero entry of the export
  // address table, by rising index. The name is that of the first ordinal-table entry naming the
  // index, "-" when none does, empty when its name pointer or name RVA cannot be read or placed.
  table::TableModel functions;
  // Boxes whose text from the file was cut short (the DLL name, box 1018).
  std::vector<int> cutBoxes;
  // Why the boxes or the list hold less than the directory declares: a directory that runs past
  // the end of the file, tables that cannot be placed or that the file cuts short.
  std::vector<std::string> notes;
};

// Builds the viewer's content from its input. The export address table and the ordinal table are
// clamped to what the file holds; the name lookup is indexed, so the work is linear in the tables.
// Names longer than kLongestFileText bytes are cut there and listed in cutCells / cutBoxes. Every
// function's row is taken from the budget: when it has none left the list ends with rowsCut.
// Without a budget, the model has one of its own, proportional to the file.
ExportModel BuildExportModel(const pe::DirectoryInput& input);
ExportModel BuildExportModel(const pe::DirectoryInput& input, OutputBudget& budget);

}  // namespace morvane::directories
