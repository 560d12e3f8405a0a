/*
 * Checks the tables built from a PE image's headers: field names, file offsets, sizes, values and
 * the bytes behind a row. Images come from an ImagePlan through BuildPe and are parsed before a
 * table is built, so the offsets follow from e_lfanew and the optional header's format. Distinct
 * values are planted in the fields under test, so that a shifted offset or swapped column shows up
 * as a wrong cell. One case calls BuildFieldTable directly, on bytes cut short in the middle of a
 * field.
 */
#include "header_tables/header_tables.h"

#include <gtest/gtest.h>

#include "header_tables/field_table.h"
#include "support/pe_builder.h"

namespace morvane::header_tables {
namespace {

using test::BuildPe;
using test::ImagePlan;
using Row = std::vector<std::string>;

pe::LoadedImage Parse(std::vector<std::uint8_t> bytes) {
  pe::LoadedImage image;
  image.AdoptBuffer(std::move(bytes));
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
  // an image cannot do.
  EXPECT_EQ(image.ParseImage(), pe::LoadFailure::None);
  return image;
}

TEST(HeaderTablesTest, DosHeaderHasNineteenRowsWithArraysAsOneRowEach) {
  auto bytes = BuildPe(test::TwoSectionPlan());
  // Four different words in e_res, so the expected text also fixes their order.
  for (std::size_t i = 0; i < 4; ++i)
    test::Put16(bytes, 0x1C + 2 * i, static_cast<std::uint16_t>(0x1111 * (i + 1)));
  // 0x28 + 18 is the last of e_res2's ten words; losing the end of the array would lose BEEF.
  test::Put16(bytes, 0x28 + 18, 0xBEEF);
  const auto table = BuildDosHeaderTable(Parse(bytes));
  EXPECT_EQ(table.columns, (Row{"成员", "偏移量", "大小", "值"}));
  ASSERT_EQ(table.rows.size(), 19u);
  EXPECT_EQ(table.rows[0], (Row{"e_magic", "00000000", "Word", "5A4D"}));
  EXPECT_EQ(table.rows[13], (Row{"e_ovno", "0000001A", "Word", "0000"}));
  EXPECT_EQ(table.rows[14], (Row{"e_res", "0000001C", "Word", "1111 2222 3333 4444"}));
  // e_res takes one row but eight bytes, so the next offset is 0x1C + 8 = 0x24.
  EXPECT_EQ(table.rows[15], (Row{"e_oemid", "00000024", "Word", "0000"}));
  EXPECT_EQ(table.rows[17],
            (Row{"e_res2", "00000028", "Word", "0000 0000 0000 0000 0000 0000 0000 0000 0000 BEEF"}));
  EXPECT_EQ(table.rows[18], (Row{"e_lfanew", "0000003C", "Dword", "00000080"}));
}

TEST(HeaderTablesTest, NtFileAndOptionalOffsetsFollowLfanew) {
  ImagePlan plan = test::TwoSectionPlan();
  // Not the 0x80 seen in the DOS test, so an offset that ignores e_lfanew fails. The signature is
  // at 0xF8, the file header 4 bytes on at 0xFC, and the optional header 20 bytes after that at
  // 0x110.
  plan.e_lfanew = 0xF8;
  plan.majorLinkerVersion = 14;
  const auto image = Parse(BuildPe(plan));

  const auto nt = BuildNtHeadersTable(image);
  ASSERT_EQ(nt.rows.size(), 1u);
  EXPECT_EQ(nt.rows[0], (Row{"Signature", "000000F8", "Dword", "00004550"}));

  const auto file = BuildFileHeaderTable(image);
  ASSERT_EQ(file.rows.size(), 7u);
  EXPECT_EQ(file.rows[0], (Row{"Machine", "000000FC", "Word", "014C"}));
  EXPECT_EQ(file.rows[1], (Row{"NumberOfSections", "000000FE", "Word", "0002"}));
  EXPECT_EQ(file.rows[6], (Row{"Characteristics", "0000010E", "Word", "0102"}));

  const auto optional = BuildOptionalHeaderTable(image);
  ASSERT_EQ(optional.rows.size(), 30u);
  EXPECT_EQ(optional.rows[0], (Row{"Magic", "00000110", "Word", "010B"}));
  // A Byte field is shown with two hex digits: 14 becomes 0E.
  EXPECT_EQ(optional.rows[1], (Row{"MajorLinkerVersion", "00000112", "Byte", "0E"}));
  EXPECT_EQ(optional.rows[2], (Row{"MinorLinkerVersion", "00000113", "Byte", "00"}));
  EXPECT_EQ(optional.rows[9], (Row{"ImageBase", "0000012C", "Dword", "00400000"}));
  EXPECT_EQ(optional.rows[10], (Row{"SectionAlignment", "00000130", "Dword", "00001000"}));
  EXPECT_EQ(optional.rows[22], (Row{"Subsystem", "00000154", "Word", "0002"}));
  EXPECT_EQ(optional.rows[29], (Row{"NumberOfRvaAndSizes", "0000016C", "Dword", "00000010"}));
}

TEST(HeaderTablesTest, APe32PlusOptionalHeaderHasQwordsAndNoBaseOfData) {
  ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  // Uses more than 32 bits, so a value cut to a Dword would be noticed.
  plan.imageBase64 = 0x00007FF612340000;
  plan.directories[1] = {0x2010, 0x28};
  const auto image = Parse(BuildPe(plan));

  const auto optional = BuildOptionalHeaderTable(image);
  ASSERT_EQ(optional.rows.size(), 29u);
  EXPECT_EQ(optional.rows[0], (Row{"Magic", "00000098", "Word", "020B"}));
  EXPECT_EQ(optional.rows[7], (Row{"BaseOfCode", "000000AC", "Dword", "00000000"}));
  EXPECT_EQ(optional.rows[8], (Row{"ImageBase", "000000B0", "Qword", "00007FF612340000"}));
  // Still 0x20 into the optional header, as in PE32: the eight-byte ImageBase fills the room of
  // BaseOfData and the four-byte ImageBase. Just the row index drops by one.
  EXPECT_EQ(optional.rows[9], (Row{"SectionAlignment", "000000B8", "Dword", "00001000"}));
  EXPECT_EQ(optional.rows[23], (Row{"SizeOfStackReserve", "000000E0", "Qword", "0000000000100000"}));
  EXPECT_EQ(optional.rows[26], (Row{"SizeOfHeapCommit", "000000F8", "Qword", "0000000000001000"}));
  // The four stack and heap sizes take eight bytes each from 0xE0, which puts LoaderFlags at
  // 0x100.
  EXPECT_EQ(optional.rows[27], (Row{"LoaderFlags", "00000100", "Dword", "00000000"}));
  EXPECT_EQ(optional.rows[28], (Row{"NumberOfRvaAndSizes", "00000104", "Dword", "00000010"}));

  // The directories follow at 0x108, and a Qword cut by the end of the file shows no value.
  EXPECT_EQ(BuildDataDirectoryTable(image).rows[1],
            (Row{"Import Directory", "00002010", "00000A10", "00000028"}));
  auto cut = BuildPe(plan);
  // ImageBase spans 0xB0 to 0xB7, so four of its eight bytes remain. The row keeps its name,
  // offset and size, and the value is left empty instead of showing half a number.
  cut.resize(0xB4);
  // The offset is relative to the base passed below: 0x98 + 0x18 = 0xB0.
  const FieldRow imageBase[] = {{"ImageBase", 0x18, 8}};
  EXPECT_EQ(BuildFieldTable(pe::ByteView(cut.data(), cut.size()), 0x98, imageBase).rows[0],
            (Row{"ImageBase", "000000B0", "Qword", ""}));
}

TEST(HeaderTablesTest, DataDirectoryHasFifteenRowsTranslatedThroughTheLayout) {
  ImagePlan plan = test::TwoSectionPlan();
  // Smaller than the indexes 4 and 9 filled in below, whose values must be shown all the same.
  plan.numberOfRvaAndSizes = 4;
  plan.directories[1] = {0x2010, 0x28};
  plan.directories[4] = {0x1800, 0x100};  // in no section's raw data
  plan.directories[9] = {0x300, 0x18};    // inside the headers
  // Values that would stand out if a sixteenth row were ever added.
  plan.directories[15] = {0x9999, 0x9999};
  const auto table = BuildDataDirectoryTable(Parse(BuildPe(plan)));
  EXPECT_EQ(table.columns, (Row{"名称", "RVA", "FOA", "SIZE"}));
  ASSERT_EQ(table.rows.size(), 15u) << "whatever NumberOfRvaAndSizes says, and never entry 15";
  EXPECT_EQ(table.rows[0], (Row{"Export Directory", "00000000", "00000000", "00000000"}));
  EXPECT_EQ(table.rows[1], (Row{"Import Directory", "00002010", "00000A10", "00000028"}));
  // The FOA column translates this address like an RVA and finds no place for it, although BytesOf
  // treats it as a file offset, as the test of row bytes below shows.
  EXPECT_EQ(table.rows[4], (Row{"Security Directory", "00001800", "00000000", "00000100"}));
  EXPECT_EQ(table.rows[9], (Row{"Tls Directory", "00000300", "00000300", "00000018"}));
  const char* names[] = {"Export Directory",
                         "Import Directory",
                         "Resource Directory",
                         "Exception Directory",
                         "Security Directory",
                         "Base Relocation Table",
                         "Debug Directory",
                         "Architecture Specific Data",
                         "RVA Of GP",
                         "Tls Directory",
                         "Load Configuration Directory",
                         "Bound Import Directory In Headers",
                         "Import Address Table",
                         "Delay Load Import Descriptors",
                         "COM Runtime Description"};
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(table.rows[i][0], names[i]);
}

TEST(HeaderTablesTest, SectionTableNamesAndColumnOrder) {
  ImagePlan plan;
  // The first name fills all eight bytes and leaves no room for a terminating zero. The second is
  // given its length, since a plain literal would end at the embedded zero.
  plan.sections = {
      {".textbss", 0x1000, 0x1234, 0x400, 0x200, 0x60000020},
      {std::string(".a\0zz", 5), 0x2000, 0x10, 0x600, 0x200, 0xC0000040},
      {"\xBD\xDA", 0x3000, 0x10, 0x800, 0x200, 0x40000040},  // GBK for 节
  };
  const auto table = BuildSectionTable(Parse(BuildPe(plan)));
  EXPECT_EQ(table.columns,
            (Row{"Name", "Virtual Address", "Virtual Size", "Raw Address", "Raw Size", "Characteristics"}));
  ASSERT_EQ(table.rows.size(), 3u);
  // Each number differs from the others, so swapped columns are caught. The order is not that of
  // the section header, which stores VirtualSize before VirtualAddress and the raw size before the
  // raw address.
  EXPECT_EQ(table.rows[0], (Row{".textbss", "00001000", "00001234", "00000400", "00000200", "60000020"}));
  EXPECT_EQ(table.rows[1][0], ".a") << "bytes after an embedded zero are not shown";
  EXPECT_EQ(table.rows[2][0], "节");
}

// Each row stands for bytes of the file, which the byte view opens at: a field's own (an array's
// every word), a directory's (the Security entry's address is a file offset; an absent directory
// or one in no section has none), a section's raw data.
TEST(HeaderTablesTest, EachRowGivesTheBytesItStandsFor) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.directories[1] = {0x2010, 0x28};
  // The range comes back as 0x1800 with size 0x100 although the image is 0xC00 bytes long: BytesOf
  // does not clip a directory to the end of the file.
  plan.directories[4] = {0x1800, 0x100};
  plan.directories[5] = {0x5000, 0x10};  // in no section
  const auto image = Parse(BuildPe(plan));
  const struct {
    table::TableModel table;
    std::size_t row;
    std::optional<table::ByteRange> bytes;
  } cases[] = {
      {BuildDosHeaderTable(image), 0, table::ByteRange{0, 2}},          // e_magic
      {BuildDosHeaderTable(image), 14, table::ByteRange{0x1C, 8}},      // e_res: four words
      {BuildDosHeaderTable(image), 18, table::ByteRange{0x3C, 4}},      // e_lfanew
      {BuildNtHeadersTable(image), 0, table::ByteRange{0x80, 4}},       // Signature
      {BuildFileHeaderTable(image), 6, table::ByteRange{0x96, 2}},      // Characteristics
      {BuildOptionalHeaderTable(image), 9, table::ByteRange{0xB4, 4}},  // ImageBase
      {BuildDataDirectoryTable(image), 0, std::nullopt},                // no export directory
      {BuildDataDirectoryTable(image), 1, table::ByteRange{0xA10, 0x28}},
      {BuildDataDirectoryTable(image), 4, table::ByteRange{0x1800, 0x100}},
      {BuildDataDirectoryTable(image), 5, std::nullopt},
      {BuildSectionTable(image), 1, table::ByteRange{0xA00, 0x200}},
  };
  for (const auto& c : cases) {
    // rowBytes runs parallel to rows, so rows without bytes need an entry as well.
    EXPECT_EQ(c.table.rowBytes.size(), c.table.rows.size()) << c.table.rows[c.row][0];
    EXPECT_EQ(c.table.BytesOf(c.row), c.bytes) << c.table.rows[c.row][0];
  }
  // A PE32+ image's Qword field.
  const auto wide = Parse(BuildPe(test::Pe32PlusPlan(test::TwoSectionPlan())));
  // Row 8 is ImageBase here, where PE32 has it in row 9.
  EXPECT_EQ(BuildOptionalHeaderTable(wide).BytesOf(8), (table::ByteRange{0xB0, 8}));
}

TEST(HeaderTablesTest, NoSectionsGivesTitlesOnly) {
  // A default plan has no sections; the six titles must not depend on there being a row.
  const auto table = BuildSectionTable(Parse(BuildPe(ImagePlan{})));
  EXPECT_EQ(table.columns.size(), 6u);
  EXPECT_TRUE(table.rows.empty());
}

}  // namespace
}  // namespace morvane::header_tables
