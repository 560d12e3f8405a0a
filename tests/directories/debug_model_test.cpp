/*
 * Builds small images with a debug directory, reads them through BuildDebugTable and compares
 * cells and notes. A case hands Debug a callback that writes entries with PutEntry and then the
 * CodeView records those entries point at; Debug fixes the length of the file and loads it.
 * CodeViewCells then picks out the cells that come from the record, apart from those that come
 * from the entry itself.
 */
#include "directories/debug_model.h"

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
using testing::DataFoa;
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;

// The two-section image with a debug directory of `entries` entries at RVA 0x2000 (file offset
// 0xA00); `change` writes the entries and their data.
pe::LoadedImage Debug(std::uint32_t entries, const std::function<void(Bytes&)>& change) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[6] = {0x2000, 28 * entries};
  Bytes b = test::BuildPe(plan);
  change(b);
  // Pins the end of the file at 0xC00 whatever the callback wrote. The past-the-end cases count on
  // exactly 0x200 bytes from the directory's start to there.
  b.resize(0xC00);
  return Load(b);
}

// Writes four of the entry's fields; its first 12 bytes stay as BuildPe left them. Entry 2 starts
// at 0xA00 + 2 * 28 = 0xA38.
void PutEntry(Bytes& b, std::size_t k, std::uint32_t type, std::uint32_t size, std::uint32_t address,
              std::uint32_t pointer) {
  const std::size_t at = DataFoa(0x2000) + 28 * k;
  Put32(b, at + 12, type);
  Put32(b, at + 16, size);
  Put32(b, at + 20, address);
  Put32(b, at + 24, pointer);
}

// The last four cells: the CodeView columns.
Row CodeViewCells(const Row& row) {
  // Counted from the end, so the row must have at least four cells; with 14 columns these are
  // cells 10 to 13.
  return Row(row.end() - 4, row.end());
}

TEST(DebugModelTest, ReadsRsdsAndNb10RecordsFromTheFileOffsetOrTheRva) {
  const auto image = Debug(3, [](Bytes& b) {
    // RSDS at file offset 0xA80, found by PointerToRawData.
    PutEntry(b, 0, 2, 0x28, 0x2080, 0xA80);
    PutString(b, 0xA80, "RSDS");
    // The GUID's first three parts are little-endian, so bytes 00 01 02 03 show as 03020100; its
    // last eight bytes show in file order.
    for (std::uint8_t k = 0; k < 16; ++k) b[0xA84 + k] = k;
    Put32(b, 0xA94, 1);
    PutString(b, 0xA98, "x.pdb");
    // NB10 at RVA 0x20C0, found by AddressOfRawData as PointerToRawData is 0.
    PutEntry(b, 1, 2, 0x20, 0x20C0, 0);
    PutString(b, DataFoa(0x20C0), "NB10");
    // NB10 keeps a timestamp at +8, shown in hex, its age at +12 and its path at +16; RSDS has its
    // age at +20 and its path at +24.
    Put32(b, DataFoa(0x20C8), 0x3C000000);
    Put32(b, DataFoa(0x20CC), 7);
    PutString(b, DataFoa(0x20D0), "old.pdb");
    // A type without a name.
    PutEntry(b, 2, 0x99, 0, 0, 0);
  });
  const table::TableModel table = BuildDebugTable(DebugInput(image));
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(CodeViewCells(table.rows[0]),
            (Row{"RSDS", "{03020100-0504-0706-0809-0A0B0C0D0E0F}", "1", "x.pdb"}));
  EXPECT_EQ(CodeViewCells(table.rows[1]), (Row{"NB10", "3C000000", "7", "old.pdb"}));
  EXPECT_EQ(table.rows[2][5], "00000099");
  EXPECT_EQ(table.rows[2][6], "");
  EXPECT_EQ(CodeViewCells(table.rows[2]), (Row{"", "", "", ""}));
  EXPECT_TRUE(table.notes.empty());
  // Each row stands for its 28-byte entry.
  EXPECT_EQ(table.BytesOf(2), (table::ByteRange{0xA38, 28}));
}

TEST(DebugModelTest, OddAndHostileEntries) {
  struct Case {
    const char* what;
    std::uint32_t entries;
    std::function<void(Bytes&)> change;
    std::size_t rows;
    Row codeView;  // of the first row
    std::vector<std::string> notes;
  };
  // Offset 0xBFE leaves two bytes of file, fewer than a four-byte signature. In the last case
  // 0x200 bytes hold 18 whole entries, and the 8 bytes left over give no row.
  const Case cases[] = {
      {"the path ends at SizeOfData",
       1,
       [](Bytes& b) {
         // 0x1A is 26 bytes: signature, GUID and age take 24, which leaves two for the path, "lo".
         PutEntry(b, 0, 2, 0x1A, 0, 0xA80);
         PutString(b, 0xA80, "RSDS");
         PutString(b, 0xA98, "longname.pdb");
       },
       1,
       {"RSDS", "{00000000-0000-0000-0000-000000000000}", "0", "lo"},
       {}},
      {"a record shorter than its header",
       1,
       [](Bytes& b) {
         // The signature matches, but 16 bytes cannot hold the 24-byte RSDS header, so all four
         // cells stay empty.
         PutEntry(b, 0, 2, 0x10, 0, 0xA80);
         PutString(b, 0xA80, "RSDS");
       },
       1,
       {"", "", "", ""},
       {"debug entry 1: its CodeView data at 0x00000A80 are not an RSDS or NB10 record in the file"}},
      {"data past the end of the file",
       1,
       [](Bytes& b) { PutEntry(b, 0, 2, 0x20, 0, 0xBFE); },
       1,
       {"", "", "", ""},
       {"debug entry 1: its CodeView data at 0x00000BFE are not an RSDS or NB10 record in the file"}},
      {"more entries than the file holds",
       0x1000,
       [](Bytes&) {},
       (0xC00 - 0xA00) / 28,
       {"", "", "", ""},
       {"the debug directory at 0x00000A00 declares 4096 entries; the file holds 18"}},
  };
  for (const Case& c : cases) {
    const auto image = Debug(c.entries, c.change);
    const table::TableModel table = BuildDebugTable(DebugInput(image));
    ASSERT_EQ(table.rows.size(), c.rows) << c.what;
    EXPECT_EQ(CodeViewCells(table.rows[0]), c.codeView) << c.what;
    EXPECT_EQ(table.notes, c.notes) << c.what;
  }
}

TEST(DebugModelTest, NoDirectoryGivesTheColumnsAndNoRows) {
  pe::LoadedImage image = Load(test::BuildPe(test::TwoSectionPlan()));
  const table::TableModel table = BuildDebugTable(DebugInput(image));
  EXPECT_EQ(table.columns.size(), 14u);
  EXPECT_TRUE(table.rows.empty());
}

}  // namespace
}  // namespace morvane::directories
