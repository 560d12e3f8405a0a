// The crowded image's lists, with few sections and with many: the section table changes nothing in
// them. And every list of it takes its rows, and every copied name its bytes, from the budget.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "directories/debug_model.h"
#include "directories/directory_inputs.h"
#include "directories/iat_model.h"
#include "directories/import_model.h"
#include "directories/load_config_model.h"
#include "directories/relocation_model.h"
#include "directories/test_image.h"
#include "support/crowded_image.h"

namespace morvane::directories {
namespace {

using testing::Load;

pe::LoadedImage Crowded(std::uint32_t sections, std::uint32_t entries, std::uint32_t debugEntries) {
  return Load(test::BuildCrowdedImage({sections, entries, debugEntries}));
}

// Every list the import, relocation, IAT, load configuration and debug viewers show, lower lists
// included (each relocation block read at its offset, as a click does).
std::vector<table::TableModel> AllLists(const pe::LoadedImage& image) {
  std::vector<table::TableModel> lists;
  const ImportDllList dlls = BuildImportDllTable(ImportInput(image));
  lists.push_back(dlls.table);
  for (std::size_t row = 0; row < dlls.table.rows.size(); ++row)
    lists.push_back(BuildImportThunkTable(ImportInput(image), static_cast<int>(row)));
  lists.push_back(BuildIatTable(IatInput(image)));
  const RelocationBlockList blocks = BuildRelocationBlockList(RelocationInput(image));
  lists.push_back(blocks.table);
  for (const std::uint32_t offset : blocks.blockOffsets) {
    pe::DirectoryInput atBlock = RelocationInput(image);
    atBlock.directory = offset;
    lists.push_back(BuildRelocationEntryTable(atBlock, 0));
  }
  const LoadConfigModel loadConfig = BuildLoadConfigModel(LoadConfigInput(image));
  lists.push_back(loadConfig.fields);
  lists.push_back(loadConfig.handlers);
  lists.push_back(BuildDebugTable(DebugInput(image)));
  return lists;
}

TEST(CrowdedImageTest, ManySectionsGiveTheRowsOfFew) {
  const std::vector<table::TableModel> few = AllLists(Crowded(96, 300, 40));
  const std::vector<table::TableModel> many = AllLists(Crowded(65535, 300, 40));
  ASSERT_EQ(few.size(), 1 + 300 + 1 + 1 + 300 + 2 + 1u);
  ASSERT_EQ(many.size(), few.size());
  for (std::size_t k = 0; k < few.size(); ++k) {
    SCOPED_TRACE("list " + std::to_string(k));
    EXPECT_FALSE(few[k].rows.empty());
    EXPECT_TRUE(few[k].notes.empty());
    EXPECT_EQ(many[k], few[k]);
  }
  // The lists read through the last section: names, translated offsets and the CodeView path.
  EXPECT_EQ(few[0].rows[299][0], "m00299.dll");
  EXPECT_EQ(few[1].rows[0][4], "Crowded");
  EXPECT_EQ(few[301].rows[1][3], "m00000.dll");
  EXPECT_EQ(few.back().rows[39][13], "crowded.pdb");
}

// A budget of a row or two: each list ends where the budget's rows end, marked as cut. The import
// address table's named slots take rows too (so that descriptors sharing one array cost no more
// than the array): the first descriptor's two slots take both rows before the list takes any.
TEST(CrowdedImageTest, EveryListTakesItsRowsFromTheBudget) {
  const pe::LoadedImage image = Crowded(3, 4, 4);
  struct Case {
    const char* list;
    std::uint64_t rowsGiven;
    std::size_t rowsKept;
    std::function<table::TableModel(OutputBudget&)> build;
  };
  const Case cases[] = {
      {"import descriptors", 2, 2,
       [&](OutputBudget& b) { return BuildImportDllTable(ImportInput(image), b).table; }},
      {"import address table", 2, 0, [&](OutputBudget& b) { return BuildIatTable(IatInput(image), b); }},
      {"relocation blocks", 2, 2,
       [&](OutputBudget& b) { return BuildRelocationBlockList(RelocationInput(image), b).table; }},
      {"relocation entries", 1, 1,
       [&](OutputBudget& b) { return BuildRelocationEntryTable(RelocationInput(image), 0, b); }},
      {"SafeSEH handlers", 2, 2,
       [&](OutputBudget& b) { return BuildLoadConfigModel(LoadConfigInput(image), b).handlers; }},
      {"debug entries", 2, 2, [&](OutputBudget& b) { return BuildDebugTable(DebugInput(image), b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    OutputBudget whole(1000, 100000);
    const table::TableModel all = c.build(whole);
    ASSERT_GT(all.rows.size(), c.rowsKept);
    EXPECT_FALSE(all.rowsCut);
    OutputBudget few(c.rowsGiven, 100000);
    const table::TableModel cut = c.build(few);
    const auto kept = static_cast<std::ptrdiff_t>(c.rowsKept);
    EXPECT_EQ(cut.rows, std::vector(all.rows.begin(), all.rows.begin() + kept));
    EXPECT_TRUE(cut.rowsCut);
    EXPECT_TRUE(few.spent());
  }
}

// Both slots of a descriptor show its DLL name: the second slot's copy is spent again, and is left
// empty and marked when the budget has no room for it.
TEST(CrowdedImageTest, EveryIatSlotSpendsItsCopyOfTheDllName) {
  const pe::LoadedImage image = Crowded(3, 1, 1);
  const std::string dll = "m00000.dll", function = "Crowded";
  OutputBudget room(100, dll.size() + function.size() + dll.size());
  const table::TableModel whole = BuildIatTable(IatInput(image), room);
  ASSERT_EQ(whole.rows.size(), 3u);
  EXPECT_EQ(whole.rows[1][3], dll);
  EXPECT_TRUE(whole.cutCells.empty());
  EXPECT_FALSE(room.spent());

  OutputBudget short_(100, dll.size() + function.size() + dll.size() - 1);
  const table::TableModel cut = BuildIatTable(IatInput(image), short_);
  ASSERT_EQ(cut.rows.size(), 3u);
  EXPECT_EQ(cut.rows[0][3], dll);
  EXPECT_EQ(cut.rows[0][4], function);
  EXPECT_EQ(cut.rows[1][3], "");
  EXPECT_EQ(cut.rows[1][4], "Ordinal:0");
  EXPECT_EQ(cut.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}}));
  EXPECT_TRUE(short_.spent());
}

}  // namespace
}  // namespace morvane::directories
