#include "directories/tls_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using test::Put32;
using testing::DataFoa;
using testing::kUnplaceableRva;
using testing::Load;
using Rows = std::vector<std::vector<std::string>>;

// The two-section image (ImageBase 0x400000) with the six fields of IMAGE_TLS_DIRECTORY32 at RVA `rva`.
pe::LoadedImage Tls(std::uint32_t rva, const std::vector<std::uint32_t>& fields) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[9] = {rva, 0x18};
  auto b = test::BuildPe(plan);
  for (std::size_t k = 0; k < fields.size(); ++k) Put32(b, DataFoa(rva) + 4 * k, fields[k]);
  EXPECT_EQ(b.size(), 0xC00u);
  return Load(b);
}

TEST(TlsModelTest, FiveFieldsWithTheirOffsetsValuesAndTranslatedValues) {
  const auto image = Tls(0x2000, {0, 0x00400000, 0x00400200, 0x00401234, 0x99, 0x00402010});
  const table::TableModel table = BuildTlsTable(TlsInput(image));
  EXPECT_EQ(table.columns, (std::vector<std::string>{"成员", "FOA", "值", "值对应的FOA"}));
  const Rows rows = {
      {"StartAddressOfRawData", "00000A00", "00000000", "00000000"},  // below ImageBase: the RVA 0
      {"EndAddressOfRawData", "00000A04", "00400000", "00000000"},    // ImageBase itself: the RVA 0
      {"AddressOfIndex", "00000A08", "00400200", "00000200"},         // in the headers: unchanged
      {"AddressOfCallBacks", "00000A0C", "00401234", "00000634"},
      // SizeOfZeroFill at offset 16 has no row.
      {"Characteristics", "00000A14", "00402010", "00000A10"},
  };
  EXPECT_EQ(table.rows, rows);
  EXPECT_TRUE(table.notes.empty());
  // Each row stands for its field's bytes.
  EXPECT_EQ(table.BytesOf(0), (table::ByteRange{0xA00, 4}));
  EXPECT_EQ(table.BytesOf(4), (table::ByteRange{0xA14, 4}));
}

TEST(TlsModelTest, APe32PlusDirectoryHasAddressesOfEightBytes) {
  test::ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  plan.imageBase64 = 0x0000000140000000;
  plan.directories[9] = {0x2000, 0x28};
  auto b = test::BuildPe(plan);
  const std::uint64_t addresses[] = {0x0000000140001000, 0x0000000140001010, 0x0000000240001000,
                                     0x000000013FFFFFFF};
  for (std::size_t k = 0; k < 4; ++k) test::Put64(b, DataFoa(0x2000) + 8 * k, addresses[k]);
  Put32(b, DataFoa(0x2000) + 0x20, 0x40);        // SizeOfZeroFill: no row
  Put32(b, DataFoa(0x2000) + 0x24, 0x00300000);  // Characteristics
  const table::TableModel table = BuildTlsTable(TlsInput(Load(b)));
  const Rows rows = {
      {"StartAddressOfRawData", "00000A00", "0000000140001000", "00000400"},
      {"EndAddressOfRawData", "00000A08", "0000000140001010", "00000410"},
      {"AddressOfIndex", "00000A10", "0000000240001000", "00000000"},      // 4 GiB above the base: nowhere
      {"AddressOfCallBacks", "00000A18", "000000013FFFFFFF", "00000000"},  // below the base
      {"Characteristics", "00000A24", "00300000", "00000000"},
  };
  EXPECT_EQ(table.rows, rows);
  EXPECT_TRUE(table.notes.empty());
}

TEST(TlsModelTest, ValuesThatCannotBePlaced) {
  const auto image = Tls(0x2000, {0x00300000, 0x00400000 + kUnplaceableRva, 0x003FFFFF, 0xFFFFFFFF, 0, 0x10});
  const table::TableModel table = BuildTlsTable(TlsInput(image));
  ASSERT_EQ(table.rows.size(), 5u);
  for (const auto& row : table.rows) EXPECT_EQ(row[3], "00000000") << row[0];
}

TEST(TlsModelTest, FieldsBeyondTheEndOfTheFileAreLeftEmpty) {
  const auto image = Tls(0x21F0, {0x00401000, 0x00401010, 0x00401020, 0x00401030});  // 16 bytes left
  const table::TableModel table = BuildTlsTable(TlsInput(image));
  ASSERT_EQ(table.rows.size(), 5u);
  EXPECT_EQ(table.rows[3],
            (std::vector<std::string>{"AddressOfCallBacks", "00000BFC", "00401030", "00000430"}));
  EXPECT_EQ(table.rows[4], (std::vector<std::string>{"Characteristics", "00000C04", "", ""}));
  EXPECT_EQ(table.notes,
            std::vector<std::string>{"the TLS directory at 0x00000BF0 runs past the end of the file; "
                                     "Characteristics and the fields after it are empty"});
}

// The viewer opens only when the directory's RVA is not 0; an RVA in no section places no
// directory, and the fields are read at the start of the file as they stand.
TEST(TlsModelTest, DirectoryInNoSectionIsReadAtTheStartOfTheFile) {
  const auto image = Tls(kUnplaceableRva, {});
  ASSERT_EQ(TlsInput(image).directory, std::nullopt);
  const table::TableModel table = BuildTlsTable(TlsInput(image));
  ASSERT_EQ(table.rows.size(), 5u);
  EXPECT_EQ(table.rows[0],
            (std::vector<std::string>{"StartAddressOfRawData", "00000000", "00905A4D", "00000000"}));
  EXPECT_EQ(table.rows[4][1], "00000014");
  // Fields of a directory placed nowhere stand for no bytes of the file.
  for (std::size_t row = 0; row < 5; ++row) EXPECT_EQ(table.BytesOf(row), std::nullopt) << row;
}

}  // namespace
}  // namespace morvane::directories
