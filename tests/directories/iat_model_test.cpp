/*
 * Builds small PE images in memory whose import address table is known byte for byte, then checks
 * the rows, byte ranges and notes that BuildIatTable derives from them. One helper lays out the
 * same imports for 32-bit and 64-bit images, so the tests differ only in slot width and declared
 * table size.
 */
#include "directories/iat_model.h"

#include <gtest/gtest.h>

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
using Rows = std::vector<std::vector<std::string>>;

// The import directory at RVA 0x2000: KERNEL32.dll, its address table at 0x2100 (the IAT's
// second slot on) and its lookup table at 0x2080 naming ExitProcess and ordinal 9.
Bytes ImportsAndIat(bool pe32Plus, std::uint32_t iatSize) {
  test::ImagePlan plan = pe32Plus ? test::Pe32PlusPlan(test::TwoSectionPlan()) : test::TwoSectionPlan();
  // 0x28 bytes hold two 20-byte descriptors; the second is left unwritten and ends the list.
  plan.directories[1] = {0x2000, 0x28};
  const unsigned width = pe32Plus ? 8 : 4;
  // Starting one slot before the address table (0x20FC or 0x20F8) gives a first row that belongs
  // to no import, so its name cells must stay empty.
  plan.directories[12] = {0x2100 - width, iatSize};
  Bytes b = test::BuildPe(plan);
  Put32(b, DataFoa(0x2000), 0x2080);
  Put32(b, DataFoa(0x200C), 0x2060);
  Put32(b, DataFoa(0x2010), 0x2100);
  PutString(b, DataFoa(0x2060), "KERNEL32.dll");
  Put16(b, DataFoa(0x2040), 0x100);
  PutString(b, DataFoa(0x2042), "ExitProcess");
  if (pe32Plus) {
    test::Put64(b, DataFoa(0x2080), 0x2040);
    test::Put64(b, DataFoa(0x2088), 0x8000000000000009);
    test::Put64(b, DataFoa(0x2100), 0x7FF600001000);  // bound values in the address table
    test::Put64(b, DataFoa(0x2108), 0x7FF600002000);
  } else {
    Put32(b, DataFoa(0x2080), 0x2040);
    Put32(b, DataFoa(0x2084), 0x80000009);
    // Neither bound value leads to a name, so the expected names must come from the lookup entry
    // with the same index: slot 0x2104 is entry 1, as is 0x2084, which holds ordinal 9.
    Put32(b, DataFoa(0x2100), 0x77001000);
    Put32(b, DataFoa(0x2104), 0x77002000);
  }
  return b;
}

TEST(IatModelTest, EachSlotWithTheImportItBelongsTo) {
  const auto image = Load(ImportsAndIat(false, 16));
  const table::TableModel table = BuildIatTable(IatInput(image));
  EXPECT_EQ(table.columns, (std::vector<std::string>{"RVA", "FOA", "Value", "DllName", "ApiName"}));
  EXPECT_EQ(table.rows, (Rows{{"000020FC", "00000AFC", "00000000", "", ""},
                              {"00002100", "00000B00", "77001000", "KERNEL32.dll", "ExitProcess"},
                              {"00002104", "00000B04", "77002000", "KERNEL32.dll", "Ordinal:9"},
                              {"00002108", "00000B08", "00000000", "", ""}}));
  EXPECT_TRUE(table.notes.empty());
  EXPECT_EQ(table.BytesOf(1), (table::ByteRange{0xB00, 4}));
}

TEST(IatModelTest, APe32PlusImageHasSlotsOfEightBytes) {
  const auto image = Load(ImportsAndIat(true, 24));
  const table::TableModel table = BuildIatTable(IatInput(image));
  EXPECT_EQ(table.rows, (Rows{{"000020F8", "00000AF8", "0000000000000000", "", ""},
                              {"00002100", "00000B00", "00007FF600001000", "KERNEL32.dll", "ExitProcess"},
                              {"00002108", "00000B08", "00007FF600002000", "KERNEL32.dll", "Ordinal:9"}}));
  EXPECT_EQ(table.BytesOf(2), (table::ByteRange{0xB08, 8}));
}

TEST(IatModelTest, ASizePastTheEndOfTheFileIsCutWithANote) {
  const auto image = Load(ImportsAndIat(false, 0x7FFFFFFF));
  const table::TableModel table = BuildIatTable(IatInput(image));
  // The file ends at 0xC00, so 0x104 bytes remain from 0xAFC, or 65 slots. The note's declared
  // count is 0x7FFFFFFF / 4 rounded down.
  EXPECT_EQ(table.rows.size(), (0xC00u - 0xAFCu) / 4);
  EXPECT_EQ(table.notes,
            (std::vector<std::string>{
                "the import address table at 0x00000AFC declares 536870911 slots; the file holds 65"}));
}

}  // namespace
}  // namespace morvane::directories
