/*
 * Checks the resource tree, its notes, and the boxes filled when a tree item is selected. Helpers
 * write directories, entries, names and data entries at offsets from the root; BuildResourceModel
 * then yields types and the names below them, and BuildResourceSelection goes one level deeper, to
 * the first language's data. A tree node is identified by the file offset of its entry, which
 * PutEntry returns and the selection takes back. Broken counts and offsets must shorten the lists
 * and leave a note, without a read past the file.
 */
#include "directories/resource_model.h"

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
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Boxes = std::vector<std::pair<int, std::string>>;

// The root directory lies at RVA 0x2000, file offset 0xA00, in a .data section of 0x1000 raw
// bytes that ends the file at 0x1A00. Offsets below are relative to the root, as the format's are.
constexpr std::uint32_t kRoot = 0xA00;
// Cases that cut a structure short place it by counting back from this end.
constexpr std::uint32_t kFileEnd = 0x1A00;
// The high bit of an entry's two fields. In Name it means that the low 31 bits are the offset of a
// string, not an ID; in OffsetToData, that they lead to another directory, not to a data entry.
constexpr std::uint32_t kSubdirectory = 0x80000000;

Bytes ResourceImage() {
  test::ImagePlan plan = test::TwoSectionPlan();
  // Section data begin at 0xA00, so 0x1000 bytes put the end of the file at 0x1A00.
  plan.sections[1].sizeOfRawData = 0x1000;
  plan.directories[2] = {0x2000, 0x1000};
  return test::BuildPe(plan);
}

// Writes just the two counts that close the 16-byte header. They are independent of the entries
// written, so a test can claim more than exist. Named entries come before ID entries, and callers
// must number them in that order.
void PutDirectory(Bytes& b, std::uint32_t at, std::uint16_t named, std::uint16_t ids) {
  Put16(b, kRoot + at + 12, named);
  Put16(b, kRoot + at + 14, ids);
}
// Entry k of the directory at `at`; returns the entry's file offset.
std::uint32_t PutEntry(Bytes& b, std::uint32_t directory, std::uint32_t k, std::uint32_t name,
                       std::uint32_t offsetToData) {
  // Entries are 8 bytes each and start right after the header: entry 1 of the root is at 0xA00 +
  // 16 + 8 = 0xA18.
  const std::uint32_t entry = kRoot + directory + 16 + 8 * k;
  Put32(b, entry, name);
  Put32(b, entry + 4, offsetToData);
  return entry;
}
// Writes a 16-bit length, counted in units and not in bytes, then the units with no terminator.
void PutName(Bytes& b, std::uint32_t at, const std::vector<std::uint16_t>& units) {
  Put16(b, kRoot + at, static_cast<std::uint16_t>(units.size()));
  for (std::size_t u = 0; u < units.size(); ++u) Put16(b, kRoot + at + 2 + 2 * u, units[u]);
}
// Widens each char to one unit. Meant for ASCII, since a negative char would be sign-extended.
std::vector<std::uint16_t> Units(const std::string& text) {
  return {text.begin(), text.end()};
}
// The RVA is relative to the image, unlike the offsets in the directories, which count from the
// root.
void PutData(Bytes& b, std::uint32_t at, std::uint32_t rva, std::uint32_t size) {
  Put32(b, kRoot + at, rva);
  Put32(b, kRoot + at + 4, size);
}

// Labels of the given level alone; children are not visited.
std::vector<std::string> Labels(const std::vector<ResourceNode>& nodes) {
  std::vector<std::string> labels;
  labels.reserve(nodes.size());
  for (const auto& node : nodes) labels.push_back(node.label);
  return labels;
}

// Root: a named type "MYTYPE" with a named resource "Hello" (data in .text) and resource 3 (data in
// no section); the icons with ten resources whose language directories are of every kind; "zz"
// with an empty subdirectory; type 24 pointing straight at a data entry; type 0.
struct Demo {
  // Initialised before the constructor body runs, so the body can patch the finished image.
  Bytes bytes = ResourceImage();
  // File offsets of entries, as the tree nodes are expected to carry them.
  std::uint32_t myType, icons, zz, type24, type0, hello, three;
  std::uint32_t iconData, iconDirect, iconEmpty, iconFarData;

  Demo() {
    Bytes& b = bytes;
    // One named and four ID entries fill 16 + 5 * 8 = 0x38 bytes, well short of the next directory
    // at 0x100. The offsets below are spaced so that no structure overlaps another.
    PutDirectory(b, 0, 1, 4);
    myType = PutEntry(b, 0, 0, kSubdirectory | 0x300, kSubdirectory | 0x100);
    icons = PutEntry(b, 0, 1, 3, kSubdirectory | 0x200);
    zz = PutEntry(b, 0, 2, 13, kSubdirectory | 0x280);
    type24 = PutEntry(b, 0, 3, 24, 0x400);
    type0 = PutEntry(b, 0, 4, 0, kSubdirectory | 0x280);
    PutName(b, 0x300, Units("MYTYPE"));

    PutDirectory(b, 0x100, 1, 1);
    hello = PutEntry(b, 0x100, 0, kSubdirectory | 0x320, kSubdirectory | 0x180);
    three = PutEntry(b, 0x100, 1, 3, kSubdirectory | 0x1A0);
    PutName(b, 0x320, Units("Hello"));
    PutDirectory(b, 0x180, 0, 1);  // languages of "Hello": data in .text
    PutEntry(b, 0x180, 0, 0x804, 0x400);
    PutDirectory(b, 0x1A0, 0, 2);  // languages of 3: data in no section
    // The first language leads to unplaceable data and the second to good data. Selecting resource
    // 3 must show nothing, which proves that the second is not tried.
    PutEntry(b, 0x1A0, 0, 0x804, 0x410);
    PutEntry(b, 0x1A0, 1, 0x409, 0x400);
    PutDirectory(b, 0x1C0, 0, 1);  // a language whose data entry lies beyond the file
    PutEntry(b, 0x1C0, 0, 0x804, 0x7FFFFFF0);
    PutDirectory(b, 0x1E0, 0, 1);  // a first entry that is itself a subdirectory
    PutEntry(b, 0x1E0, 0, 0x804, kSubdirectory | 0x180);
    // RVA 0x1234 lies in .text, at file offset 0x634.
    PutData(b, 0x400, 0x1234, 0x56);
    PutData(b, 0x410, 0x9000, 0x10);

    PutDirectory(b, 0x200, 0, 10);
    // Gives the ten icons one shared language directory first; the lines below overwrite entries 6
    // to 9 with the special kinds, so they must come after this loop.
    for (std::uint32_t k = 0; k < 10; ++k) PutEntry(b, 0x200, k, k + 1, kSubdirectory | 0x180);
    // File offset of the first icon entry; tests add 8 per entry to reach the others.
    iconData = kRoot + 0x200 + 16;
    iconDirect = PutEntry(b, 0x200, 6, 7, 0x400);
    iconEmpty = PutEntry(b, 0x200, 7, 8, kSubdirectory | 0x280);
    iconFarData = PutEntry(b, 0x200, 8, 9, kSubdirectory | 0x1C0);
    PutEntry(b, 0x200, 9, 10, kSubdirectory | 0x1E0);
    PutDirectory(b, 0x280, 0, 0);
    EXPECT_EQ(b.size(), kFileEnd);
  }
};

TEST(ResourceModelTest, BuildsTheTwoLevelTreeAndTheRootCounts) {
  const Demo demo;
  const auto image = Load(demo.bytes);
  const ResourceModel model = BuildResourceModel(ResourceInput(image));
  // The counts are shown in four hexadecimal digits.
  EXPECT_EQ(model.namedEntries, "0001");
  EXPECT_EQ(model.idEntries, "0004");
  ASSERT_EQ(model.tree.size(), 5u);
  // A name is shown in quotes and an ID without them. Types 24 and 0 have no label of their own
  // and appear as decimal numbers.
  EXPECT_EQ(Labels(model.tree), (std::vector<std::string>{"\"MYTYPE\"", "图标", "zz", "24", "0"}));
  const std::vector<std::uint32_t> entries = {demo.myType, demo.icons, demo.zz, demo.type24, demo.type0};
  for (std::size_t k = 0; k < entries.size(); ++k) EXPECT_EQ(model.tree[k].entry, entries[k]) << k;

  const ResourceNode& myType = model.tree[0];
  EXPECT_EQ(Labels(myType.children), (std::vector<std::string>{"\"Hello\"", "3"}))
      << "name-level IDs are decimal, 1 to 16 included";
  EXPECT_EQ(myType.children[0].entry, demo.hello);
  EXPECT_EQ(myType.children[1].entry, demo.three);
  EXPECT_TRUE(myType.children[0].children.empty()) << "languages are not shown";
  EXPECT_EQ(Labels(model.tree[1].children),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  // An empty subdirectory and a pointer straight to a data entry both give a type without
  // children.
  for (std::size_t k = 2; k < 5; ++k) EXPECT_TRUE(model.tree[k].children.empty()) << model.tree[k].label;
}

TEST(ResourceModelTest, EmptyRootDirectory) {
  Bytes b = ResourceImage();
  PutDirectory(b, 0, 0, 0);
  const auto image = Load(b);
  const ResourceModel model = BuildResourceModel(ResourceInput(image));
  EXPECT_EQ(model.namedEntries, "0000");
  EXPECT_EQ(model.idEntries, "0000");
  EXPECT_TRUE(model.tree.empty());
  EXPECT_TRUE(model.notes.empty()) << "an empty directory is whole";
}

TEST(ResourceModelTest, TypeLabelsAndNameLevelIds) {
  const std::vector<std::pair<std::uint16_t, std::string>> types = {
      {1, "光标"},      {2, "位图"},     {3, "图标"}, {4, "菜单"},    {5, "对话框"},
      {6, "字符串"},    {7, "字体目录"}, {8, "字体"}, {9, "加速键"},  {10, "非格式资源"},
      {11, "消息表"},   {12, "光标组"},  {13, "zz"},  {14, "图标组"}, {15, "xx"},
      {16, "版本信息"}, {0, "0"},        {17, "17"},  {24, "24"},     {0xFFFF, "65535"},
  };
  Bytes b = ResourceImage();
  PutDirectory(b, 0, 0, static_cast<std::uint16_t>(types.size()));
  // The types share one subdirectory. Root entries take 16 + 20 * 8 = 0xB0 bytes and so end before
  // it at 0x200.
  for (std::uint32_t k = 0; k < types.size(); ++k) PutEntry(b, 0, k, types[k].first, kSubdirectory | 0x200);
  // The high 16 bits of an ID entry's Name are not part of the ID.
  PutEntry(b, 0, 0, 0x7FFF0001, kSubdirectory | 0x200);
  PutDirectory(b, 0x200, 0, 3);
  // IDs 1 and 16 have labels as types but must stay numbers here. OffsetToData 0 has no high bit,
  // so nothing deeper is read as a directory.
  PutEntry(b, 0x200, 0, 1, 0);
  PutEntry(b, 0x200, 1, 16, 0);
  PutEntry(b, 0x200, 2, 0xFFFF, 0);
  const auto image = Load(b);
  const ResourceModel model = BuildResourceModel(ResourceInput(image));
  ASSERT_EQ(model.tree.size(), types.size());
  for (std::size_t k = 0; k < types.size(); ++k)
    EXPECT_EQ(model.tree[k].label, types[k].second) << types[k].first;
  EXPECT_EQ(Labels(model.tree[0].children), (std::vector<std::string>{"1", "16", "65535"}));
}

// A name as the tree shows it, between quotes; appended piece by piece, since GCC 12 at -O3 warns
// falsely (-Wrestrict) on "\"" + std::string.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

TEST(ResourceModelTest, NamesAreTheLowBytesOfTheirUnitsBetweenQuotes) {
  struct Case {
    const char* what;
    // The units written to the file, against the UTF-8 label expected for them.
    std::vector<std::uint16_t> units;
    std::string label;
  };
  // The units 0x4E2D and 0x0141 keep 0x2D and 0x41, which read as "-A". The low bytes 0xD6 and
  // 0xD0 together form one GBK character, so the bytes are joined before they are decoded, not
  // taken one by one.
  const Case cases[] = {
      {"plain", Units("ICON"), "\"ICON\""},
      {"length 0 shows the buffer's initial 0", {}, "\"0\""},
      {"units beyond 8 bits show their low byte", {0x4E2D, 0x0141}, "\"-A\""},
      {"a low byte of 0 ends the text", {'A', 0x0100, 'B'}, "\"A\""},
      {"the low bytes are GBK", {0x00D6, 0x00D0}, "\"中\""},
      {"252 characters are shown whole", Units(std::string(252, 'x')), Quoted(std::string(252, 'x'))},
      {"longer names are cut to 252", Units(std::string(300, 'y')), Quoted(std::string(252, 'y'))},
  };
  for (const auto& c : cases) {
    Bytes b = ResourceImage();
    PutDirectory(b, 0, 1, 0);
    // The type entry and the name entry point at the same string, so each case tests the naming
    // rule at both levels.
    PutEntry(b, 0, 0, kSubdirectory | 0x100, kSubdirectory | 0x20);
    PutDirectory(b, 0x20, 1, 0);
    PutEntry(b, 0x20, 0, kSubdirectory | 0x100, 0);
    PutName(b, 0x100, c.units);
    const auto image = Load(b);
    const ResourceModel model = BuildResourceModel(ResourceInput(image));
    ASSERT_EQ(model.tree.size(), 1u) << c.what;
    EXPECT_EQ(model.tree[0].label, c.label) << c.what << ", type level";
    ASSERT_EQ(model.tree[0].children.size(), 1u) << c.what;
    EXPECT_EQ(model.tree[0].children[0].label, c.label) << c.what << ", name level";
  }
}

TEST(ResourceModelTest, HostileCountsAndOffsetsStayInsideTheFile) {
  Bytes b = ResourceImage();
  // Claims 131070 entries, while the section has room for (0x1000 - 16) / 8 = 510. The list then
  // covers the whole section, so bytes written below for other structures are read as root entries
  // too.
  PutDirectory(b, 0, 0xFFFF, 0xFFFF);
  // Offset 0xFFA is six bytes before the end of the file, where the length and two units are
  // written. The subdirectory offset lands at 0x7FFFFFF0 + 0xA00 = 0x800009F0, far outside.
  PutEntry(b, 0, 0, kSubdirectory | 0xFFA,
           kSubdirectory | 0x7FFFFFF0);  // name cut by the end; no subdirectory
  PutEntry(b, 0, 1, kSubdirectory | 0x7FFFFFF0, kSubdirectory | 0xFD0);  // name beyond the end
  Put16(b, kFileEnd - 6, 100);                                           // Length 100, two units left
  Put16(b, kFileEnd - 4, 'a');
  Put16(b, kFileEnd - 2, 'b');
  // It starts 0x30 bytes before the end: 16 for the header, 32 for four entries.
  PutDirectory(b, 0xFD0, 0xFFFF, 0xFFFF);  // a subdirectory with room for four entries
  const auto image = Load(b);
  const ResourceModel model = BuildResourceModel(ResourceInput(image));
  // The box keeps the count that the file declares, even though fewer entries are listed.
  EXPECT_EQ(model.namedEntries, "FFFF");
  ASSERT_EQ(model.tree.size(), (kFileEnd - kRoot - 16) / 8) << "one item per entry in the file";
  EXPECT_EQ(model.tree[0].label, "\"ab\"");
  EXPECT_TRUE(model.tree[0].children.empty());
  EXPECT_EQ(model.tree[1].label, "\"0\"");
  EXPECT_EQ(model.tree[1].children.size(), 4u);
  // Notes number the entries from 1 and follow their order in the directory, the root's own note
  // first. Entry 506 starts at offset 16 + 505 * 8 = 0xFD8, so its second field lies on the counts
  // at 0xFDC.
  const std::vector<std::string> notes = {
      "the resource root directory at 0x00000A00 runs past the end of the file after 510 of 131070 entries; "
      "the "
      "list ends there",
      "the directory at 0x800009F0 of resource type entry 1 runs past the end of the file; no entries",
      "the directory at 0x000019D0 of resource type entry 2 runs past the end of the file after 4 of 131070 "
      "entries; the list ends there",
      // Entry 506 is made of the subdirectory's header: its OffsetToData is the counts 0xFFFF, 0xFFFF.
      "the directory at 0x800009FF of resource type entry 506 runs past the end of the file; no entries",
  };
  EXPECT_EQ(model.notes, notes);
}

TEST(ResourceModelTest, ARootDirectoryCutByTheEndOfTheFileHasNoEntries) {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[2] = {0x21F4, 0x10};  // the last 12 bytes of the file: no room for the counts
  const auto image = Load(test::BuildPe(plan));
  const ResourceModel model = BuildResourceModel(ResourceInput(image));
  EXPECT_TRUE(model.tree.empty());
  EXPECT_EQ(model.notes,
            std::vector<std::string>{"the resource root directory at 0x00000BF4 runs past the end of "
                                     "the file; no entries"});
}

// Every type may point at the same large subdirectory; showing it under each would take time and
// memory far beyond the file's size, so the second level as a whole holds at most as many items as
// the file holds entries.
TEST(ResourceModelTest, SharedSubdirectoriesCannotMultiplyTheTree) {
  constexpr std::uint32_t kCount = 0xFFFF;
  // The section is two such directories back to back, the root and the shared one, each with 65535
  // entries.
  constexpr std::uint32_t kNames = 16 + 8 * kCount;  // offset of the shared subdirectory
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.sections[1].sizeOfRawData = 2 * kNames;
  plan.directories[2] = {0x2000, 2 * kNames};
  Bytes b = test::BuildPe(plan);
  PutDirectory(b, 0, 0, kCount);
  PutDirectory(b, kNames, 0, kCount);
  for (std::uint32_t k = 0; k < kCount; ++k) {
    // Each type points at the same directory. Unlimited, the second level would need 65535 * 65535
    // nodes, over four billion, from a file of about one megabyte.
    PutEntry(b, 0, k, 1, kSubdirectory | kNames);
    PutEntry(b, kNames, k, k, 0);
  }
  const auto image = Load(b);
  const ResourceModel model = BuildResourceModel(ResourceInput(image));
  ASSERT_EQ(model.tree.size(), kCount);
  EXPECT_EQ(model.tree[0].children.size(), kCount) << "the first type is shown whole";
  std::size_t items = 0;
  for (const auto& type : model.tree) items += type.children.size();
  // An entry takes 8 bytes, so size / 8 is the most entries that the file could hold without
  // sharing.
  EXPECT_LE(items, b.size() / 8);
  // The first two types use up 2 * 65535 items of that allowance, and the third gets what remains
  // of it.
  const std::string cut = "the second level ends in resource type entry 3 after " +
                          std::to_string(b.size() / 8 - 2 * kCount) +
                          " of its entries: it holds as many entries as the file has room for, which only "
                          "directories shared by several types exceed; later types list none";
  EXPECT_EQ(model.notes, std::vector<std::string>{cut}) << "one note, not one per type";
}

TEST(ResourceModelTest, SelectionBoxes) {
  const Demo demo;
  const auto image = Load(demo.bytes);
  const pe::DirectoryInput input = ResourceInput(image);
  // The boxes are listed even when blank, so selecting an item without data clears what an earlier
  // selection showed.
  const Boxes empty = {{1031, ""}, {1017, ""}, {1032, ""}, {1033, ""}, {1034, ""}};
  struct Case {
    const char* what;
    std::uint32_t entry;
    // Whether the tree item has children. A type without any shows blanks; one that has some shows
    // the counts of its own subdirectory.
    bool hasChild;
    // Entry of the type above a name item, which supplies the counts shown with it; none for a
    // type item.
    std::optional<std::uint32_t> parent;
    Boxes boxes;
  };
  // Two kinds of failure differ. A name item that leads to no data entry by its form, because it
  // points at one directly or its first language is a subdirectory, still shows its type's counts.
  // One whose language directory is empty, or whose data cannot be reached or placed, blanks the
  // counts as well. For the icons the counts are 0 named and 0x0A by ID.
  const Case cases[] = {
      {"a name item shows its first language's data and its type's counts",
       demo.hello,
       false,
       demo.myType,
       {{1031, "0001"}, {1017, "0001"}, {1032, "00001234"}, {1033, "00000634"}, {1034, "00000056"}}},
      {"data in no section shows nothing at all", demo.three, false, demo.myType, empty},
      {"a type item shows its subdirectory's counts",
       demo.icons,
       true,
       std::nullopt,
       {{1031, "0000"}, {1017, "000A"}, {1032, ""}, {1033, ""}, {1034, ""}}},
      {"a childless type with an empty subdirectory", demo.zz, false, std::nullopt, empty},
      {"a childless type pointing at a data entry", demo.type24, false, std::nullopt, empty},
      {"a name item pointing straight at a data entry shows the counts only",
       demo.iconDirect,
       false,
       demo.icons,
       {{1031, "0000"}, {1017, "000A"}, {1032, ""}, {1033, ""}, {1034, ""}}},
      {"a name item whose language directory is empty", demo.iconEmpty, false, demo.icons, empty},
      {"a data entry beyond the end of the file", demo.iconFarData, false, demo.icons, empty},
      {"a first language that is a subdirectory leads to no data",
       demo.iconData + 8 * 9,
       false,
       demo.icons,
       {{1031, "0000"}, {1017, "000A"}, {1032, ""}, {1033, ""}, {1034, ""}}},
      {"an entry beyond the end of the file", kFileEnd, false, demo.icons, empty},
  };
  for (const auto& c : cases) {
    const ResourceSelection selection = BuildResourceSelection(input, c.entry, c.hasChild, c.parent);
    EXPECT_EQ(selection.boxes, c.boxes) << c.what;
    // The data's bytes come with the boxes that show where they are.
    EXPECT_EQ(selection.bytes.has_value(), !c.boxes[3].second.empty()) << c.what;
  }
  // The range uses the file offset 0x634, not the RVA 0x1234, with the size from the data entry.
  EXPECT_EQ(BuildResourceSelection(input, demo.hello, false, demo.myType).bytes,
            (table::ByteRange{0x634, 0x56}));
}

}  // namespace
}  // namespace morvane::directories
