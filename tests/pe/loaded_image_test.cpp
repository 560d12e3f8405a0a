/*
 * Checks how an image gets into memory and what can be read from it afterwards. PE files from the
 * builder are written to a temporary folder and loaded, or handed over as bytes through
 * ParseBytes, which leaves the file steps out. Bytes have to be read or adopted before ParseImage
 * can succeed; Load runs these steps in one call and adds the refusal of 64-bit images. The last
 * tests follow the memory block itself: who holds it after a release, a copy or a move, and what
 * outlives the image.
 */
#include "pe/loaded_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/pe_builder.h"

namespace morvane::pe {
namespace {

using test::BuildPe;
using test::ImagePlan;
using test::Put16;
using test::Put32;

// Ends at ParseImage, so a 64-bit image comes back as None here; refusing it is Load's part.
// Adopting replaces what the image held before, which lets a test call this twice on one object.
LoadFailure ParseBytes(std::vector<std::uint8_t> bytes, LoadedImage& image) {
  image.AdoptBuffer(std::move(bytes));
  return image.ParseImage();
}

TEST(LoadedImageTest, ReadsAndParsesAValidImage) {
  test::TempDir dir;
  const auto bytes = BuildPe(test::TwoSectionPlan());
  const auto path = dir.Write("good.exe", bytes);
  LoadedImage image;
  EXPECT_EQ(image.ReadFileToBuffer(path), LoadFailure::None);
  ASSERT_EQ(image.ParseImage(), LoadFailure::None);
  EXPECT_EQ(image.fileSize(), bytes.size());
  // The positions build on one another: 0x80 plus the 4-byte signature is 0x84, plus the 20-byte
  // file header is 0x98, and 0xE0 bytes of optional header later the section table starts at
  // 0x178.
  EXPECT_EQ(image.ntHeaders(), 0x80u);
  EXPECT_EQ(image.fileHeader(), 0x84u);
  EXPECT_EQ(image.optionalHeader(), 0x98u);
  EXPECT_EQ(image.dataDirectory(), 0x98u + 96);
  EXPECT_EQ(image.sectionTable(), 0x98u + 0xE0);
  EXPECT_FALSE(image.Is64Bit());
}

TEST(LoadedImageTest, ReadFailures) {
  test::TempDir dir;
  LoadedImage image;
  EXPECT_EQ(image.ReadFileToBuffer(dir.path() / "missing.exe"), LoadFailure::OpenFailed);
  EXPECT_EQ(image.ReadFileToBuffer(dir.path()), LoadFailure::OpenFailed) << "a folder";
  EXPECT_EQ(image.ReadFileToBuffer(dir.Write("empty.exe", {})), LoadFailure::ReadFailed);
  EXPECT_FALSE(image.block().held());
  EXPECT_EQ(image.ParseImage(), LoadFailure::NotValidPe) << "no block is no image";
}

// A large file takes the other way to memory (a block of our own that may use huge pages): it
// must arrive byte for byte, and stay as read when the file is cut shorter or rewritten afterwards.
TEST(LoadedImageTest, LargeFileIsReadWholeAndKeepsItsBytesWhenTheFileChanges) {
  test::TempDir dir;
  std::vector<std::uint8_t> bytes = BuildPe(test::TwoSectionPlan());
  bytes.resize(3 * 1024 * 1024 + 7);
  // Filling starts past the last section's data, which ends at 0xC00, so the headers still parse.
  // The low byte of i * 131 alone repeats every 4 KiB; adding the page number makes neighbouring
  // pages differ (offset 0x1000 gets 1, 0x2000 gets 2), so a misplaced page shows.
  for (std::size_t i = 0x1000; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
  const auto path = dir.Write("large.exe", bytes);
  LoadedImage image;
  ASSERT_EQ(image.Load(path), LoadFailure::None);
  ASSERT_EQ(image.fileSize(), bytes.size());
  const pe::ByteView view = image.view();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), view.data())) << "the block differs from the file";

  std::filesystem::resize_file(path, 100);
  dir.Write("large.exe", std::vector<std::uint8_t>(50, 0xEE));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.view().data())) << "the block followed the file";
}

TEST(LoadedImageTest, FileBeyondFourGibibytesIsRefusedBeforeAnythingIsAllocated) {
  test::TempDir dir;
  const auto path = dir.Write("huge.exe", BuildPe(test::TwoSectionPlan()));
  std::error_code ec;
  // One byte past 4 GiB is a size that 32 bits would turn into 1, so the length has to be judged
  // at full width. With the error code a file system that refuses leads to a skip, not an
  // exception.
  std::filesystem::resize_file(path, 0x100000000ull + 1, ec);  // sparse: takes no room on disk
  if (ec) GTEST_SKIP() << "this file system cannot hold a sparse 4 GiB file: " << ec.message();
  LoadedImage image;
  EXPECT_EQ(image.ReadFileToBuffer(path), LoadFailure::ReadFailed);
  EXPECT_FALSE(image.block().held());
}

TEST(LoadedImageTest, RefusesWhatIsNotAValidImage) {
  const auto good = BuildPe(test::TwoSectionPlan());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"text file", std::vector<std::uint8_t>({'h', 'e', 'l', 'l', 'o', '\n'})});
  cases.push_back(
      {"MZ file shorter than 64 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)});
  auto zm = good;
  zm[0] = 'Z';
  zm[1] = 'M';
  cases.push_back({"ZM", zm});
  auto wrongSignature = good;
  Put32(wrongSignature, 0x80, 0x00004551);
  cases.push_back({"e_lfanew at something else", wrongSignature});
  auto lfanewPastEnd = good;
  // Adding the 248 bytes of PE32 NT headers to 0xFFFFFFFE in 32 bits wraps to 0xF6, which lies
  // inside the file. The bounds check must not wrap, or this offset would look valid.
  Put32(lfanewPastEnd, 0x3C, 0xFFFFFFFE);
  cases.push_back({"e_lfanew past the end", lfanewPastEnd});
  cases.push_back({"cut NT headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x80 + 247)});
  auto cutTable = good;
  Put16(cutTable, 0x86, 0x1000);  // NumberOfSections far beyond the file
  cases.push_back({"cut section table", cutTable});
  auto cutTableByOne = BuildPe(test::TwoSectionPlan());
  // The table ends at 0x178 + 2 * 40 = 0x1C8, so the file stops at 0x1C7. The next test keeps that
  // one byte more and is accepted.
  cutTableByOne.resize(0x98 + 0xE0 + 2 * 40 - 1);
  cases.push_back({"section table one byte short", cutTableByOne});

  for (auto& c : cases) {
    LoadedImage image;
    EXPECT_EQ(ParseBytes(c.bytes, image), LoadFailure::NotValidPe) << c.what;
    EXPECT_FALSE(image.parsed()) << c.what;
    EXPECT_FALSE(image.layout().isValid()) << c.what;
  }
}

TEST(LoadedImageTest, AcceptsTheSmallestImageThatHoldsItsHeaders) {
  auto bytes = BuildPe(test::TwoSectionPlan());
  // Both sections still name raw data, .text at 0x400 and .data at 0xA00, though the file now ends
  // at 0x1C8. Parsing asks only for the headers to be present, not for the sections' bytes.
  bytes.resize(0x98 + 0xE0 + 2 * 40);
  LoadedImage image;
  EXPECT_EQ(ParseBytes(bytes, image), LoadFailure::None);
  EXPECT_TRUE(image.parsed());
}

TEST(LoadedImageTest, MagicDecidesOnlyTheRefusal) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.magic = 0x20B;
  LoadedImage image;
  EXPECT_EQ(ParseBytes(BuildPe(plan), image), LoadFailure::None);
  EXPECT_TRUE(image.Is64Bit());
  plan.magic = 0x107;
  EXPECT_EQ(ParseBytes(BuildPe(plan), image), LoadFailure::None);
  EXPECT_FALSE(image.Is64Bit());
}

// The entry numbers are those of the PE data directory: 1 import, 2 resource, 5 base relocation, 9
// TLS. A position is the address less the section's address plus its raw pointer: 0x2010 - 0x2000
// + 0xA00 = 0xA10. Address 0x1800 falls past .text's raw data, so it gets no position.
TEST(LoadedImageTest, DirectoryPositions) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.directories[1] = {0x2010, 0x28};  // import in .data: 0xA00 + 0x10
  plan.directories[5] = {0x1800, 0x10};  // beyond .text's raw size: cannot be placed
  plan.directories[9] = {0x300, 0x18};   // inside the headers: itself
  plan.directories[2] = {0x1000, 0x10};  // start of .text
  LoadedImage image;
  ASSERT_EQ(ParseBytes(BuildPe(plan), image), LoadFailure::None);
  EXPECT_EQ(image.exportDirectory(), 0u) << "absent";
  EXPECT_EQ(image.importDirectory(), 0xA10u);
  EXPECT_EQ(image.relocDirectory(), 0u);
  EXPECT_EQ(image.tlsDirectory(), 0x300u);
  EXPECT_EQ(image.resourceDirectory(), 0x400u);
  // The viewers' inputs tell "not there" from offset 0.
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Export).directory, std::nullopt) << "absent";
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Import).directory, 0xA10u);
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::BaseRelocation).directory, std::nullopt);
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Tls).directory, 0x300u);
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Resource).directory, 0x400u);
  // The size is taken from the directory entry even when its address has no place in the file.
  // Presence must therefore be judged by directory, not by directorySize.
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::BaseRelocation).directorySize, 0x10u);
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Import).layout.RvaToFoa(0x2010), 0xA10u);
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Import).base.size(), image.fileSize());
}

// SizeOfOptionalHeader moves the section table, here to 0x98 + 0xF0 = 0x188, but not the
// directory, which follows the 96 bytes of fixed PE32 fields. The plan announces 4 entries, yet
// entry 5 is still used to place the relocations.
TEST(LoadedImageTest, SectionTableFollowsSizeOfOptionalHeaderAndDirectoryStaysAt96) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.sizeOfOptionalHeader = 0xF0;
  plan.numberOfRvaAndSizes = 4;
  plan.directories[5] = {0x2000, 0x8};
  LoadedImage image;
  ASSERT_EQ(ParseBytes(BuildPe(plan), image), LoadFailure::None);
  EXPECT_EQ(image.sectionTable(), image.optionalHeader() + 0xF0);
  EXPECT_EQ(image.dataDirectory(), image.optionalHeader() + 96);
  EXPECT_EQ(image.relocDirectory(), 0xA00u) << "entry 5 is read whatever NumberOfRvaAndSizes says";
  EXPECT_EQ(image.layout().RvaToFoa(0x1234), 0x634u);
}

TEST(LoadedImageTest, APe32PlusImageHasItsDirectoriesAfterTheLongerOptionalHeader) {
  ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  plan.imageBase64 = 0x00007FF612340000;
  plan.directories[1] = {0x2010, 0x28};
  const test::TempDir dir;
  const std::filesystem::path path = dir.Write("wide.dll", BuildPe(plan));
  LoadedImage image;
  EXPECT_EQ(image.Load(path), LoadFailure::Image64Bit) << "the windows' load refuses it";
  ASSERT_EQ(image.Load(path, FileAccess::Copy, ImageWidths::Pe32AndPe32Plus), LoadFailure::None);
  EXPECT_TRUE(image.Is64Bit());
  EXPECT_TRUE(image.layout().pe32Plus());
  EXPECT_EQ(image.dataDirectory(), image.optionalHeader() + 112);
  EXPECT_EQ(image.sectionTable(), image.optionalHeader() + 0xF0);
  EXPECT_EQ(image.importDirectory(), 0xA10u);
  EXPECT_EQ(image.layout().wideImageBase(), 0x00007FF612340000u);
  // PE32+ stores ImageBase as 8 bytes at offset 24, while PE32 has 4 bytes at 28. A 32-bit read at
  // 28 thus sees the upper half of 0x00007FF612340000. Code that handles both widths needs
  // wideImageBase.
  EXPECT_EQ(image.layout().imageBase(), 0x00007FF6u) << "the 32-bit field at 28 is ImageBase's high half";

  // A PE32 image's base is the same at both widths.
  LoadedImage narrow;
  ASSERT_EQ(ParseBytes(BuildPe(test::TwoSectionPlan()), narrow), LoadFailure::None);
  EXPECT_FALSE(narrow.layout().pe32Plus());
  EXPECT_EQ(narrow.layout().wideImageBase(), 0x400000u);
}

TEST(LoadedImageTest, ReleaseDropsEverything) {
  LoadedImage image;
  ASSERT_EQ(ParseBytes(BuildPe(test::TwoSectionPlan()), image), LoadFailure::None);
  image.Release();
  EXPECT_FALSE(image.block().held());
  EXPECT_FALSE(image.parsed());
  EXPECT_EQ(image.layout().RvaToFoa(0x1234), 0u);
}

TEST(LoadedImageTest, LoadGivesOneResultForEveryStep) {
  test::TempDir dir;
  ImagePlan wide = test::TwoSectionPlan();
  wide.magic = 0x20B;
  struct Case {
    const char* what;
    std::filesystem::path path;
    LoadFailure expected;
  };
  const Case cases[] = {
      {"a valid image", dir.Write("good.exe", BuildPe(test::TwoSectionPlan())), LoadFailure::None},
      {"a missing file", dir.path() / "missing.exe", LoadFailure::OpenFailed},
      {"an empty file", dir.Write("empty.exe", {}), LoadFailure::ReadFailed},
      {"a text file", dir.Write("text.exe", {'h', 'i', '\n'}), LoadFailure::NotValidPe},
      {"a 64-bit image", dir.Write("wide.exe", BuildPe(wide)), LoadFailure::Image64Bit},
  };
  for (const Case& c : cases) {
    LoadedImage image;
    ASSERT_EQ(image.Load(dir.path() / "good.exe"), LoadFailure::None);
    EXPECT_EQ(image.Load(c.path), c.expected) << c.what;
    EXPECT_EQ(image.filePath(), c.path) << c.what;
    // The suffix follows the stem directly, so its position equals the stem's length: missing.exe
    // becomes missing_New.exe, with _New at 7. This holds after a failed load too, because the
    // path is set whatever the outcome.
    EXPECT_EQ(image.outputPath().filename().string().find("_New"), c.path.stem().string().size()) << c.what;
    // A failed load leaves nothing of the image it replaced.
    if (c.expected == LoadFailure::OpenFailed || c.expected == LoadFailure::ReadFailed) {
      EXPECT_FALSE(image.block().held()) << c.what;
    }
  }
}

// Equal data pointers show that a copy shares the block instead of duplicating its bytes. A move
// hands over the same pointer and must also reset the source's positions, or old offsets would
// remain beside a missing block.
TEST(LoadedImageTest, ACopySharesTheBlockAndAMoveEmptiesTheSource) {
  LoadedImage image;
  ASSERT_EQ(ParseBytes(BuildPe(test::TwoSectionPlan()), image), LoadFailure::None);
  const LoadedImage copy = image;
  EXPECT_EQ(copy.view().data(), image.view().data());
  EXPECT_EQ(copy.sectionTable(), image.sectionTable());

  const std::uint8_t* bytes = image.view().data();
  LoadedImage moved = std::move(image);
  EXPECT_EQ(moved.view().data(), bytes);
  EXPECT_TRUE(moved.parsed());
  EXPECT_EQ(moved.layout().RvaToFoa(0x1234), 0x634u);
  EXPECT_FALSE(image.block().held());  // NOLINT(bugprone-use-after-move): the rule under test
  EXPECT_FALSE(image.parsed());
  EXPECT_EQ(image.sectionTable(), 0u);
}

TEST(LoadedImageTest, InputsAndLayoutsOutliveTheImageTheyCameFrom) {
  pe::DirectoryInput input;
  PeLayout layout;
  {
    LoadedImage image;
    ImagePlan plan = test::TwoSectionPlan();
    plan.directories[1] = {0x2010, 0x28};
    ASSERT_EQ(ParseBytes(BuildPe(plan), image), LoadFailure::None);
    input = image.directoryInput(DataDirectoryIndex::Import);
    layout = image.layout();
    // Release and the end of the scope take away the image's own hold on the block. The input has
    // to keep the bytes alive by itself, and the layout must not reach back into the image.
    image.Release();  // and then the image itself goes
  }
  // Under AddressSanitizer a read of a freed block fails here.
  EXPECT_EQ(input.base.u32(0x80), kNtSignature);
  EXPECT_EQ(input.layout.RvaToFoa(0x2010), 0xA10u);
  EXPECT_EQ(layout.RvaToFoa(0x1234), 0x634u);
}

// Texts are compared whole, so a change of wording has to be made here as well. The three failures
// asked for their box each get a different kind.
TEST(LoadFailureTest, TextsAndBoxes) {
  EXPECT_EQ(LoadFailureText(LoadFailure::OpenFailed), "打开PE文件失败");
  EXPECT_EQ(LoadFailureText(LoadFailure::AllocationFailed), "申请空间失败");
  EXPECT_EQ(LoadFailureText(LoadFailure::ReadFailed), "读取文件失败");
  EXPECT_EQ(LoadFailureText(LoadFailure::NotValidPe), "不是有效的PE文件");
  EXPECT_EQ(LoadFailureText(LoadFailure::Image64Bit), "此为64位PE文件,本工具仅支持32位PE文件解析");
  EXPECT_EQ(LoadFailureBox(LoadFailure::NotValidPe), LoadMessageBox::FrameworkExclamation);
  EXPECT_EQ(LoadFailureBox(LoadFailure::Image64Bit), LoadMessageBox::OwnedVek);
  EXPECT_EQ(LoadFailureBox(LoadFailure::ReadFailed), LoadMessageBox::PlainVek);
}

}  // namespace
}  // namespace morvane::pe
