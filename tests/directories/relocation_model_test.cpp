/*
 * Checks the two tables made from a base relocation directory: the list of blocks, and the entries
 * of one chosen block. PutBlock writes raw blocks into an image, Relocations places the directory
 * and loads the result, and RelocationInput feeds both table builders. Blocks have no index and
 * each is found by adding the SizeOfBlock of the one before, so many cases are about where that
 * walk stops: at the directory's size, at a block too small to step over, or at the end of the
 * file.
 */
#include "directories/relocation_model.h"

#include <gtest/gtest.h>

#include <climits>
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
using testing::DataFoa;
using testing::kUnplaceableRva;
using testing::Load;
using Rows = std::vector<std::vector<std::string>>;
using Bytes = std::vector<std::uint8_t>;

// Shared by the tests because the header row is expected even when a table has no rows.
const std::vector<std::string> kBlockColumns = {"序号", "RVA", "块大小", "Items", "表项FOA"};
const std::vector<std::string> kEntryColumns = {"序号", "Item", "RVA", "FOA", "类型"};

// Writes an IMAGE_BASE_RELOCATION header and its entries at file offset `at`.
void PutBlock(Bytes& b, std::size_t at, std::uint32_t virtualAddress, std::uint32_t sizeOfBlock,
              const std::vector<std::uint16_t>& entries = {}) {
  // SizeOfBlock is written as given and never checked against `entries`, so a case can declare
  // more or fewer entries than it writes. Entries follow the 8-byte header, 2 bytes each.
  Put32(b, at, virtualAddress);
  Put32(b, at + 4, sizeOfBlock);
  for (std::size_t n = 0; n < entries.size(); ++n) Put16(b, at + 8 + 2 * n, entries[n]);
}

// The two-section image with its relocation directory at `rva` (in .data) of `size` bytes;
// `blocks` writes the blocks from the directory's file offset on.
pe::LoadedImage Relocations(std::uint32_t rva, std::uint32_t size,
                            const std::function<void(Bytes&, std::size_t)>& blocks) {
  test::ImagePlan plan = test::TwoSectionPlan();
  // Entry 5 is the base relocation directory. The size is free to disagree with the blocks
  // written.
  plan.directories[5] = {rva, size};
  Bytes b = test::BuildPe(plan);
  // DataFoa is asked just for an RVA inside .data, 0x2000 up to 0x2200; other directories get
  // offset 0. Cases that write no blocks pass an empty function, which must not be called.
  if (blocks) blocks(b, rva >= 0x2000 && rva < 0x2200 ? DataFoa(rva) : 0);
  // The cases about the end of the file count on it lying at 0xC00, so a callback must not change
  // the size.
  EXPECT_EQ(b.size(), 0xC00u) << "the blocks were written past the end of the file";
  return Load(b);
}

// Two blocks of 0x10 and 0x0C bytes that fill a directory of 0x1C bytes at RVA 0x2000.
pe::LoadedImage TwoBlocks() {
  // SizeOfBlock covers the header too: 8 + 4 * 2 = 0x10 and 8 + 2 * 2 = 0x0C. The second block
  // starts where the first one's size ends.
  return Relocations(0x2000, 0x1C, [](Bytes& b, std::size_t at) {
    PutBlock(b, at, 0x1000, 0x10, {0x3123, 0x0000, 0xA010, 0x3FFF});
    PutBlock(b, at + 0x10, 0x2000, 0x0C, {0x3004, 0x3008});
  });
}

TEST(RelocationModelTest, ListsBlocksAndTheEntriesOfTheOneClicked) {
  const auto image = TwoBlocks();
  const table::TableModel blocks = BuildRelocationBlockTable(RelocationInput(image));
  EXPECT_EQ(blocks.columns, kBlockColumns);
  const Rows blockRows = {
      {"0001", "00001000", "00000010", "4", "00000A00"},
      {"0002", "00002000", "0000000C", "2", "00000A10"},
  };
  EXPECT_EQ(blocks.rows, blockRows);
  // A block's row stands for its SizeOfBlock bytes.
  EXPECT_EQ(blocks.BytesOf(0), (table::ByteRange{0xA00, 0x10}));
  EXPECT_EQ(blocks.BytesOf(1), (table::ByteRange{0xA10, 0x0C}));

  // An entry is a 4-bit type above a 12-bit offset into the block's page. 0x3123 is type 3 at
  // 0x1000 + 0x123 = RVA 0x1123, file offset 0x523. Type 10 has no name in a 32-bit image, and an
  // RVA that cannot be placed shows file offset 0.
  const Rows first = {
      {"00000001", "3123", "00001123", "00000523", "HIGHLOW"},
      {"00000002", "0000", "00001000", "00000400", "ABSOLUTE"},
      {"00000003", "A010", "00001010", "00000410", ""},
      {"00000004", "3FFF", "00001FFF", "00000000", "HIGHLOW"},  // the target lies in no section
  };
  const Rows second = {
      {"00000001", "3004", "00002004", "00000A04", "HIGHLOW"},
      {"00000002", "3008", "00002008", "00000A08", "HIGHLOW"},
  };
  // The mark is the zero-based row of the clicked block; -1, no row, falls back to the first
  // block.
  for (const int mark : {-1, 0}) {
    const table::TableModel entries = BuildRelocationEntryTable(RelocationInput(image), mark);
    EXPECT_EQ(entries.columns, kEntryColumns);
    EXPECT_EQ(entries.rows, first) << "mark " << mark << " gives the first block";
  }
  EXPECT_EQ(BuildRelocationEntryTable(RelocationInput(image), 1).rows, second);
}

TEST(RelocationModelTest, APe32PlusImageNamesDir64) {
  test::ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  plan.directories[5] = {0x2000, 0x10};
  Bytes b = test::BuildPe(plan);
  // The same type 10 that stays blank in a 32-bit image is named here, while type 3 keeps its
  // name. Type 4 is left blank.
  PutBlock(b, DataFoa(0x2000), 0x1000, 0x10, {0xA010, 0x3123, 0x0000, 0x4000});
  const Rows entries = {
      {"00000001", "A010", "00001010", "00000410", "DIR64"},
      {"00000002", "3123", "00001123", "00000523", "HIGHLOW"},
      {"00000003", "0000", "00001000", "00000400", "ABSOLUTE"},
      {"00000004", "4000", "00001000", "00000400", ""},
  };
  EXPECT_EQ(BuildRelocationEntryTable(RelocationInput(Load(b)), 0).rows, entries);
}

TEST(RelocationModelTest, WhereTheBlockWalkEnds) {
  struct Case {
    const char* what;
    std::uint32_t rva, size;
    std::function<void(Bytes&, std::size_t)> blocks;
    Rows rows;
    // Empty by default, so a case that leaves it out expects a walk without notes.
    std::vector<std::string> notes = {};
  };
  // The second block starts at offset 0x10. A directory size of 0x14 is past that start and lists
  // the block whole; a size of 8 is not, so the walk stops after the first block, although that
  // block itself is longer than 8.
  auto twoOf0x10 = [](Bytes& b, std::size_t at) {
    PutBlock(b, at, 0x1000, 0x10);
    PutBlock(b, at + 0x10, 0x2000, 0x10);
  };
  // The huge block declares (0xFFFFFFF0 - 8) / 2 = 2147483636 entries, but from 0xA08 to the end
  // at 0xC00 there is room for 252. The next block would start at 0xA00 + 0xFFFFFFF0 =
  // 0x1000009F0, so the offset needs more than 32 bits: wrapped to 0x9F0 it would point back into
  // the file.
  const Case cases[] = {
      {"a last block that reaches past the size is listed whole",
       0x2000,
       0x14,
       twoOf0x10,
       {{"0001", "00001000", "00000010", "4", "00000A00"},
        {"0002", "00002000", "00000010", "4", "00000A10"}}},
      {"the first block is always listed",
       0x2000,
       0x08,
       twoOf0x10,
       {{"0001", "00001000", "00000010", "4", "00000A00"}}},
      {"size 0 lists nothing", 0x2000, 0, twoOf0x10, {}},
      {"a directory in no section lists nothing", kUnplaceableRva, 0x20, {}, {}},
      {"a directory at RVA 0 lists nothing", 0, 0x20, {}, {}},
      {"SizeOfBlock 0 is listed and ends the walk",
       0x2000,
       0x100,
       [](Bytes& b, std::size_t at) { PutBlock(b, at, 0x1000, 0); },
       {{"0001", "00001000", "00000000", "0", "00000A00"}},
       {"relocation block 1 at 0x00000A00: SizeOfBlock 0x00000000 is below 8; the list ends here"}},
      {"SizeOfBlock below 8 is listed with no entries and ends the walk",
       0x2000,
       0x100,
       [](Bytes& b, std::size_t at) {
         PutBlock(b, at, 0x1000, 0x10);
         PutBlock(b, at + 0x10, 0x2000, 5);
       },
       {{"0001", "00001000", "00000010", "4", "00000A00"}, {"0002", "00002000", "00000005", "0", "00000A10"}},
       {"relocation block 2 at 0x00000A10: SizeOfBlock 0x00000005 is below 8; the list ends here"}},
      {"a block reaching past the end of the file counts the entries in the file",
       0x2000,
       0xFFFFFFFF,
       [](Bytes& b, std::size_t at) { PutBlock(b, at, 0x1000, 0xFFFFFFF0); },
       {{"0001", "00001000", "FFFFFFF0", "252", "00000A00"}},
       {"relocation block 1 at 0x00000A00: its entries run past the end of the file after 252 of 2147483636",
        "relocation block 2 at 0x1000009F0 runs past the end of the file; the list ends here"}},
      {"a block header cut by the end of the file is not listed",
       0x21F0,
       0x100,
       [](Bytes& b, std::size_t at) {
         // The directory starts at file offset 0xBF0 and this block ends at 0xBFC, which leaves 4
         // bytes where a header needs 8.
         PutBlock(b, at, 0x1000, 0x0C, {0x3001, 0x3002});
         Put32(b, at + 0x0C, 0x3000);  // four bytes of the next header, then the file ends
       },
       {{"0001", "00001000", "0000000C", "2", "00000BF0"}},
       {"relocation block 2 at 0x00000BFC runs past the end of the file; the list ends here"}},
  };
  for (const auto& c : cases) {
    const auto image = Relocations(c.rva, c.size, c.blocks);
    const table::TableModel table = BuildRelocationBlockTable(RelocationInput(image));
    EXPECT_EQ(table.columns, kBlockColumns) << c.what;
    EXPECT_EQ(table.rows, c.rows) << c.what;
    EXPECT_EQ(table.notes, c.notes) << c.what;
  }
}

TEST(RelocationModelTest, BlockNumbersAreHexadecimal) {
  // Blocks of 8 bytes are bare headers: they list no entries but still move the walk on. The first
  // has VirtualAddress 0, which does not end the list either.
  const auto image = Relocations(0x2000, 17 * 8, [](Bytes& b, std::size_t at) {
    for (std::uint32_t k = 0; k < 17; ++k) PutBlock(b, at + 8 * k, 0x1000 * k, 8);
  });
  const table::TableModel table = BuildRelocationBlockTable(RelocationInput(image));
  ASSERT_EQ(table.rows.size(), 17u);
  // The 16th block is numbered 0010 and lies at 0xA00 + 15 * 8 = 0xA78.
  EXPECT_EQ(table.rows[15], (std::vector<std::string>{"0010", "0000F000", "00000008", "0", "00000A78"}));
  EXPECT_EQ(table.rows[16][0], "0011");
}

TEST(RelocationModelTest, EntryWalkOnOddAndHostileBlocks) {
  struct Case {
    const char* what;
    std::uint32_t rva;
    std::function<void(Bytes&, std::size_t)> blocks;
    // Zero-based index of the block whose entries are asked for.
    int mark;
    std::size_t rows;
  };
  // A block of size 0 gives the walk no way forward, so a mark beyond it finds nothing.
  auto emptyBlock = [](Bytes& b, std::size_t at) { PutBlock(b, at, 0x1000, 0); };
  auto twoBlocks = [](Bytes& b, std::size_t at) {
    PutBlock(b, at, 0x1000, 0x10);
    PutBlock(b, at + 0x10, 0x2000, 0x0C);
  };
  // Size 9 leaves one byte after the header, half an entry. The block at 0x21F0 declares (0x100 -
  // 8) / 2 = 124 entries, but its first lies at 0xBF8, 8 bytes before the end, so 4 are listed.
  const Case cases[] = {
      {"SizeOfBlock 0 has no entries", 0x2000, emptyBlock, 0, 0},
      {"nothing follows a block of SizeOfBlock 0", 0x2000, emptyBlock, 1, 0},
      {"SizeOfBlock 9 has no whole entry", 0x2000,
       [](Bytes& b, std::size_t at) { PutBlock(b, at, 0x1000, 9); }, 0, 0},
      {"entries are cut at the end of the file", 0x21F0,
       [](Bytes& b, std::size_t at) { PutBlock(b, at, 0x1000, 0x100); }, 0, 4},
      // Past the two blocks the walk reads the zero bytes after them as a block of SizeOfBlock 0.
      {"a mark past the listed blocks", 0x2000, twoBlocks, 3, 0},
      {"the largest mark ends at the end of the file", 0x2000,
       [](Bytes& b, std::size_t at) {
         // Fills .data with 64 headers up to the end of the file, so that no short block stops the
         // walk early. The huge mark must then end with the file and not run on past it.
         for (std::size_t k = 0; at + 8 * k < b.size(); ++k) PutBlock(b, at + 8 * k, 0x1000, 8);
       },
       INT_MAX, 0},
      {"a directory in no section", kUnplaceableRva, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto image = Relocations(c.rva, 0x100, c.blocks);
    const table::TableModel table = BuildRelocationEntryTable(RelocationInput(image), c.mark);
    EXPECT_EQ(table.columns, kEntryColumns) << c.what;
    EXPECT_EQ(table.rows.size(), c.rows) << c.what;
  }
}

}  // namespace
}  // namespace morvane::directories
