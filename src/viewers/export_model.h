#pragma once
// What the export directory viewer (CExportTableDlg) shows: the fields of IMAGE_EXPORT_DIRECTORY
// in ten edit boxes and one list row per exported function.

#include <string>
#include <utility>
#include <vector>

#include "pe/loaded_image.h"
#include "ui/table_model.h"

namespace morvane::viewers {

// Edit boxes of dialog template 139, in the order the viewer fills them.
namespace export_box {
constexpr int kDirectoryOffset = 1014;  // file offset of the export directory
constexpr int kCharacteristics = 1016;
constexpr int kBase = 1023;      // the first ordinal
constexpr int kName = 1015;      // the Name RVA itself
constexpr int kNameText = 1018;  // the DLL name
constexpr int kNumberOfFunctions = 1022;
constexpr int kNumberOfNames = 1021;
constexpr int kAddressOfFunctions = 1020;
constexpr int kAddressOfNames = 1019;
constexpr int kAddressOfNameOrdinals = 1017;
}  // namespace export_box

// The function list, control 1024.
constexpr int kExportFunctionList = 1024;

struct ExportModel {
  // False when the image has no export directory (input.directory is 0); then the boxes stay empty
  // and the list gets neither columns nor rows.
  bool present = false;
  // The ten boxes as {control id, text}, in fill order 1014, 1016, 1023, 1015, 1018, 1022, 1021,
  // 1020, 1019, 1017. A field whose bytes lie beyond the end of the file leaves its box empty.
  std::vector<std::pair<int, std::string>> boxes;
  // Columns "Ordinal", "RVA", "Offset", "Function Name"; one row per non-zero entry of the export
  // address table, by rising index. The name is that of the first ordinal-table entry naming the
  // index, "-" when none does, empty when its name pointer or name RVA cannot be read or placed.
  ui::TableModel functions;
};

// Builds the viewer's content from its input. The export address table and the ordinal table are
// clamped to what the file holds; the name lookup is indexed, so the work is linear in the tables.
ExportModel BuildExportModel(const pe::DirectoryInput& input);

}  // namespace morvane::viewers
