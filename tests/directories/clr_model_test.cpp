/*
 * These tests check how the model built from a PE file's CLR data turns header fields, metadata
 * root and stream list into rows of text, notes and byte ranges. Most of them make an image in
 * memory, load it, pass it through ClrInput and BuildClrModel, and compare the resulting cells.
 * Damaged images must still give a model, with the readable rows kept and a note added where
 * reading stopped.
 */
#include "directories/clr_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using testing::DataFoa;
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;

// The two-section image with a COR20 header at RVA 0x2000 (file offset 0xA00) and its metadata
// root at RVA 0x2050 (0xA50); `change` may change the plan first and the bytes after.
pe::LoadedImage ClrImage(const std::function<void(test::ClrPlan&)>& plan = {},
                         const std::function<void(Bytes&)>& change = {}) {
  test::ImagePlan image = test::TwoSectionPlan();
  // Data directory 14 is the CLR header's slot. Its 0x48 bytes end at RVA 0x2048, so the root at
  // 0x2050 doesn't overlap them.
  image.directories[14] = {0x2000, 0x48};
  Bytes bytes = test::BuildPe(image);
  test::ClrPlan clr;
  clr.metadataRva = 0x2050;
  // The plan must change before PutClrHeader writes it out, while byte edits must come after, or
  // the header would overwrite them. An empty function means no change.
  if (plan) plan(clr);
  test::PutClrHeader(bytes, DataFoa(0x2000), DataFoa(0x2050), clr);
  if (change) change(bytes);
  return Load(bytes);
}

// Matches on the first cell and returns null if no row has that name. The pointer refers into the
// table, so the model must outlive it.
const Row* Find(const table::TableModel& table, const std::string& name) {
  for (const Row& row : table.rows)
    if (row[0] == name) return &row;
  return nullptr;
}

TEST(ClrModelTest, TheHeaderWithItsFlagsAndEntryPointTheMetadataRootAndItsStreams) {
  const pe::LoadedImage image = ClrImage([](test::ClrPlan& p) { p.flags = 0x00000009; });
  // The input carries a file offset, not the RVA 0x2000 stored in the directory.
  ASSERT_EQ(ClrInput(image).directory, 0xA00u);
  const ClrModel model = BuildClrModel(ClrInput(image));
  EXPECT_EQ(model.header.columns, (Row{"成员", "偏移量", "大小", "值", "说明"}));
  ASSERT_EQ(model.header.rows.size(), 19u);
  EXPECT_EQ(model.header.rows[0], (Row{"cb", "00000A00", "Dword", "00000048", ""}));
  EXPECT_EQ(*Find(model.header, "MajorRuntimeVersion"),
            (Row{"MajorRuntimeVersion", "00000A04", "Word", "0002", "2.5"}));
  // The note maps the RVA through its section: 0x2050 - 0x2000 + 0xA00 = 0xA50.
  EXPECT_EQ(*Find(model.header, "MetaData.VirtualAddress"),
            (Row{"MetaData.VirtualAddress", "00000A08", "Dword", "00002050", "FOA 00000A50"}));
  EXPECT_EQ(*Find(model.header, "Flags"),
            (Row{"Flags", "00000A10", "Dword", "00000009", "ILONLY | STRONGNAMESIGNED"}));
  // A token's top byte picks the table and the low three bytes the row, so 06000001 is row 1 of
  // MethodDef.
  EXPECT_EQ(*Find(model.header, "EntryPointToken"),
            (Row{"EntryPointToken", "00000A14", "Dword", "06000001", "MethodDef #1"}));
  EXPECT_EQ(model.header.rows.back(), (Row{"ManagedNativeHeader.Size", "00000A44", "Dword", "00000000", ""}));

  // The version text has 10 characters, padded with zeros to the Length of 12, so Flags follows at
  // 0xA60 + 12 = 0xA6C.
  EXPECT_EQ(model.metadata.rows, (std::vector<Row>{{"Signature", "00000A50", "Dword", "424A5342", "BSJB"},
                                                   {"MajorVersion", "00000A54", "Word", "0001", ""},
                                                   {"MinorVersion", "00000A56", "Word", "0001", ""},
                                                   {"Reserved", "00000A58", "Dword", "00000000", ""},
                                                   {"Length", "00000A5C", "Dword", "0000000C", ""},
                                                   {"Version", "00000A60", "Byte[12]", "v4.0.30319", ""},
                                                   {"Flags", "00000A6C", "Word", "0000", ""},
                                                   {"Streams", "00000A6E", "Word", "0003", ""}}));
  EXPECT_EQ(model.streams.columns, (Row{"序号", "名称", "Offset", "Size", "FOA"}));
  // Stream offsets count from the metadata root, not the file start: 0x6C + 0xA50 = 0xABC.
  EXPECT_EQ(model.streams.rows,
            (std::vector<Row>{{"00000001", "#~", "0000006C", "00000100", "00000ABC"},
                              {"00000002", "#Strings", "0000016C", "00000040", "00000BBC"},
                              {"00000003", "#GUID", "000001AC", "00000010", "00000BFC"}}));
  EXPECT_TRUE(model.header.notes.empty());
  EXPECT_TRUE(model.metadata.notes.empty());
  EXPECT_TRUE(model.streams.notes.empty());
  // A field's row stands for its bytes, the version for its padded string, a stream for its data.
  EXPECT_EQ(model.header.BytesOf(3), (table::ByteRange{0xA08, 4}));
  EXPECT_EQ(model.metadata.BytesOf(1), (table::ByteRange{0xA54, 2}));
  EXPECT_EQ(model.metadata.BytesOf(5), (table::ByteRange{0xA60, 12}));
  EXPECT_EQ(model.streams.BytesOf(1), (table::ByteRange{0xBBC, 0x40}));
}

TEST(ClrModelTest, ANativeEntryPointIsAnRva) {
  // The flag 0x10 changes both the row's name and how its value is explained. The image is a
  // temporary gone after this statement, so the model has to own its text.
  const ClrModel model = BuildClrModel(ClrInput(ClrImage([](test::ClrPlan& p) {
    p.flags = 0x00000011;
    p.entryPoint = 0x1010;
  })));
  EXPECT_EQ(Find(model.header, "EntryPointToken"), nullptr);
  EXPECT_EQ(*Find(model.header, "EntryPointRVA"),
            (Row{"EntryPointRVA", "00000A14", "Dword", "00001010", "FOA 00000410"}));
  EXPECT_EQ((*Find(model.header, "Flags"))[4], "ILONLY | NATIVE_ENTRYPOINT");
}

TEST(ClrModelTest, FlagsAreNamedBitByBitAndOtherBitsKeptInHex) {
  EXPECT_EQ(ClrFlagsText(0), "");
  EXPECT_EQ(ClrFlagsText(0x00030006), "32BITREQUIRED | IL_LIBRARY | TRACKDEBUGDATA | 32BITPREFERRED");
  // Bits without a name are gathered into one hex number: 0x80000101 less ILONLY (1) leaves
  // 80000100.
  EXPECT_EQ(ClrFlagsText(0x80000101), "ILONLY | 80000100");
}

// Headers and roots that the file does not hold whole: each stops with a note, never reads past
// the end of the file, and a count from the file never drives a walk further than the file goes.
TEST(ClrModelTest, StopsWhereTheFileEndsOrTheRootIsNotOne) {
  struct Case {
    const char* what;
    std::function<void(test::ClrPlan&)> plan;
    std::function<void(Bytes&)> change;
    std::size_t metadataRows, streamRows;
    std::size_t notes;  // of the three lists together
  };
  // With 65,535 streams claimed, headers start at 0xA70 and the three real ones take 12 + 20 + 16
  // bytes, up to 0xAA0. An empty one takes 12 bytes, 8 plus a padded name, so 29 more fit before
  // the file ends at 0xC00, giving 32 rows. The oversized Length keeps the five fields up to
  // Length itself.
  const Case cases[] = {
      {"no BSJB", {}, [](Bytes& b) { test::Put32(b, DataFoa(0x2050), 0x424A5343); }, 1, 0, 1},
      {"a metadata root in no section", [](test::ClrPlan& p) { p.metadataRva = 0x9000; }, {}, 0, 0, 1},
      {"a version Length of nearly 4 GiB",
       {},
       [](Bytes& b) { test::Put32(b, DataFoa(0x205C), 0xFFFFFFF0); },
       5,
       0,
       1},
      {"65,535 streams in a file that ends: empty headers of zero bytes, then a note",
       {},
       [](Bytes& b) { test::Put16(b, DataFoa(0x206E), 0xFFFF); },
       8,
       32,
       1},
      {"a stream name without its zero byte within 32 bytes",
       {},
       [](Bytes& b) {
         // RVA 0x2098 is the name of the third stream header, so the two streams before it stay
         // listed.
         for (std::size_t k = 0; k < 32; ++k) test::Put8(b, DataFoa(0x2098) + k, 'x');
       },
       8,
       2,
       1},
  };
  for (const Case& c : cases) {
    const ClrModel model = BuildClrModel(ClrInput(ClrImage(c.plan, c.change)));
    // The damage lies in or beyond the root, so the header list stays complete in each case.
    EXPECT_EQ(model.header.rows.size(), 19u) << c.what;
    EXPECT_EQ(model.metadata.rows.size(), c.metadataRows) << c.what;
    EXPECT_EQ(model.streams.rows.size(), c.streamRows) << c.what;
    EXPECT_EQ(model.header.notes.size() + model.metadata.notes.size() + model.streams.notes.size(), c.notes)
        << c.what;
  }
}

TEST(ClrModelTest, AHeaderCutByTheEndOfTheFileShowsTheFieldsItHolds) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[14] = {0x21F0, 0x48};  // 16 bytes before the end of the file
  Bytes bytes = test::BuildPe(plan);
  // The 16 bytes left hold cb, both version words and the two MetaData fields. Flags would start
  // at 0xC00, the end of the file, so its row keeps name and offset but has an empty value.
  test::Put32(bytes, DataFoa(0x21F0), 0x48);
  const ClrModel model = BuildClrModel(ClrInput(Load(bytes)));
  ASSERT_EQ(model.header.rows.size(), 19u);
  EXPECT_EQ(model.header.rows[4], (Row{"MetaData.Size", "00000BFC", "Dword", "00000000", ""}));
  EXPECT_EQ(model.header.rows[5], (Row{"Flags", "00000C00", "Dword", "", ""}));
  EXPECT_EQ(model.header.notes.size(), 1u);
  EXPECT_TRUE(model.metadata.rows.empty());
}

TEST(ClrModelTest, NoDirectoryNoRows) {
  const ClrModel model = BuildClrModel(ClrInput(Load(test::BuildPe(test::TwoSectionPlan()))));
  EXPECT_TRUE(model.header.rows.empty());
  // The columns are set even without a directory, so an empty list still has its headings.
  EXPECT_EQ(model.header.columns.size(), 5u);
  EXPECT_EQ(model.streams.columns.size(), 5u);
}

}  // namespace
}  // namespace morvane::directories
