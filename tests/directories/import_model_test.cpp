#include "directories/import_model.h"

#include <gtest/gtest.h>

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
using Bytes = std::vector<std::uint8_t>;

const std::vector<std::string> kDllColumns = {
    "DllName", " OriginalFirstThunk", "TimeDateStamp", "ForwarderChain", "名称", "FirstThunk"};
const std::vector<std::string> kThunkColumns = {"ThunkRva", " ThunkOffset", "ThunkValue", "Hint", "ApiName"};

void PutDescriptor(Bytes& b, std::size_t at, std::uint32_t originalFirstThunk, std::uint32_t timeDateStamp,
                   std::uint32_t forwarderChain, std::uint32_t name, std::uint32_t firstThunk) {
  Put32(b, at + 0, originalFirstThunk);
  Put32(b, at + 4, timeDateStamp);
  Put32(b, at + 8, forwarderChain);
  Put32(b, at + 12, name);
  Put32(b, at + 16, firstThunk);
}

// Descriptor k of the demo image lies at file offset 0x400 + 20·k.
std::size_t DescriptorAt(std::size_t k) {
  return TextFoa(0x1000) + 20 * k;
}

// An import directory at RVA 0x1000 of the two-section image with one descriptor, whose lookup
// and address tables both start at RVA 0x1100 and whose name is at RVA 0x1200: the test fills them.
Bytes OneDescriptorImports() {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[1] = {0x1000, 0x28};
  Bytes b = test::BuildPe(plan);
  PutDescriptor(b, DescriptorAt(0), 0x1100, 0, 0, 0x1200, 0x1100);
  return b;
}

// The import directory at RVA 0x1000 of the two-section image: KERNEL32.dll with a lookup table
// (one name, two ordinals) and an address table that differs from it, user32.dll with an address
// table only, then a descriptor with both thunk fields 0 whose Name is set.
Bytes DemoImports(const std::function<void(Bytes&)>& change = {}) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[1] = {0x1000, 0x3C};
  Bytes b = test::BuildPe(plan);
  PutDescriptor(b, DescriptorAt(0), 0x1100, 0, 0xFFFFFFFF, 0x1300, 0x2080);
  PutDescriptor(b, DescriptorAt(1), 0, 0x12345678, 0, 0x1310, 0x20C0);
  PutDescriptor(b, DescriptorAt(2), 0, 0, 0, 0x1320, 0);
  PutString(b, TextFoa(0x1300), "KERNEL32.dll");
  PutString(b, TextFoa(0x1310), "user32.dll");
  PutString(b, TextFoa(0x1320), "never.dll");
  Put32(b, TextFoa(0x1100), 0x1200);
  Put32(b, TextFoa(0x1104), 0x80000010);
  Put32(b, TextFoa(0x1108), 0x80000001);
  Put32(b, TextFoa(0x110C), 0);
  Put16(b, TextFoa(0x1200), 0x248);
  PutString(b, TextFoa(0x1202), "GetProcAddress");
  Put16(b, TextFoa(0x1220), 0x1A);
  PutString(b, TextFoa(0x1222), "MessageBoxA");
  Put32(b, DataFoa(0x2080), 0x80000099);  // bound address table of KERNEL32.dll: not shown
  Put32(b, DataFoa(0x20C0), 0x1220);
  if (change) change(b);
  return b;
}

TEST(ImportModelTest, ListsDescriptorsAndTheThunksOfTheOneClicked) {
  const auto image = Load(DemoImports());
  const ImportDllList list = BuildImportDllTable(ImportInput(image));
  EXPECT_EQ(list.table.columns, kDllColumns);
  const Rows dlls = {
      {"KERNEL32.dll", "00001100", "00000000", "FFFFFFFF", "00001300", "00002080"},
      {"user32.dll", "00000000", "12345678", "00000000", "00001310", "000020C0"},
  };
  EXPECT_EQ(list.table.rows, dlls);
  EXPECT_TRUE(list.endedAtTerminator);

  const table::TableModel kernel32 = BuildImportThunkTable(ImportInput(image), 0);
  EXPECT_EQ(kernel32.columns, kThunkColumns);
  const Rows lookup = {
      {"00001100", "00000500", "00001200", "0248", "GetProcAddress"},
      {"00001104", "00000504", "80000010", "----", "Ordinal:10"},
      {"00001108", "00000508", "80000001", "----", "Ordinal:1"},
  };
  EXPECT_EQ(kernel32.rows, lookup);
  // Each thunk row stands for its entry's bytes; a descriptor's row for none of its own.
  EXPECT_EQ(kernel32.BytesOf(0), (table::ByteRange{0x500, 4}));
  EXPECT_EQ(kernel32.BytesOf(2), (table::ByteRange{0x508, 4}));
  EXPECT_EQ(kernel32.rowBytes.size(), lookup.size());
  EXPECT_TRUE(list.table.rowBytes.empty());

  // OriginalFirstThunk 0: the address table is walked instead.
  const Rows address = {{"000020C0", "00000AC0", "00001220", "001A", "MessageBoxA"}};
  EXPECT_EQ(BuildImportThunkTable(ImportInput(image), 1).rows, address);
}

TEST(ImportModelTest, APe32PlusImageHasThunksOfEightBytesWithTheOrdinalFlagInBit63) {
  test::ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  plan.directories[1] = {0x1000, 0x28};
  Bytes b = test::BuildPe(plan);
  PutDescriptor(b, DescriptorAt(0), 0x1100, 0, 0, 0x1300, 0x2080);
  PutString(b, TextFoa(0x1300), "KERNEL32.dll");
  test::Put64(b, TextFoa(0x1100), 0x1200);
  test::Put64(b, TextFoa(0x1108), 0x8000000000000010);
  test::Put64(b, TextFoa(0x1110), 0x80001200);          // bit 31 alone is no ordinal: a name RVA, unplaceable
  test::Put64(b, TextFoa(0x1118), 0x0000000100000000);  // its low half is 0, yet the entry is not
  test::Put64(b, TextFoa(0x1120), 0);
  Put16(b, TextFoa(0x1200), 0x248);
  PutString(b, TextFoa(0x1202), "GetProcAddress");
  const auto image = Load(b);

  EXPECT_EQ(BuildImportDllTable(ImportInput(image)).table.rows,
            (Rows{{"KERNEL32.dll", "00001100", "00000000", "00000000", "00001300", "00002080"}}));
  const Rows thunks = {
      {"00001100", "00000500", "0000000000001200", "0248", "GetProcAddress"},
      {"00001108", "00000508", "8000000000000010", "----", "Ordinal:10"},
      {"00001110", "00000510", "0000000080001200", "----", ""},
      {"00001118", "00000518", "0000000100000000", "----", ""},
  };
  const table::TableModel table = BuildImportThunkTable(ImportInput(image), 0);
  EXPECT_EQ(table.rows, thunks);
  EXPECT_EQ(table.BytesOf(1), (table::ByteRange{0x508, 8}));
  EXPECT_TRUE(table.notes.empty());
}

TEST(ImportModelTest, WhereTheDescriptorWalkEnds) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    std::size_t rows;
    bool endedAtTerminator;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"both thunk fields 0 end the list although Name is set", {}, 2, true, {}},
      {"Name 0 ends the list and gets no row",
       [](Bytes& b) { Put32(b, DescriptorAt(1) + 12, 0); },
       1,
       false,
       {"import descriptor 2: Name 0x00000000 is outside every section; the list ends here"}},
      {"Name in no section ends the list",
       [](Bytes& b) { Put32(b, DescriptorAt(1) + 12, kUnplaceableRva); },
       1,
       false,
       {"import descriptor 2: Name 0x00009000 is outside every section; the list ends here"}},
      {"DLL name running to the end of the file is cut there",
       [](Bytes& b) {
         Put32(b, DescriptorAt(0) + 12, 0x21FE);
         b[DataFoa(0x21FE)] = 'a';
         b[DataFoa(0x21FF)] = 'b';
       },
       2,
       true,
       {}},
  };
  for (const auto& c : cases) {
    const auto image = Load(DemoImports(c.change));
    const ImportDllList list = BuildImportDllTable(ImportInput(image));
    EXPECT_EQ(list.table.rows.size(), c.rows) << c.what;
    EXPECT_EQ(list.endedAtTerminator, c.endedAtTerminator) << c.what;
    EXPECT_EQ(list.table.notes, c.notes) << c.what;
  }
  const auto image = Load(DemoImports(cases[3].change));
  EXPECT_EQ(BuildImportDllTable(ImportInput(image)).table.rows[0][0], "ab");
}

TEST(ImportModelTest, DescriptorArrayWithoutTerminatorEndsAtTheEndOfTheFile) {
  // The last 50 bytes of the file: two whole descriptors, then ten bytes of a third.
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[1] = {0x21CE, 0x3C};
  Bytes b = test::BuildPe(plan);
  PutString(b, DataFoa(0x2000), "x.dll");
  PutDescriptor(b, DataFoa(0x21CE), 0x2010, 0, 0, 0x2000, 0x2010);
  PutDescriptor(b, DataFoa(0x21E2), 0x2010, 0, 0, 0x2000, 0x2010);
  Put32(b, DataFoa(0x21F6), 0x2010);
  Put32(b, DataFoa(0x21FA), 0);
  ASSERT_EQ(b.size(), 0xC00u);
  const auto image = Load(b);
  const ImportDllList list = BuildImportDllTable(ImportInput(image));
  EXPECT_EQ(list.table.rows.size(), 2u);
  EXPECT_FALSE(list.endedAtTerminator);
  EXPECT_EQ(list.table.notes,
            std::vector<std::string>{"import descriptor 3 at 0x00000BF6 runs past the end of "
                                     "the file; the list ends here"});
  EXPECT_TRUE(BuildImportThunkTable(ImportInput(image), 2).rows.empty()) << "the cut descriptor is not read";
}

// A crafted section whose raw data start at file offset 0 places its first RVA there. Translation
// used to answer 0 for it as for an RVA in no section, so this array showed no entries and a note
// that its RVA lay outside every section.
TEST(ImportModelTest, AThunkArrayAtFileOffsetZeroIsWalked) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.sections.push_back({".z", 0x3000, 0x100, 0, 0x100});  // the headers' bytes, again at RVA 0x3000
  plan.directories[1] = {0x1000, 0x28};
  Bytes b = test::BuildPe(plan);
  PutDescriptor(b, DescriptorAt(0), 0x3000, 0, 0, 0x1200, 0x3000);
  PutString(b, TextFoa(0x1200), "z.dll");
  Put16(b, 2, 0);  // e_cblp: the first entry is "MZ" alone, an RVA in no section
  Put32(b, 4, 0);  // e_cp, e_crlc: the zero entry
  const auto image = Load(b);
  ASSERT_EQ(BuildImportDllTable(ImportInput(image)).table.rows.size(), 1u);
  const table::TableModel thunks = BuildImportThunkTable(ImportInput(image), 0);
  EXPECT_EQ(thunks.rows, (Rows{{"00003000", "00000000", "00005A4D", "----", ""}}));
  EXPECT_TRUE(thunks.notes.empty());
}

TEST(ImportModelTest, NoImportDirectoryGivesTheColumnsAndNoRows) {
  for (const std::uint32_t rva : {0u, kUnplaceableRva}) {
    test::ImagePlan plan = test::TwoSectionPlan();
    plan.directories[1] = {rva, 0x28};
    const auto image = Load(test::BuildPe(plan));
    const ImportDllList list = BuildImportDllTable(ImportInput(image));
    EXPECT_EQ(list.table.columns, kDllColumns);
    EXPECT_TRUE(list.table.rows.empty());
    EXPECT_FALSE(list.endedAtTerminator);
    EXPECT_TRUE(list.table.notes.empty()) << "no walk, so nothing stopped it";
    const table::TableModel thunks = BuildImportThunkTable(ImportInput(image), 0);
    EXPECT_EQ(thunks.columns, kThunkColumns);
    EXPECT_TRUE(thunks.rows.empty());
    EXPECT_TRUE(thunks.notes.empty());
  }
}

TEST(ImportModelTest, ThunkWalkOnOddAndHostileInput) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    int mark;
    Rows rows;
    std::vector<std::string> notes = {};
  };
  // Points KERNEL32.dll's lookup table at `rva`.
  auto lookupAt = [](std::uint32_t rva) { return [=](Bytes& b) { Put32(b, DescriptorAt(0), rva); }; };
  const Case cases[] = {
      {"no row holds the selection mark", {}, -1, {}},
      {"the terminating descriptor has no thunk array", {}, 2, {}},
      {"a mark far beyond the descriptors reads nothing", {}, 1000000, {}},
      {"lookup table in no section",
       lookupAt(kUnplaceableRva),
       0,
       {},
       {"thunk list of row 1: RVA 0x00009000 is outside every section; no entries"}},
      {"name entry in no section",
       [](Bytes& b) { Put32(b, TextFoa(0x1104), kUnplaceableRva); },
       0,
       {{"00001100", "00000500", "00001200", "0248", "GetProcAddress"},
        {"00001104", "00000504", "00009000", "----", ""},
        {"00001108", "00000508", "80000001", "----", "Ordinal:1"}}},
      {"Hint beyond the end of the file, and a name cut by it",
       [](Bytes& b) {
         Put32(b, TextFoa(0x1100), 0x21FF);
         Put32(b, TextFoa(0x1104), 0x21FC);
         Put16(b, DataFoa(0x21FC), 0x0102);
         b[DataFoa(0x21FE)] = 'a';
         b[DataFoa(0x21FF)] = 'b';
       },
       0,
       {{"00001100", "00000500", "000021FF", "----", ""},
        {"00001104", "00000504", "000021FC", "0102", "ab"},
        {"00001108", "00000508", "80000001", "----", "Ordinal:1"}}},
      {"array without a zero entry ends at the end of the file",
       [](Bytes& b) {
         Put32(b, DescriptorAt(0), 0x21F8);
         Put32(b, DataFoa(0x21F8), 0x80000001);
         Put32(b, DataFoa(0x21FC), 0x8000FFFF);
       },
       0,
       {{"000021F8", "00000BF8", "80000001", "----", "Ordinal:1"},
        {"000021FC", "00000BFC", "8000FFFF", "----", "Ordinal:FFFF"}},
       {"thunk list of row 1 runs past the end of the file at 0x00000C00 (RVA 0x00002200) before its zero "
        "entry; the list ends there"}},
      {"offsets grow by 4 from the first entry, also across the end of a section",
       [](Bytes& b) {
         Put32(b, DescriptorAt(0), 0x15F8);
         Put32(b, TextFoa(0x15F8), 0x80000001);
         Put32(b, TextFoa(0x15FC), 0x80000002);
         Put32(b, DataFoa(0x2000), 0x80000003);  // file offset 0xA00: .data's first bytes
       },
       0,
       {{"000015F8", "000009F8", "80000001", "----", "Ordinal:1"},
        {"000015FC", "000009FC", "80000002", "----", "Ordinal:2"},
        {"00001600", "00000A00", "80000003", "----", "Ordinal:3"}}},
      {"a GBK function name is shown decoded",
       [](Bytes& b) { PutString(b, TextFoa(0x1202), "\xB5\xBC\xC8\xEB"); },
       0,
       {{"00001100", "00000500", "00001200", "0248", "导入"},
        {"00001104", "00000504", "80000010", "----", "Ordinal:10"},
        {"00001108", "00000508", "80000001", "----", "Ordinal:1"}}},
  };
  for (const auto& c : cases) {
    const auto image = Load(DemoImports(c.change));
    const table::TableModel table = BuildImportThunkTable(ImportInput(image), c.mark);
    EXPECT_EQ(table.columns, kThunkColumns) << c.what;
    EXPECT_EQ(table.rows, c.rows) << c.what;
    EXPECT_EQ(table.notes, c.notes) << c.what;
  }
}

// Thunk entries that all name one IMAGE_IMPORT_BY_NAME whose text runs on without a zero byte
// made each row copy the whole run, so the work grew with the square of the file. Names, and the
// DLL name too, are now cut at kLongestFileText bytes.
TEST(ImportModelTest, NamesThatRunOnWithoutAZeroByteAreCutAtTheLongestText) {
  Bytes b = OneDescriptorImports();
  Put32(b, TextFoa(0x1100), 0x1200);  // the by-name entry's Hint is the DLL name's first two bytes
  Put32(b, TextFoa(0x1104), 0x1200);
  for (std::uint32_t at = TextFoa(0x1200); at < TextFoa(0x1600); ++at) b[at] = 'A';
  for (std::uint32_t at = DataFoa(0x2000); at < DataFoa(0x2200); ++at) b[at] = 'A';  // .data follows .text
  b.resize(b.size() + kLongestFileText, 'A');  // and the run goes on to the end of the file
  const auto image = Load(b);

  const ImportDllList list = BuildImportDllTable(ImportInput(image));
  ASSERT_EQ(list.table.rows.size(), 1u);
  EXPECT_EQ(list.table.rows[0][0], std::string(kLongestFileText, 'A'));
  EXPECT_EQ(list.table.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}}));
  const table::TableModel thunks = BuildImportThunkTable(ImportInput(image), 0);
  EXPECT_EQ(thunks.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 4}, {1, 4}}));
  EXPECT_FALSE(thunks.rowsCut);
  ASSERT_EQ(thunks.rows.size(), 2u);
  for (const auto& row : thunks.rows) {
    EXPECT_EQ(row[3], "4141");
    EXPECT_EQ(row[4], std::string(kLongestFileText, 'A'));
  }
}

// The command line spends one budget on every row's thunk list: a list ends where the budget's
// rows end, says so, and the lists after it get no rows.
TEST(ImportModelTest, ThunkListsEndWhereTheBudgetEnds) {
  Bytes b = OneDescriptorImports();
  PutString(b, TextFoa(0x1200), "a.dll");
  for (std::uint32_t k = 0; k < 3; ++k) Put32(b, TextFoa(0x1100) + 4 * k, 0x80000001 + k);
  const auto image = Load(b);

  OutputBudget budget(2, 1024);
  const table::TableModel first = BuildImportThunkTable(ImportInput(image), 0, budget);
  EXPECT_EQ(first.rows.size(), 2u);
  EXPECT_TRUE(first.rowsCut);
  EXPECT_TRUE(budget.spent());
  const table::TableModel again = BuildImportThunkTable(ImportInput(image), 0, budget);
  EXPECT_TRUE(again.rows.empty());
  EXPECT_TRUE(again.rowsCut);
  // Without a budget of its own the list has one proportional to the file, which it does not reach.
  const table::TableModel whole = BuildImportThunkTable(ImportInput(image), 0);
  EXPECT_EQ(whole.rows.size(), 3u);
  EXPECT_FALSE(whole.rowsCut);
}

}  // namespace
}  // namespace morvane::directories
