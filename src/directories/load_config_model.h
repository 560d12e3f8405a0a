#pragma once
// What the load configuration viewer (CLoadConfigDlg) shows: every field of
// IMAGE_LOAD_CONFIG_DIRECTORY that its declared Size covers, at the image's width, with GuardFlags
// decoded; and the SafeSEH handler table.

#include <string>

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

constexpr int kLoadConfigFieldList = res::IDC_LOAD_CONFIG_FIELDS;
constexpr int kLoadConfigHandlerList = res::IDC_LOAD_CONFIG_HANDLERS;

struct LoadConfigModel {
  // Columns "成员", "偏移量", "大小", "值", "说明": the fields that lie whole within the directory's
  // first Size bytes (the Size field itself always), in the layout of the image's width up to the
  // newest the PE format documents; a field beyond the end of the file shows no value. "说明"
  // decodes GuardFlags (the IMAGE_GUARD_ names of its bits and the CF function-table stride).
  table::TableModel fields;
  // Columns "序号", "RVA", "FOA": the SafeSEH handler table of a PE32 image (SEHandlerTable less
  // ImageBase, SEHandlerCount entries of 4 bytes), bounded by the file and the budget.
  table::TableModel handlers;
};

LoadConfigModel BuildLoadConfigModel(const pe::DirectoryInput& input, OutputBudget& budget);
LoadConfigModel BuildLoadConfigModel(const pe::DirectoryInput& input);

// The names of GuardFlags' bits, joined by " | ", and "stride N" for its top four bits.
std::string GuardFlagsText(std::uint32_t flags);

}  // namespace morvane::directories
