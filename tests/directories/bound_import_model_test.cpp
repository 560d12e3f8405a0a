/*
 * Tests the table built from a bound import directory, using small images whose directory lies in
 * the headers. Bound builds a two-section image, writes three module names, lets the test place
 * its 8-byte records and loads the result; BoundImportInput and BuildBoundImportTable then make
 * the rows that are compared. The cases cover a complete walk, walks that end early with or
 * without notes, and an output budget that runs out of text or of rows.
 */
#include "directories/bound_import_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using test::Put16;
using test::Put32;
using test::PutString;
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<std::string>>;

// A bound import directory in the headers at 0x300 of `size` bytes: record k at 0x300 + 8·k.
void PutRecord(Bytes& b, std::size_t k, std::uint32_t stamp, std::uint16_t nameOffset, std::uint16_t count) {
  // The fields take 4 + 2 + 2 bytes. A name offset counts from the start of the directory, so 0x80
  // means the name at 0x380.
  Put32(b, 0x300 + 8 * k, stamp);
  Put16(b, 0x300 + 8 * k + 4, nameOffset);
  Put16(b, 0x300 + 8 * k + 6, count);
}

// `size` is only what the directory entry declares; `change` may write records beyond it. It runs
// after the names are in place and before loading, so the loaded image sees its edits.
pe::LoadedImage Bound(std::uint32_t size, const std::function<void(Bytes&)>& change) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[11] = {0x300, size};
  Bytes b = test::BuildPe(plan);
  PutString(b, 0x380, "KERNEL32.dll");
  PutString(b, 0x390, "NTDLL.DLL");
  PutString(b, 0x3A0, "USER32.dll");
  change(b);
  return Load(b);
}

TEST(BoundImportModelTest, ListsEachDescriptorAndItsForwarderReferences) {
  // 0x28 bytes hold five records and three are written; the fourth stays zero and ends the walk,
  // so no note is expected.
  const auto image = Bound(0x28, [](Bytes& b) {
    PutRecord(b, 0, 0x11111111, 0x80, 1);  // KERNEL32.dll, forwarding to NTDLL.DLL
    PutRecord(b, 1, 0x22222222, 0x90, 0);
    PutRecord(b, 2, 0x33333333, 0xA0, 0);  // USER32.dll
  });
  const table::TableModel table = BuildBoundImportTable(BoundImportInput(image));
  // Record 1 belongs to the first descriptor, whose count is 1, so it gets no number and
  // USER32.dll is number 2. A reference leaves the count empty, while a descriptor without
  // references shows "0000".
  EXPECT_EQ(table.rows, (Rows{{"00000001", "00000300", "11111111", "0080", "KERNEL32.dll", "0001", ""},
                              {"", "00000308", "22222222", "0090", "NTDLL.DLL", "", "KERNEL32.dll"},
                              {"00000002", "00000310", "33333333", "00A0", "USER32.dll", "0000", ""}}));
  EXPECT_TRUE(table.notes.empty());
  // A descriptor's row and a reference's stand for their 8 bytes.
  EXPECT_EQ(table.BytesOf(1), (table::ByteRange{0x308, 8}));
  EXPECT_EQ(table.BytesOf(2), (table::ByteRange{0x310, 8}));
}

TEST(BoundImportModelTest, WalksThatEndEarly) {
  struct Case {
    const char* what;
    std::uint32_t size;
    std::function<void(Bytes&)> change;
    std::size_t rows;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"no zero descriptor within the Size",
       0x10,
       [](Bytes& b) {
         PutRecord(b, 0, 1, 0x80, 0);
         PutRecord(b, 1, 2, 0x90, 0);
         // Lies at 0x310, just past the declared 0x10 bytes. It must not be listed although the
         // file holds it: the Size ends the walk.
         PutRecord(b, 2, 3, 0xA0, 0);
       },
       2,
       {"the bound import directory at 0x00000300 ends before its zero descriptor (its Size or the end of "
        "the "
        "file)"}},
      {"more forwarder references than the Size holds",
       0x18,
       [](Bytes& b) { PutRecord(b, 0, 1, 0x80, 0xFFFF); },
       3,
       {"bound import descriptor 1 declares 65535 forwarder references; the directory holds 2",
        "the bound import directory at 0x00000300 ends before its zero descriptor (its Size or the end of "
        "the "
        "file)"}},
      {"a name offset past the end of the file",
       0x10,
       [](Bytes& b) { PutRecord(b, 0, 1, 0xFFFF, 0); },
       1,
       {}},
  };
  // In the second case 0x18 bytes hold three records: the descriptor and two references, far fewer
  // than the 65535 declared. In the last case the unreadable name costs neither the row nor a
  // note.
  for (const Case& c : cases) {
    const table::TableModel table = BuildBoundImportTable(BoundImportInput(Bound(c.size, c.change)));
    EXPECT_EQ(table.rows.size(), c.rows) << c.what;
    EXPECT_EQ(table.notes, c.notes) << c.what;
  }
}

// Every row holds its texts: a reference's copy of its descriptor's module is spent again, and a
// row beyond the budget's rows ends the list.
TEST(BoundImportModelTest, RowsAndTheModuleCopiedIntoEachReferenceAreSpentFromTheBudget) {
  const auto image = Bound(0x28, [](Bytes& b) {
    PutRecord(b, 0, 0x11111111, 0x80, 2);  // KERNEL32.dll, forwarding to NTDLL.DLL and USER32.dll
    PutRecord(b, 1, 0x22222222, 0x90, 0);
    PutRecord(b, 2, 0x33333333, 0xA0, 0);
  });
  const std::string kernel = "KERNEL32.dll", ntdll = "NTDLL.DLL", user = "USER32.dll";
  // The three names read and one copy of KERNEL32.dll: the second copy finds no room.
  OutputBudget texts(100, kernel.size() + ntdll.size() + kernel.size() + user.size());
  // The 43 bytes go as 12 for KERNEL32.dll, 9 for NTDLL.DLL, 12 for the first copy and 10 for
  // USER32.dll. Nothing is left for the second copy, so its cell is empty and marked as cut while
  // the row stays.
  const table::TableModel cut = BuildBoundImportTable(BoundImportInput(image), texts);
  ASSERT_EQ(cut.rows.size(), 3u);
  EXPECT_EQ(cut.rows[1][6], kernel);
  EXPECT_EQ(cut.rows[2][4], user);
  EXPECT_EQ(cut.rows[2][6], "");
  EXPECT_EQ(cut.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 6}}));
  EXPECT_FALSE(cut.rowsCut);
  EXPECT_TRUE(texts.spent());

  // Two rows with plenty of text: the third record is dropped whole and rowsCut says so, unlike a
  // cut cell, which keeps its row.
  OutputBudget rows(2, 1024);
  const table::TableModel shorter = BuildBoundImportTable(BoundImportInput(image), rows);
  ASSERT_EQ(shorter.rows.size(), 2u);
  EXPECT_EQ(shorter.rows[1][4], ntdll);
  EXPECT_TRUE(shorter.rowsCut);
  EXPECT_TRUE(rows.spent());
}

}  // namespace
}  // namespace morvane::directories
