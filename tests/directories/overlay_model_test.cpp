/*
 * Checks where a file's overlay begins, how large it is, what kind of data it is said to be and
 * how its first bytes are dumped. Images come from a section plan, with bytes appended or the file
 * size forced; OverlayInput works out the start and size, and BuildOverlayModel turns them into
 * boxes and hex rows. The start depends on the section table and the kind on the certificate
 * directory, so the tests vary those two separately.
 */
#include "directories/overlay_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;
using Boxes = std::vector<std::pair<int, std::string>>;

// The two-section image (its raw data end at 0xC00) with `extra` bytes 0x41, 0x42... appended.
Bytes WithOverlay(std::size_t extra, const test::ImagePlan& plan = test::TwoSectionPlan()) {
  Bytes bytes = test::BuildPe(plan);
  // The letters repeat after 26 bytes, which lets a dump row be predicted from its offset: byte 48
  // is 0x41 + 48 % 26 = 0x57, the W that opens the fourth row.
  for (std::size_t k = 0; k < extra; ++k) bytes.push_back(static_cast<std::uint8_t>(0x41 + k % 26));
  return bytes;
}

TEST(OverlayModelTest, StartSizeKindAndTheFirstSixtyFourBytes) {
  const pe::LoadedImage image = Load(WithOverlay(100));
  const pe::DirectoryInput input = OverlayInput(image);
  // For an overlay, `directory` carries a file offset, not an RVA: appended bytes belong to no
  // section and have no RVA.
  EXPECT_EQ(input.directory, 0xC00u);
  EXPECT_EQ(input.directorySize, 100u);
  const OverlayModel model = BuildOverlayModel(input);
  EXPECT_EQ(model.boxes, (Boxes{{overlay_box::kStart, "00000C00"},
                                {overlay_box::kSize, "00000064"},
                                {overlay_box::kKind, "其他数据"}}));
  EXPECT_EQ(model.bytes.columns, (Row{"FOA", "十六进制", "文本"}));
  // The overlay has 100 bytes, yet the dump stops at 64, while the size box still gives the full
  // 0x64.
  ASSERT_EQ(model.bytes.rows.size(), 4u) << "64 bytes, 16 a row";
  EXPECT_EQ(model.bytes.rows[0],
            (Row{"00000C00", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50", "ABCDEFGHIJKLMNOP"}));
  EXPECT_EQ(model.bytes.rows[3][0], "00000C30");
  EXPECT_EQ(model.bytes.rows[3][2], "WXYZABCDEFGHIJKL");
  EXPECT_EQ(model.bytes.BytesOf(3), (table::ByteRange{0xC30, 16}));
}

TEST(OverlayModelTest, AShortOverlayShowsItsBytesAlone) {
  Bytes bytes = WithOverlay(0);
  // Values around the printable range: 0x20 and 0x7E appear as themselves, whereas 0x00, 0x7F and
  // 0xFF become dots.
  bytes.insert(bytes.end(), {0x00, 0x7F, 0x20, 0x7E, 0xFF});
  const OverlayModel model = BuildOverlayModel(OverlayInput(Load(bytes)));
  EXPECT_EQ(model.bytes.rows, (std::vector<Row>{{"00000C00", "00 7F 20 7E FF", ".. ~."}}));
  EXPECT_EQ(model.bytes.BytesOf(0), (table::ByteRange{0xC00, 5})) << "a short row stands for its bytes";
}

// Whether the overlay is the certificate table (DataDirectory[4], a file offset and a Size).
TEST(OverlayModelTest, SaysWhetherItIsTheCertificateTable) {
  struct Case {
    const char* what;
    std::uint32_t offset, size;
    std::size_t extra;
    const char* kind;
  };
  // With 0x40 bytes appended the overlay spans 0xC00 to 0xC40. A table at 0xC10 of 0x20 bytes ends
  // at 0xC30 and lies inside it; one of 0x80 bytes would end at 0xC90, past the file, and does not
  // count as a certificate table.
  const Case cases[] = {
      {"exactly the table", 0xC00, 0x40, 0x40, "证书表"},
      {"the table and more", 0xC10, 0x20, 0x40, "证书表及其他数据"},
      {"the table running past the end", 0xC10, 0x80, 0x40, "其他数据"},
      {"a table inside a section", 0x400, 0x40, 0x40, "其他数据"},
      {"an empty table entry", 0xC00, 0, 0x40, "其他数据"},
  };
  for (const Case& c : cases) {
    test::ImagePlan plan = test::TwoSectionPlan();
    plan.directories[4] = {c.offset, c.size};
    const OverlayModel model = BuildOverlayModel(OverlayInput(Load(WithOverlay(c.extra, plan))));
    // Stops the test before the third box, the kind, is indexed.
    ASSERT_EQ(model.boxes.size(), 3u) << c.what;
    EXPECT_EQ(model.boxes[2].second, c.kind) << c.what;
  }
}

// Where the sections' raw data end, exactly as the section table says: no rounding to
// FileAlignment, sections without raw data skipped, the headers when no section has any.
TEST(OverlayModelTest, StartsWhereTheRawDataThatTheSectionTableDeclaresEnd) {
  struct Case {
    const char* what;
    std::function<void(test::ImagePlan&)> change;
    std::size_t fileSize;
    std::optional<std::uint32_t> start;  // none when there is no overlay
    std::uint32_t size;
  };
  // In the plan the second section's raw data run from 0xA00 to 0xC00. Cut to 0x1F0 bytes they end
  // at 0xBF0, which leaves 0x10 bytes of a 0xC00 file as overlay. Without them the start drops
  // back to 0xA00 and the overlay is 0x200 bytes. Raw data declared beyond the end of the file
  // leave no overlay, even though the file goes on past 0xC00.
  const Case cases[] = {
      {"the sections reach the end", [](test::ImagePlan&) {}, 0xC00, std::nullopt, 0},
      {"a byte more", [](test::ImagePlan&) {}, 0xC01, 0xC00, 1},
      {"an unaligned SizeOfRawData", [](test::ImagePlan& p) { p.sections[1].sizeOfRawData = 0x1F0; }, 0xC00,
       0xBF0, 0x10},
      {"the furthest section first in the table",
       [](test::ImagePlan& p) { std::swap(p.sections[0], p.sections[1]); }, 0xC20, 0xC00, 0x20},
      {"a section without raw data",
       [](test::ImagePlan& p) {
         p.sections[1] = {".bss", 0x2000, 0x200, 0xA00, 0};
       },
       0xC00, 0xA00, 0x200},
      {"no sections: past SizeOfHeaders",
       [](test::ImagePlan& p) {
         p.sections.clear();
         // With no section left to span, the image size is given by hand.
         p.sizeOfImage = 0x1000;
       },
       0x410, 0x400, 0x10},
      {"raw data past the end of the file", [](test::ImagePlan& p) { p.sections[1].sizeOfRawData = 0x10000; },
       0xC40, std::nullopt, 0},
      {"a raw data pointer past the end of the file",
       [](test::ImagePlan& p) { p.sections[1].pointerToRawData = 0x100000; }, 0xC40, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    test::ImagePlan plan = test::TwoSectionPlan();
    c.change(plan);
    // Set after the change has run, so the case's file size wins over whatever the callback did to
    // the plan.
    plan.fileSize = static_cast<std::uint32_t>(c.fileSize);
    const pe::LoadedImage image = Load(test::BuildPe(plan));
    const pe::DirectoryInput input = OverlayInput(image);
    EXPECT_EQ(input.directory, c.start) << c.what;
    EXPECT_EQ(input.directorySize, c.size) << c.what;
    // The remaining checks are for files without an overlay: one box that says so, with no start
    // or size box, and an empty dump.
    if (c.start) continue;
    EXPECT_EQ(BuildOverlayModel(input).boxes, (Boxes{{overlay_box::kKind, "无附加数据"}})) << c.what;
    EXPECT_TRUE(BuildOverlayModel(input).bytes.rows.empty()) << c.what;
  }
}

}  // namespace
}  // namespace morvane::directories
