#pragma once
// What the bound import viewer (a one-list window, template IDD_BOUND_IMPORT) shows: each
// IMAGE_BOUND_IMPORT_DESCRIPTOR, followed by its IMAGE_BOUND_FORWARDER_REFs, with the module names
// read from the directory's own offsets.

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

constexpr int kBoundImportList = res::IDC_BOUND_LIST;

// Columns "序号", "FOA", "TimeDateStamp", "OffsetModuleName", "ModuleName",
// "NumberOfModuleForwarderRefs", "转发自": a row per descriptor ("序号" its number) and after it a
// row per forwarder reference ("序号" empty, "转发自" the descriptor's module). The walk starts at
// the directory and ends at an all-zero descriptor, at the end of the directory's Size or of the
// file (with a note); a forwarder count running past them is cut there, with a note. Names lie at
// the directory's start plus OffsetModuleName and are cut as the import viewer cuts them. Every row
// is taken from the budget (the list ends there with rowsCut), and every reference's copy of its
// descriptor's module is spent from it again (empty and in cutCells when it has no room). No rows
// when the directory is not there or its Size is 0. Without a budget, the list has one of its own,
// proportional to the file.
table::TableModel BuildBoundImportTable(const pe::DirectoryInput& input, OutputBudget& budget);
table::TableModel BuildBoundImportTable(const pe::DirectoryInput& input);

}  // namespace morvane::directories
