/*
 * Checks how a PE load configuration turns into a table of its fields and a table of SafeSEH
 * handlers. LoadConfig builds an image in memory, patches the structure's bytes and loads it; each
 * test then passes the image through LoadConfigInput to BuildLoadConfigModel and compares rows,
 * byte ranges and notes. The expected file offsets follow from the two-section layout, so moving a
 * section in that plan changes them as well.
 */
#include "directories/load_config_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using test::Put32;
using testing::DataFoa;
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;

// The two-section image (ImageBase 0x400000) with a load configuration at RVA 0x2000 (file offset
// 0xA00) whose Size is `size`; `change` writes its fields.
pe::LoadedImage LoadConfig(std::uint32_t size, const std::function<void(Bytes&)>& change,
                           bool pe32Plus = false) {
  test::ImagePlan plan = pe32Plus ? test::Pe32PlusPlan(test::TwoSectionPlan()) : test::TwoSectionPlan();
  // The directory entry's size stays 0x40 whatever `size` is. A structure of 0x5C bytes still
  // yields fields past 0x40, so these tests pin the structure's own Size as the limit.
  plan.directories[10] = {0x2000, 0x40};
  Bytes b = test::BuildPe(plan);
  Put32(b, DataFoa(0x2000), size);
  // Runs after Size is written, so a callback that writes at 0x2000 would replace it.
  change(b);
  return Load(b);
}

// Finds the first row whose name column matches. The pointer leads into `table.rows`, so the table
// must outlive it; null means that no row has the name.
const Row* FindField(const table::TableModel& table, const std::string& name) {
  for (const Row& row : table.rows)
    if (row[0] == name) return &row;
  return nullptr;
}

TEST(LoadConfigModelTest, FieldsUpToTheSizeWithGuardFlagsDecodedAndTheSafeSehHandlers) {
  const auto image = LoadConfig(0x5C, [](Bytes& b) {
    Put32(b, DataFoa(0x203C), 0x00403000);  // SecurityCookie
    // A virtual address, unlike the handlers it leads to: 0x00402100 less ImageBase 0x400000 is
    // RVA 0x2100, where the two handler RVAs are written below.
    Put32(b, DataFoa(0x2040), 0x00402100);  // SEHandlerTable
    Put32(b, DataFoa(0x2044), 2);           // SEHandlerCount
    Put32(b, DataFoa(0x2058), 0x10010500);  // GuardFlags
    Put32(b, DataFoa(0x2100), 0x1010);
    Put32(b, DataFoa(0x2104), 0x1040);
  });
  const LoadConfigModel model = BuildLoadConfigModel(LoadConfigInput(image));
  EXPECT_EQ(model.fields.columns, (Row{"成员", "偏移量", "大小", "值", "说明"}));
  ASSERT_EQ(model.fields.rows.size(), 25u) << "Size 0x5C ends after GuardFlags";
  EXPECT_EQ(model.fields.rows.front(), (Row{"Size", "00000A00", "Dword", "0000005C", ""}));
  EXPECT_EQ(*FindField(model.fields, "SecurityCookie"),
            (Row{"SecurityCookie", "00000A3C", "Dword", "00403000", ""}));
  // The flags split as 0x100, 0x400 and 0x10000, each with its name; the top four bits are a
  // number, here 1, shown as the stride.
  EXPECT_EQ(*FindField(model.fields, "GuardFlags"),
            (Row{"GuardFlags", "00000A58", "Dword", "10010500",
                 "CF_INSTRUMENTED | CF_FUNCTION_TABLE_PRESENT | CF_LONGJUMP_TABLE_PRESENT | stride 1"}));
  EXPECT_EQ(model.handlers.rows,
            (std::vector<Row>{{"00000001", "00001010", "00000410"}, {"00000002", "00001040", "00000440"}}));
  EXPECT_TRUE(model.fields.notes.empty());
  // A field's row stands for its bytes; a handler's RVA is no structure of its own.
  EXPECT_EQ(model.fields.BytesOf(17), (table::ByteRange{0xA3C, 4}));
  EXPECT_TRUE(model.handlers.rowBytes.empty());
  EXPECT_TRUE(model.handlers.notes.empty());
}

TEST(LoadConfigModelTest, APe32PlusImageHasTheWideLayoutAndNoSafeSehTable) {
  // In the 64-bit layout SecurityCookie moves from 0x3C to 0x58 and takes 8 bytes, while
  // GuardFlags at 0x90 keeps 4. Size 0x94 therefore ends right after GuardFlags and gives 25 rows
  // again.
  const auto image = LoadConfig(
      0x94,
      [](Bytes& b) {
        test::Put64(b, DataFoa(0x2058), 0x00002B992DDFA232);  // SecurityCookie
        Put32(b, DataFoa(0x2090), 0x00000100);                // GuardFlags
      },
      true);
  const LoadConfigModel model = BuildLoadConfigModel(LoadConfigInput(image));
  ASSERT_EQ(model.fields.rows.size(), 25u);
  EXPECT_EQ(*FindField(model.fields, "SecurityCookie"),
            (Row{"SecurityCookie", "00000A58", "Qword", "00002B992DDFA232", ""}));
  EXPECT_EQ(model.fields.BytesOf(17), (table::ByteRange{0xA58, 8}));
  EXPECT_EQ((*FindField(model.fields, "GuardFlags"))[4], "CF_INSTRUMENTED");
  EXPECT_TRUE(model.handlers.rows.empty());
}

TEST(LoadConfigModelTest, OddSizesAndHostileHandlerTables) {
  struct Case {
    const char* what;
    std::uint32_t size;
    std::function<void(Bytes&)> change;
    // Expected row counts of the two tables.
    std::size_t fields, handlers;
    std::vector<std::string> fieldNotes, handlerNotes;
  };
  // SecurityCookie spans 0x3C to 0x40, so Size 0x3E leaves 17 whole fields and a note. Size 0x48
  // ends after SEHandlerCount, the 20th field. The table at 0x004021F8 starts at file offset
  // 0xBF8, and the 8 bytes up to the end at 0xC00 hold two 4-byte handlers.
  const Case cases[] = {
      {"Size 0 shows Size alone", 0, [](Bytes&) {}, 1, 0, {}, {}},
      {"a Size inside a field",
       0x3E,
       [](Bytes&) {},
       17,
       0,
       {"the load configuration's Size 0x0000003E ends inside its field SecurityCookie"},
       {}},
      {"a handler count beyond the file",
       0x48,
       [](Bytes& b) {
         Put32(b, DataFoa(0x2040), 0x004021F8);
         Put32(b, DataFoa(0x2044), 0xFFFFFFFF);
       },
       20,
       2,
       {},
       {"SEHandlerCount is 4294967295; the file holds 2 entries from 0x00000BF8"}},
      {"a handler table in no section",
       0x48,
       [](Bytes& b) {
         Put32(b, DataFoa(0x2040), 0x00409000);
         Put32(b, DataFoa(0x2044), 3);
       },
       20,
       0,
       {},
       {"SEHandlerTable 0x00409000 is outside every section"}},
  };
  for (const Case& c : cases) {
    // The image is a temporary that is gone after this statement, so the checks below read what
    // the model itself holds.
    const LoadConfigModel model = BuildLoadConfigModel(LoadConfigInput(LoadConfig(c.size, c.change)));
    EXPECT_EQ(model.fields.rows.size(), c.fields) << c.what;
    EXPECT_EQ(model.handlers.rows.size(), c.handlers) << c.what;
    EXPECT_EQ(model.fields.notes, c.fieldNotes) << c.what;
    EXPECT_EQ(model.handlers.notes, c.handlerNotes) << c.what;
  }
}

}  // namespace
}  // namespace morvane::directories
