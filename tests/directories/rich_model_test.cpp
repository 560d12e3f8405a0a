/*
 * Writes whole and broken Rich headers into the DOS stub of a built image and checks what is read
 * back from them. The model tests edit StubImage's bytes, parse them with Load, and hand
 * RichInput's result to BuildRichModel; the checksum test calls RichChecksum on the bytes
 * directly. Edits must come before Load, which takes its bytes by value and so would not see later
 * ones.
 */
#include "directories/rich_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"
#include "table/number_text.h"

namespace morvane::directories {
namespace {

using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;
using Boxes = std::vector<std::pair<int, std::string>>;

// The two-section image with room for a stub: the NT headers at 0x100.
Bytes StubImage() {
  test::ImagePlan plan = test::TwoSectionPlan();
  // Leaves 0xC0 bytes between the end of the DOS header at 0x40 and the NT headers; the longest
  // case below uses them up exactly.
  plan.e_lfanew = 0x100;
  return test::BuildPe(plan);
}

// Comp id and count. The id's high word is the product and its low word the build: 0x01035E3B
// splits into 0x0103 and 0x5E3B, which is 24123.
const std::vector<test::RichEntry> kEntries = {{0x01035E3B, 19}, {0x00010000, 173}, {0x00FF5E92, 1}};

TEST(RichModelTest, DecodesEachEntryAndFindsTheChecksumRight) {
  Bytes bytes = StubImage();
  const std::uint32_t key = test::PutRichHeader(bytes, 0x80, kEntries);
  const pe::LoadedImage image = Load(bytes);
  // 0x80 + 4 for DanS + 12 of padding + 3 * 8 for the entries = 0xA8.
  ASSERT_EQ(RichInput(image).directory, 0xA8u) << "\"Rich\" after DanS, its padding and three entries";
  const RichModel model = BuildRichModel(RichInput(image));
  const std::string keyText = table::Hex8(key);
  // Key and checksum show the same text because PutRichHeader was given no key of its own here.
  EXPECT_EQ(model.boxes, (Boxes{{rich_box::kKey, keyText},
                                {rich_box::kStart, "00000080"},
                                {rich_box::kChecksum, keyText},
                                {rich_box::kValid, "正确"}}));
  EXPECT_EQ(model.entries.columns, (Row{"序号", "FOA", "CompID", "ProductId", "Build", "Count"}));
  EXPECT_EQ(model.entries.rows,
            (std::vector<Row>{{"00000001", "00000090", "01035E3B", "0103", "24123", "19"},
                              {"00000002", "00000098", "00010000", "0001", "0", "173"},
                              {"00000003", "000000A0", "00FF5E92", "00FF", "24210", "1"}}));
  EXPECT_TRUE(model.notes.empty());
  EXPECT_EQ(model.entries.BytesOf(2), (table::ByteRange{0xA0, 8})) << "an entry's two words";
}

// A key that is not the checksum still decodes the entries (they are XORed with it), but the
// checksum computed from the file differs.
TEST(RichModelTest, AKeyThatIsNotTheChecksumIsWrong) {
  Bytes bytes = StubImage();
  const std::uint32_t right = test::RichChecksum(bytes, 0x80, kEntries);
  // One flipped bit is enough to make the stored key differ from the checksum; the entries are
  // encoded with this same wrong key, so they still decode.
  test::PutRichHeader(bytes, 0x80, kEntries, right ^ 0x00010000);
  const RichModel model = BuildRichModel(RichInput(Load(bytes)));
  ASSERT_EQ(model.boxes.size(), 4u);
  EXPECT_EQ(model.boxes[2].second, table::Hex8(right));
  EXPECT_EQ(model.boxes[3].second, "错误");
  EXPECT_EQ(model.entries.rows.size(), 3u);
  EXPECT_EQ(model.entries.rows[0][2], "01035E3B");
}

TEST(RichModelTest, TheChecksumSkipsELfanewAndCountsEveryOtherByteBeforeDanS) {
  const Bytes bytes = StubImage();
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> entries = {{0x01035E3B, 19}};
  const pe::ByteView view(bytes.data(), bytes.size());
  const std::uint32_t sum = RichChecksum(view, 0x80, entries);
  EXPECT_EQ(sum, test::RichChecksum(bytes, 0x80, {{0x01035E3B, 19}}));
  Bytes lfanew = bytes;
  // The low byte of e_lfanew. DanS's offset is passed in as 0x80, so this edit does not move the
  // range being summed.
  lfanew[0x3C] ^= 0xFF;
  EXPECT_EQ(RichChecksum(pe::ByteView(lfanew.data(), lfanew.size()), 0x80, entries), sum);
  // The first byte, the neighbours on both sides of e_lfanew's four bytes, and the last byte
  // before DanS.
  for (const std::size_t at : {std::size_t{0x00}, std::size_t{0x3B}, std::size_t{0x40}, std::size_t{0x7F}}) {
    Bytes changed = bytes;
    changed[at] ^= 0x01;
    EXPECT_NE(RichChecksum(pe::ByteView(changed.data(), changed.size()), 0x80, entries), sum) << at;
  }
  // Each entry's comp id turns by its count, modulo 32: 33 turns as 1 does.
  EXPECT_EQ(RichChecksum(view, 0x80, {{0x80000001, 33}}), RichChecksum(view, 0x80, {{0x80000001, 1}}));
  // Subtracting the sum without entries leaves the entry's share: 0x80000001 turned left by one is
  // 3, as the top bit wraps round to bit 0.
  EXPECT_EQ(RichChecksum(view, 0x80, {{0x80000001, 1}}) - RichChecksum(view, 0x80, {}), 0x00000003u);
}

// Stubs that are not a whole Rich header: each gives what can be read and a note, never more.
TEST(RichModelTest, StopsAtWhatTheStubDoesNotHold) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    std::optional<std::uint32_t> rich;  // where RichInput finds "Rich"; none for nowhere
    std::size_t boxes, rows, notes;
  };
  const Case cases[] = {
      {"no Rich header", [](Bytes&) {}, std::nullopt, 0, 0, 0},
      {"\"Rich\" without \"DanS\"",
       [](Bytes& b) {
         test::Put32(b, 0x90, 0x68636952);
         // Some key must follow "Rich", but nothing before it decodes to DanS with this one, so no
         // entries can be listed.
         test::Put32(b, 0x94, 0x12345678);
       },
       0x90, 1, 0, 1},
      {"\"Rich\" whose key would be the NT headers", [](Bytes& b) { test::Put32(b, 0xFC, 0x68636952); },
       std::nullopt, 0, 0, 0},
      {"\"DanS\" with no entries", [](Bytes& b) { test::PutRichHeader(b, 0x40, {}); }, 0x50, 4, 0, 0},
      {"\"DanS\" at the end of the DOS header, before a long stub",
       [](Bytes& b) {
         // The largest header this stub can hold: 0x40 + 16 + 21 * 8 = 0xF8 for "Rich", and its
         // key ends at 0x100, where the NT headers begin.
         test::PutRichHeader(b, 0x40, std::vector<test::RichEntry>(21, {0x00010000, 1}));
       },
       0xF8, 4, 21, 0},
  };
  for (const Case& c : cases) {
    Bytes bytes = StubImage();
    c.change(bytes);
    const pe::LoadedImage image = Load(bytes);
    EXPECT_EQ(RichInput(image).directory, c.rich) << c.what;
    const RichModel model = BuildRichModel(RichInput(image));
    EXPECT_EQ(model.boxes.size(), c.boxes) << c.what;
    EXPECT_EQ(model.entries.rows.size(), c.rows) << c.what;
    EXPECT_EQ(model.notes.size(), c.notes) << c.what;
    if (c.boxes == 4) {
      EXPECT_EQ(model.boxes[3].second, "正确") << c.what;
    }
  }
}

}  // namespace
}  // namespace morvane::directories
