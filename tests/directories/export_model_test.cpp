#include "directories/export_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/model_support.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using test::Put16;
using test::Put32;
using test::PutString;
using testing::DataFoa;
using testing::kUnplaceableRva;
using testing::Load;
using testing::TextFoa;
using Rows = std::vector<std::vector<std::string>>;

using ExportDirectory = test::ExportDirectoryPlan;

using Change = std::function<void(ExportDirectory&, std::vector<std::uint8_t>&)>;

// The export directory at RVA 0x1000 (file offset 0x400) of the two-section image, naming
// "demo.dll" and exporting four functions: index 0 named Alpha, index 1 an empty slot, index 2
// named Gamma and Beta (Gamma's ordinal-table entry comes first), index 3 at an RVA in no section
// and without a name. `change` edits the directory or the bytes before the directory is written.
std::vector<std::uint8_t> DemoExports(const Change& change = {}) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[0] = {0x1000, 0x100};
  auto b = test::BuildPe(plan);
  PutString(b, TextFoa(0x1100), "demo.dll");
  const std::uint32_t functions[] = {0x1010, 0, 0x2010, 0x5000};
  for (std::uint32_t i = 0; i < 4; ++i) Put32(b, TextFoa(0x1200) + 4 * i, functions[i]);
  const std::uint32_t names[] = {0x1400, 0x1410, 0x1420};
  const std::uint16_t ordinals[] = {2, 0, 2};
  for (std::uint32_t j = 0; j < 3; ++j) {
    Put32(b, TextFoa(0x1300) + 4 * j, names[j]);
    Put16(b, TextFoa(0x1380) + 2 * j, ordinals[j]);
  }
  PutString(b, TextFoa(0x1400), "Gamma");
  PutString(b, TextFoa(0x1410), "Alpha");
  PutString(b, TextFoa(0x1420), "Beta");

  ExportDirectory d{.characteristics = 0x11223344,
                    .timeDateStamp = 0x5F000000,  // never shown
                    .majorVersion = 1,
                    .minorVersion = 2,
                    .name = 0x1100,
                    .base = 1,
                    .numberOfFunctions = 4,
                    .numberOfNames = 3,
                    .addressOfFunctions = 0x1200,
                    .addressOfNames = 0x1300,
                    .addressOfNameOrdinals = 0x1380};
  if (change) change(d, b);
  test::PutExportDirectory(b, TextFoa(0x1000), d);
  return b;
}

ExportModel Build(const std::vector<std::uint8_t>& bytes) {
  const auto image = Load(bytes);
  return BuildExportModel(ExportInput(image));
}

std::string Box(const ExportModel& model, int id) {
  for (const auto& [boxId, text] : model.boxes)
    if (boxId == id) return text;
  ADD_FAILURE() << "no box " << id;
  return {};
}

TEST(ExportModelTest, ShowsTheDirectoryAndOneRowPerFunctionByRisingOrdinal) {
  const ExportModel model = Build(DemoExports());
  ASSERT_TRUE(model.present);
  const std::vector<std::pair<int, std::string>> boxes = {
      {1014, "00000400"},  // the directory's file offset, not its RVA
      {1016, "11223344"}, {1023, "00000001"}, {1015, "00001100"}, {1018, "demo.dll"}, {1022, "00000004"},
      {1021, "00000003"}, {1020, "00001200"}, {1019, "00001300"}, {1017, "00001380"},
  };
  EXPECT_EQ(model.boxes, boxes);
  EXPECT_EQ(model.functions.columns, (std::vector<std::string>{"Ordinal", "RVA", "Offset", "Function Name"}));
  const Rows rows = {
      {"0001", "00001010", "00000410", "Alpha"},
      // Index 1 is an empty slot: no row. Index 2 has two names; the first in the ordinal table wins.
      {"0003", "00002010", "00000A10", "Gamma"},
      {"0004", "00005000", "00000000", "-"},
  };
  EXPECT_EQ(model.functions.rows, rows);
}

TEST(ExportModelTest, NoExportDirectoryFillsNothing) {
  const auto image = Load(test::BuildPe(test::TwoSectionPlan()));
  const ExportModel model = BuildExportModel(ExportInput(image));
  EXPECT_FALSE(model.present);
  EXPECT_TRUE(model.boxes.empty());
  EXPECT_TRUE(model.functions.columns.empty());
  EXPECT_TRUE(model.functions.rows.empty());
}

TEST(ExportModelTest, CountsAndOrdinalTexts) {
  struct Case {
    const char* what;
    Change change;
    Rows rows;
  };
  // A table of `count` entries at RVA 0x2000 that are 0 but for the last one. A long table grows
  // the file past .data's raw data: the entries are read on in the file from the first one.
  auto onlyLast = [](std::uint32_t base, std::uint32_t count) -> Change {
    return [=](ExportDirectory& d, std::vector<std::uint8_t>& b) {
      d.base = base;
      d.numberOfFunctions = count;
      d.numberOfNames = 0;
      d.addressOfFunctions = 0x2000;
      for (std::uint32_t i = 0; i + 1 < count; ++i) Put32(b, DataFoa(0x2000) + 4 * i, 0);
      Put32(b, DataFoa(0x2000) + 4 * (count - 1), 0x1010);
    };
  };
  const Case cases[] = {
      {"no functions", [](ExportDirectory& d, auto&) { d.numberOfFunctions = 0; }, {}},
      {"no names",
       [](ExportDirectory& d, auto&) { d.numberOfNames = 0; },
       {{"0001", "00001010", "00000410", "-"},
        {"0003", "00002010", "00000A10", "-"},
        {"0004", "00005000", "00000000", "-"}}},
      {"base 0x10, index 0x1F0", onlyLast(0x10, 0x1F1), {{"0200", "00001010", "00000410", "-"}}},
      {"ordinal above 0xFFFF keeps all its digits",
       onlyLast(0xFFF0, 0x11),
       {{"10000", "00001010", "00000410", "-"}}},
      {"Base + index wraps in 32 bits", onlyLast(0xFFFFFFFF, 2), {{"0000", "00001010", "00000410", "-"}}},
  };
  for (const auto& c : cases) {
    const ExportModel model = Build(DemoExports(c.change));
    EXPECT_EQ(model.functions.columns.size(), 4u) << c.what;
    EXPECT_EQ(model.functions.rows, c.rows) << c.what;
    EXPECT_EQ(model.boxes.size(), 10u) << c.what;
    EXPECT_TRUE(model.notes.empty()) << c.what;
  }
}

TEST(ExportModelTest, HostileTablesAndTextsStayInsideTheFile) {
  struct Case {
    const char* what;
    Change change;
    Rows rows;
    std::string dllName = "demo.dll";
    std::vector<std::string> notes = {};
  };
  // .data's raw data is the end of the file: RVA 0x21FC is its last four bytes.
  const Case cases[] = {
      {"function table running past the end is cut there",
       [](ExportDirectory& d, auto& b) {
         d.numberOfFunctions = 0x7FFFFFFF;
         d.addressOfFunctions = 0x21F8;
         Put32(b, DataFoa(0x21F8), 0x1010);
         Put32(b, DataFoa(0x21FC), 0x1020);
       },
       {{"0001", "00001010", "00000410", "Alpha"}, {"0002", "00001020", "00000420", "-"}},
       "demo.dll",
       {"the export address table at 0x00000BF8 runs past the end of the file after 2 of 2147483647 entries; "
        "the list ends there"}},
      {"count 0x80000000 still walks, clamped to the file",
       [](ExportDirectory& d, auto& b) {
         d.numberOfFunctions = 0x80000000;
         d.addressOfFunctions = 0x21FC;
         Put32(b, DataFoa(0x21FC), 0x1010);
       },
       {{"0001", "00001010", "00000410", "Alpha"}},
       "demo.dll",
       {"the export address table at 0x00000BFC runs past the end of the file after 1 of 2147483648 entries; "
        "the list ends there"}},
      {"count 0xFFFFFFFF starts the signed index below 0: no rows",
       [](ExportDirectory& d, auto&) { d.numberOfFunctions = 0xFFFFFFFF; },
       {},
       "demo.dll",
       {"NumberOfFunctions 0xFFFFFFFF is above 0x80000000; no functions are listed"}},
      {"function table in no section",
       [](ExportDirectory& d, auto&) { d.addressOfFunctions = kUnplaceableRva; },
       {},
       "demo.dll",
       {"AddressOfFunctions 0x00009000 is outside every section; no functions are listed"}},
      {"ordinal table in no section: no function has a name",
       [](ExportDirectory& d, auto&) { d.addressOfNameOrdinals = kUnplaceableRva; },
       {{"0001", "00001010", "00000410", "-"},
        {"0003", "00002010", "00000A10", "-"},
        {"0004", "00005000", "00000000", "-"}},
       "demo.dll",
       {"AddressOfNameOrdinals 0x00009000 is outside every section; no function is named"}},
      {"name pointer table in no section: named functions show an empty name",
       [](ExportDirectory& d, auto&) { d.addressOfNames = kUnplaceableRva; },
       {{"0001", "00001010", "00000410", ""},
        {"0003", "00002010", "00000A10", ""},
        {"0004", "00005000", "00000000", "-"}},
       "demo.dll",
       {"AddressOfNames 0x00009000 is outside every section; named functions show an empty name"}},
      {"huge NumberOfNames with the ordinal table at the end of the file",
       [](ExportDirectory& d, auto& b) {
         d.numberOfNames = 0xFFFFFFFF;
         d.addressOfNameOrdinals = 0x21FC;
         Put16(b, DataFoa(0x21FC), 3);  // j 0 names index 3, j 1 names index 0, then the file ends
         Put16(b, DataFoa(0x21FE), 0);
       },
       {{"0001", "00001010", "00000410", "Alpha"},
        {"0003", "00002010", "00000A10", "-"},
        {"0004", "00005000", "00000000", "Gamma"}},
       "demo.dll",
       {"the name ordinal table at 0x00000BFC runs past the end of the file after 2 of 4294967295 entries; "
        "the "
        "names after them are not read"}},
      {"name pointer entry beyond the end of the file",
       [](ExportDirectory& d, auto& b) {
         d.addressOfNames = 0x21FC;  // holds j 0 only; Alpha is j 1
         Put32(b, DataFoa(0x21FC), 0x1400);
       },
       {{"0001", "00001010", "00000410", ""},
        {"0003", "00002010", "00000A10", "Gamma"},
        {"0004", "00005000", "00000000", "-"}}},
      {"function name in no section, and one that runs to the end of the file",
       [](ExportDirectory&, auto& b) {
         Put32(b, TextFoa(0x1300), kUnplaceableRva);
         Put32(b, TextFoa(0x1304), 0x21FD);
         b[DataFoa(0x21FD)] = 'x';
         b[DataFoa(0x21FE)] = 'y';
         b[DataFoa(0x21FF)] = 'z';
       },
       {{"0001", "00001010", "00000410", "xyz"},
        {"0003", "00002010", "00000A10", ""},
        {"0004", "00005000", "00000000", "-"}}},
      {"DLL name in no section leaves its box empty",
       [](ExportDirectory& d, auto&) { d.name = kUnplaceableRva; },
       {{"0001", "00001010", "00000410", "Alpha"},
        {"0003", "00002010", "00000A10", "Gamma"},
        {"0004", "00005000", "00000000", "-"}},
       ""},
      {"GBK texts are shown decoded",
       [](ExportDirectory&, auto& b) {
         PutString(b, TextFoa(0x1100), "\xD6\xD0\xCE\xC4.dll");
         PutString(b, TextFoa(0x1410), "\xB5\xBC\xB3\xF6");
       },
       {{"0001", "00001010", "00000410", "导出"},
        {"0003", "00002010", "00000A10", "Gamma"},
        {"0004", "00005000", "00000000", "-"}},
       "中文.dll"},
  };
  for (const auto& c : cases) {
    const ExportModel model = Build(DemoExports(c.change));
    ASSERT_TRUE(model.present) << c.what;
    EXPECT_EQ(model.functions.rows, c.rows) << c.what;
    EXPECT_EQ(Box(model, export_box::kNameText), c.dllName) << c.what;
    EXPECT_EQ(model.notes, c.notes) << c.what;
  }
}

TEST(ExportModelTest, DirectoryCutByTheEndOfTheFileLeavesTheMissingFieldsEmpty) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[0] = {0x21E8, 0x28};  // the last 24 bytes of the file: up to NumberOfFunctions
  auto b = test::BuildPe(plan);
  Put32(b, DataFoa(0x21E8) + 12, 0x2100);  // Name
  PutString(b, DataFoa(0x2100), "cut.dll");
  Put32(b, DataFoa(0x21E8) + 16, 1);       // Base
  Put32(b, DataFoa(0x21E8) + 20, 0xFFFF);  // NumberOfFunctions, with no table to read
  const ExportModel model = Build(b);
  const std::vector<std::pair<int, std::string>> boxes = {
      {1014, "00000BE8"}, {1016, "00000000"}, {1023, "00000001"}, {1015, "00002100"}, {1018, "cut.dll"},
      {1022, "0000FFFF"}, {1021, ""},         {1020, ""},         {1019, ""},         {1017, ""},
  };
  EXPECT_EQ(model.boxes, boxes);
  EXPECT_TRUE(model.functions.rows.empty());
  EXPECT_EQ(model.notes,
            std::vector<std::string>{"the export directory at 0x00000BE8 runs past the end of the "
                                     "file; the boxes of the fields beyond it are empty"});
}

// Every index up to 0xFFFF can be named and the first name in the ordinal table wins, also with
// 65,536 functions and twice as many names; index 0x10000 is beyond any 16-bit ordinal.
TEST(ExportModelTest, LargeTablesKeepTheFirstNameRule) {
  constexpr std::uint32_t kFunctions = 0x10001;
  constexpr std::uint32_t kNames = 2 * 0x10000;
  constexpr std::uint32_t kFunctionsAt = 0x1100, kNamesAt = kFunctionsAt + 4 * kFunctions,
                          kOrdinalsAt = kNamesAt + 4 * kNames, kTextsAt = kOrdinalsAt + 2 * kNames;
  constexpr std::uint32_t kTextSize = 8;  // "n" and six digits, and the zero byte
  test::ImagePlan plan;
  const std::uint32_t rawSize = kTextsAt + kNames * kTextSize - 0x1000;
  plan.sections = {{".rdata", 0x1000, rawSize, 0x400, rawSize}};
  plan.directories[0] = {0x1000, 0x28};
  auto b = test::BuildPe(plan);
  auto foa = [](std::uint32_t rva) { return rva - 0x1000 + 0x400; };
  test::PutExportDirectory(b, foa(0x1000),
                           {.base = 1,
                            .numberOfFunctions = kFunctions,
                            .numberOfNames = kNames,
                            .addressOfFunctions = kFunctionsAt,
                            .addressOfNames = kNamesAt,
                            .addressOfNameOrdinals = kOrdinalsAt});
  for (std::uint32_t i = 0; i < kFunctions; ++i) Put32(b, foa(kFunctionsAt) + 4 * i, 0x1000 + i);
  for (std::uint32_t j = 0; j < kNames; ++j) {
    // The two halves name every index in opposite orders: j and kNames - 1 - j name the same index.
    const auto index = static_cast<std::uint16_t>(j < 0x10000 ? 0xFFFF - j : j - 0x10000);
    Put16(b, foa(kOrdinalsAt) + 2 * j, index);
    Put32(b, foa(kNamesAt) + 4 * j, kTextsAt + kTextSize * j);
    char text[kTextSize];
    std::snprintf(text, sizeof(text), "n%06u", j);
    PutString(b, foa(kTextsAt + kTextSize * j), text);
  }
  const ExportModel model = Build(b);
  ASSERT_EQ(model.functions.rows.size(), kFunctions);
  EXPECT_EQ(model.functions.rows[0], (std::vector<std::string>{"0001", "00001000", "00000400", "n065535"}));
  EXPECT_EQ(model.functions.rows[0xFFFF],
            (std::vector<std::string>{"10000", "00010FFF", "000103FF", "n000000"}));
  EXPECT_EQ(model.functions.rows[0x1234][3], "n060875");  // 0xFFFF - 0x1234
  EXPECT_EQ(model.functions.rows[0x10000], (std::vector<std::string>{"10001", "00011000", "00010400", "-"}));
}

}  // namespace
}  // namespace morvane::directories

namespace morvane::directories {
namespace {

// Function names that all point at one run of non-zero bytes made each row copy the whole run,
// so the work grew with the square of the file; names and the DLL name are now cut at
// kLongestFileText bytes.
TEST(ExportModelTest, NamesThatRunOnWithoutAZeroByteAreCutAtTheLongestText) {
  const ExportModel model = Build(DemoExports([](ExportDirectory& d, std::vector<std::uint8_t>& b) {
    d.name = 0x2000;
    for (std::uint32_t j = 0; j < 3; ++j) Put32(b, TextFoa(0x1300) + 4 * j, 0x2000);
    for (std::uint32_t at = DataFoa(0x2000); at < DataFoa(0x2200); ++at) b[at] = 'N';
    b.resize(b.size() + kLongestFileText, 'N');  // the run goes on past .data to the end of the file
  }));
  const std::string cut(kLongestFileText, 'N');
  EXPECT_EQ(Box(model, export_box::kNameText), cut);
  ASSERT_EQ(model.functions.rows.size(), 3u);
  EXPECT_EQ(model.functions.rows[0][3], cut);
  EXPECT_EQ(model.functions.rows[1][3], cut);
  EXPECT_EQ(model.functions.rows[2][3], "-");
}

}  // namespace
}  // namespace morvane::directories

namespace morvane::directories {
namespace {

// Decorated C++ names run to hundreds of characters: a 300-byte name is shown whole, and a name
// that goes beyond the budget given is cut and marked.
TEST(ExportModelTest, LongNamesAreWholeAndTheBudgetCutsAndMarksTheRest) {
  const std::string longName(300, 'L');
  const auto bytes = DemoExports([&](ExportDirectory&, std::vector<std::uint8_t>& b) {
    Put32(b, TextFoa(0x1300), 0x2020);  // the first name pointer: Gamma's place, index 2
    PutString(b, DataFoa(0x2020), longName);
  });
  const ExportModel model = Build(bytes);
  ASSERT_EQ(model.functions.rows.size(), 3u);
  EXPECT_EQ(model.functions.rows[1][3], longName);
  EXPECT_TRUE(model.functions.cutCells.empty());
  EXPECT_TRUE(model.cutBoxes.empty());

  // Room for the three rows, the DLL name ("demo.dll", 8 bytes), "Alpha" and 100 bytes of the long
  // name.
  const auto image = Load(bytes);
  OutputBudget budget(3, 8 + 5 + 100);
  const ExportModel cut = BuildExportModel(ExportInput(image), budget);
  ASSERT_EQ(cut.functions.rows.size(), 3u);
  EXPECT_EQ(cut.functions.rows[0][3], "Alpha");
  EXPECT_EQ(cut.functions.rows[1][3], std::string(100, 'L'));
  EXPECT_EQ(cut.functions.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}}));
  EXPECT_TRUE(budget.spent());
}

}  // namespace
}  // namespace morvane::directories
