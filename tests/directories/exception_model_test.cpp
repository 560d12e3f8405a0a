/*
 * Places an x64 exception directory so that the end of the file cuts it, then checks the rows, the
 * bytes each row stands for and that the cut is noted.
 */
#include "directories/exception_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "support/pe_builder.h"
#include "test_image.h"

namespace morvane::directories {
namespace {

using testing::DataFoa;
using testing::Load;
using Rows = std::vector<std::vector<std::string>>;

// An x64 image whose exception directory holds two RUNTIME_FUNCTIONs, and a Size that declares a
// third past the end of the file.
TEST(ExceptionModelTest, EachEntryIsARowStandingForItsTwelveBytes) {
  test::ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  // 36 bytes declare three entries of 12, but RVA 0x21E8 is file offset 0xBE8, only 24 bytes
  // before 0xC00.
  plan.directories[3] = {0x21E8, 36};
  std::vector<std::uint8_t> b = test::BuildPe(plan);
  for (std::uint32_t k = 0; k < 2; ++k) {
    test::Put32(b, DataFoa(0x21E8) + 12 * k, 0x1000 + 0x10 * k);
    test::Put32(b, DataFoa(0x21E8) + 12 * k + 4, 0x1010 + 0x10 * k);
    test::Put32(b, DataFoa(0x21E8) + 12 * k + 8, 0x2100 + 8 * k);
  }
  // Fixes the file's end right after the second entry; a longer file would let the third be read.
  b.resize(0xC00);
  const table::TableModel table = BuildExceptionTable(ExceptionInput(Load(b)));
  // Cells are the entry's number from 1, its file offset, and its three stored RVAs.
  EXPECT_EQ(table.rows, (Rows{{"00000001", "00000BE8", "00001000", "00001010", "00002100"},
                              {"00000002", "00000BF4", "00001010", "00001020", "00002108"}}));
  EXPECT_EQ(table.rowBytes, (std::vector<std::optional<table::ByteRange>>{table::ByteRange{0xBE8, 12},
                                                                          table::ByteRange{0xBF4, 12}}));
  EXPECT_EQ(table.notes.size(), 1u) << "the third entry lies past the end of the file";
}

}  // namespace
}  // namespace morvane::directories
