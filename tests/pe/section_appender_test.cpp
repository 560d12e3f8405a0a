/*
 * Adds sections to small built images and reads the written files back to compare them with the
 * input byte by byte. The fixture's Load writes the bytes as app.exe and loads them; Add then
 * appends a section, which writes app_New.exe and makes the result the loaded image, so a second
 * Add builds on the first. Refusals are checked from several sides: the returned failure, the
 * debug lines, the unchanged bytes in memory and the absence of an output. Outside Windows,
 * further tests cover failing writes, links and permission bits.
 */
#include "pe/section_appender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

#include "support/pe_builder.h"

namespace morvane::pe {
namespace {

using test::BuildPe;
using test::ImagePlan;

constexpr std::uint32_t kTable = 0x98 + 0xE0;  // section table of the builder's default layout
// The file header starts at 0x84 and its 2-byte Machine field comes first, hence 0x86. This and
// the two offsets beside it hold only while the builder puts the NT headers at 0x80 and the
// optional header is 0xE0 bytes long.
constexpr std::uint32_t kNumberOfSections = 0x86;
constexpr std::uint32_t kSizeOfImage = 0x98 + 0x38;

// Reading through ByteView keeps the bounds check: for an output that is too short, value() throws
// and the test fails, where plain indexing would read past the vector.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return ByteView(b.data(), b.size()).u32(at).value();
}
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return ByteView(b.data(), b.size()).u16(at).value();
}

// GoogleTest makes a new fixture for each test, so folder, image and debug lines start empty every
// time. Within one test they carry over: each Load reuses app.exe, and an output from an earlier
// case stays in the folder until it is removed or replaced.
class SectionAppenderTest : public ::testing::Test {
 protected:
  // Loads bytes as if dropped from dir/app.exe.
  void Load(const std::vector<std::uint8_t>& bytes) {
    input = dir.Write("app.exe", bytes);
    // ASSERT leaves only this helper, not the test that called it, so after a failed load the test
    // would go on with whatever the image then holds.
    ASSERT_EQ(image.Load(input), LoadFailure::None);
  }
  // Debug lines are added to those already collected. A test that expects an exact list after
  // several calls has to clear debug first.
  AddSectionFailure Add(const std::string& name, std::uint32_t size, std::uint8_t fill = 0,
                        std::uint32_t characteristics = 0x600000E0) {
    return AddSection(image, name, size, fill, characteristics,
                      [this](std::string_view t) { debug.emplace_back(t); });
  }

  test::TempDir dir;
  std::filesystem::path input;
  LoadedImage image;
  std::vector<std::string> debug;
};

TEST_F(SectionAppenderTest, DefaultsAppendZeroBytesAndTheNewHeader) {
  const auto original = BuildPe(test::TwoSectionPlan());  // .data ends at 0xC00, the file's end
  Load(original);
  ASSERT_EQ(Add(".Vek", 0x1000), AddSectionFailure::None);
  EXPECT_TRUE(debug.empty());

  const auto out = test::ReadAll(dir.path() / "app_New.exe");
  ASSERT_EQ(out.size(), original.size() + 0x1000);
  EXPECT_EQ(Get16(out, kNumberOfSections), 3);
  EXPECT_EQ(Get32(out, kSizeOfImage), Get32(original, kSizeOfImage) + 0x1000);
  // The new header goes into the slot right behind the two existing ones, at 0x178 + 80 = 0x1C8.
  // Its address is .data's address plus its raw size, 0x2000 + 0x200 = 0x2200, with no rounding to
  // an alignment.
  const std::size_t h = kTable + 2 * 40;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[h]), 8), std::string(".Vek\0\0\0\0", 8));
  EXPECT_EQ(Get32(out, h + 8), 0x1000u) << "VirtualSize";
  EXPECT_EQ(Get32(out, h + 12), 0x2200u) << "VirtualAddress: previous VA + raw size";
  EXPECT_EQ(Get32(out, h + 16), 0x1000u) << "SizeOfRawData";
  EXPECT_EQ(Get32(out, h + 20), 0xC00u) << "PointerToRawData: the old end of the file";
  EXPECT_EQ(Get32(out, h + 24), 0u);
  EXPECT_EQ(Get32(out, h + 28), 0u);
  EXPECT_EQ(Get32(out, h + 32), 0u);
  EXPECT_EQ(Get32(out, h + 36), 0x600000E0u);
  for (std::size_t i = original.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  // Everything else is the input, byte for byte.
  for (std::size_t i = 0; i < original.size(); ++i) {
    // Three places may differ from the input: the 2-byte section count, the 4-byte SizeOfImage and
    // the 40 bytes of the new header.
    if (i == kNumberOfSections || i == kNumberOfSections + 1 || (i >= kSizeOfImage && i < kSizeOfImage + 4) ||
        (i >= h && i < h + 40))
      continue;
    ASSERT_EQ(out[i], original[i]) << i;
  }
  EXPECT_EQ(test::ReadAll(input), original) << "the input is never written";
}

TEST_F(SectionAppenderTest, WrittenImageBecomesTheLoadedImage) {
  const auto original = BuildPe(test::TwoSectionPlan());
  Load(original);
  ASSERT_EQ(Add("one", 0x10, 0xAA), AddSectionFailure::None);
  EXPECT_EQ(image.fileSize(), original.size() + 0x10);
  EXPECT_EQ(image.layout().numberOfSections(), 3);
  // The first new section lies at address 0x2200 and file offset 0xC00, so 0x2205 translates to
  // 0xC05. The second follows it by 0x10 in both, at 0x2210 and 0xC10, which works only if the
  // image took over the first result, layout included.
  EXPECT_EQ(image.layout().RvaToFoa(0x2205), 0xC05u) << "the new section translates";
  ASSERT_EQ(Add("two", 0x20, 0xBB), AddSectionFailure::None);
  const auto out = test::ReadAll(image.outputPath());
  ASSERT_EQ(out.size(), original.size() + 0x30) << "the second output holds both sections' bytes";
  EXPECT_EQ(out[0xC00], 0xAA);
  EXPECT_EQ(out[0xC10], 0xBB);
  EXPECT_EQ(Get16(out, kNumberOfSections), 4);
  EXPECT_EQ(Get32(out, kTable + 3 * 40 + 12), 0x2210u);
  EXPECT_EQ(Get32(out, kTable + 3 * 40 + 20), 0xC10u);
}

TEST_F(SectionAppenderTest, RoomCheckAcceptsExactly40FreeBytes) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.sizeOfHeaders = kTable + 3 * 40;  // exactly one more header fits
  plan.sections[0].pointerToRawData = 0x400;
  Load(BuildPe(plan));
  EXPECT_EQ(Add("fits", 0x10), AddSectionFailure::None);

  // Two headers end at 0x1C8. SizeOfHeaders was 0x1F0, which left exactly 40 bytes; at 0x1EF only
  // 39 are left and the header is refused.
  plan.sizeOfHeaders = kTable + 3 * 40 - 1;
  Load(BuildPe(plan));
  const auto before = image.view().bytes();
  // The first half of the test wrote to this same path, so its output has to go or the check that
  // no file was touched would find it.
  std::filesystem::remove(image.outputPath());
  debug.clear();
  EXPECT_EQ(Add("nofit", 0x10), AddSectionFailure::NoRoomForHeader);
  EXPECT_EQ(debug, std::vector<std::string>{"新增节失败:PE头的大小不足以放下一个节表的大小!"});
  EXPECT_EQ(image.view().bytes(), before);
  EXPECT_FALSE(std::filesystem::exists(image.outputPath())) << "no file touched";
}

// The name field is 8 bytes, padded with zeros and without a terminator when the name fills it, as
// .textbss does. The cut counts bytes, not characters: nine bytes of GBK keep their first eight,
// which here are four whole characters.
TEST_F(SectionAppenderTest, NameIsCutToEightBytes) {
  const struct {
    std::string name;
    std::string stored;
  } cases[] = {
      {"", std::string(8, '\0')},
      {".abc", std::string(".abc\0\0\0\0", 8)},
      {".textbss", ".textbss"},
      {"longer_than_8", "longer_t"},
      {"\xBD\xDA\xCD\xB7\xB2\xBF\xBD\xDA\xCD",
       "\xBD\xDA\xCD\xB7\xB2\xBF\xBD\xDA"},  // GBK, cut after four characters
  };
  for (const auto& c : cases) {
    Load(BuildPe(test::TwoSectionPlan()));
    ASSERT_EQ(Add(c.name, 4), AddSectionFailure::None);
    const auto out = test::ReadAll(image.outputPath());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[kTable + 80]), 8), c.stored);
  }
}

// Size 0 is accepted here and the file does not grow, whereas aligned placement has a refusal of
// its own for it, EmptySection.
TEST_F(SectionAppenderTest, SizeZeroAddsAHeaderOnly) {
  const auto original = BuildPe(test::TwoSectionPlan());
  Load(original);
  ASSERT_EQ(Add("z", 0), AddSectionFailure::None);
  const auto out = test::ReadAll(image.outputPath());
  EXPECT_EQ(out.size(), original.size());
  EXPECT_EQ(Get32(out, kTable + 80 + 8), 0u);
  EXPECT_EQ(Get32(out, kTable + 80 + 16), 0u);
}

// The pointer is worked out from the last section, 0xA00 + 0x200 = 0xC00, not from the file's
// length. The fill bytes go behind the overlay, from 0xD23 on, and the file ends at 0xD33.
TEST_F(SectionAppenderTest, TrailingDataKeepsPointerAtLastSectionEnd) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.fileSize = 0xC00 + 0x123;  // an overlay after .data
  Load(BuildPe(plan));
  ASSERT_EQ(Add("t", 0x10, 0x5A), AddSectionFailure::None);
  const auto out = test::ReadAll(image.outputPath());
  EXPECT_EQ(Get32(out, kTable + 80 + 20), 0xC00u) << "PointerToRawData: end of .data's raw data";
  EXPECT_EQ(out.size(), 0xC00u + 0x123 + 0x10);
  EXPECT_EQ(out[0xC00 + 0x123], 0x5A) << "filled bytes sit at the end of the file";
}

// The short file claims 0x1000 bytes of headers to get past the room check; it ends at 0x1C7, one
// byte before the new header would. In the last case 0xC00 + 0xFFFFFFFF is 0x100000BFF, which 32
// bits would cut to a harmless-looking 0xBFF, so the sum needs more than 32 bits.
TEST_F(SectionAppenderTest, RefusesWhatCannotBeBuiltSafely) {
  ImagePlan shortFile = test::TwoSectionPlan();
  shortFile.sections.clear();
  shortFile.sections.push_back({".text", 0x1000, 0x10, 0x200, 0});
  shortFile.sizeOfHeaders = 0x1000;       // claims more header room than the file has
  shortFile.fileSize = kTable + 40 + 39;  // 39 bytes after the table
  const struct Case {
    const char* what;
    ImagePlan plan;
    std::uint32_t size;
    AddSectionFailure failure;
    std::string message;
  } cases[] = {
      {"no section table", ImagePlan{}, 0x10, AddSectionFailure::NoSectionTable,
       "新增节失败:没有节表,无法确定新节的位置!"},
      {"a file shorter than its header area", shortFile, 0x10, AddSectionFailure::FileTooShortForHeader,
       "新增节失败:文件太短,放不下新的节表!"},
      {"a file over 4 GiB", test::TwoSectionPlan(), 0xFFFFFFFF, AddSectionFailure::FileOver4GiB,
       "新增节失败:新节太大,文件将超过4GB!"},
  };
  for (const Case& c : cases) {
    Load(BuildPe(c.plan));
    std::filesystem::remove(image.outputPath());
    const auto before = image.view().bytes();
    debug.clear();
    EXPECT_EQ(Add("x", c.size), c.failure) << c.what;
    EXPECT_EQ(debug, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(image.view().bytes(), before) << c.what;
    EXPECT_FALSE(std::filesystem::exists(image.outputPath())) << c.what << ": no file touched";
  }
}

TEST_F(SectionAppenderTest, NothingLoadedIsRefused) {
  // Both ways of adding a section have the same signature and must refuse an image that was never
  // loaded, with the same failure and the same line.
  for (const auto add : {AddSection, AddAlignedSection}) {
    debug.clear();
    EXPECT_EQ(add(image, "x", 0x10, 0, 0x600000E0, [this](std::string_view t) { debug.emplace_back(t); }),
              AddSectionFailure::NoImage);
    EXPECT_EQ(debug, std::vector<std::string>{"新增节失败:没有已载入的PE文件!"});
  }
}

// Two levels of text: the detailed line names the cause and is empty on success, while the outcome
// text knows only success and failure. A new failure value needs its row here.
TEST(AddSectionFailureTextTest, EachRefusalHasItsLineAndTheUserIsToldSuccessOrFailure) {
  const struct {
    AddSectionFailure failure;
    std::string_view text;
  } cases[] = {
      {AddSectionFailure::None, ""},
      {AddSectionFailure::NoImage, "新增节失败:没有已载入的PE文件!"},
      {AddSectionFailure::NoRoomForHeader, "新增节失败:PE头的大小不足以放下一个节表的大小!"},
      {AddSectionFailure::FileTooShortForHeader, "新增节失败:文件太短,放不下新的节表!"},
      {AddSectionFailure::NoSectionTable, "新增节失败:没有节表,无法确定新节的位置!"},
      {AddSectionFailure::FileOver4GiB, "新增节失败:新节太大,文件将超过4GB!"},
      {AddSectionFailure::ImageOver4GiB, "新增节失败:新节太大,映像将超过4GB!"},
      {AddSectionFailure::AllocationFailed, "新增节失败:申请空间失败!"},
      {AddSectionFailure::WriteFailed, "新增节失败: MemeryTOFile 失败!"},
      {AddSectionFailure::AlignmentNotPowerOfTwo,
       "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!"},
      {AddSectionFailure::FileAlignmentAboveSectionAlignment,
       "新增节失败:FileAlignment大于SectionAlignment,无法对齐!"},
      {AddSectionFailure::EmptySection, "新增节失败:对齐放置的节大小不能为0!"},
      {AddSectionFailure::HeaderOverOptionalHeader, "新增节失败:新的节表会覆盖可选头!"},
      {AddSectionFailure::HeaderOverSectionData, "新增节失败:新的节表会覆盖第一个节的数据!"},
      {AddSectionFailure::RawDataPastEndOfFile, "新增节失败:节的数据超出了文件末尾!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddSectionFailureText(c.failure), c.text) << static_cast<int>(c.failure);
    EXPECT_EQ(AddSectionOutcomeText(c.failure),
              c.failure == AddSectionFailure::None ? "新增节成功" : "新增节失败")
        << static_cast<int>(c.failure);
  }
}

TEST_F(SectionAppenderTest, ReplacesAnExistingOutput) {
  Load(BuildPe(test::TwoSectionPlan()));
  // The old output is longer than the new one, 0x5000 against 0xC10 bytes, so writing over it
  // without cutting it would leave the wrong size.
  dir.Write("app_New.exe", std::vector<std::uint8_t>(0x5000, 0xEE));
  ASSERT_EQ(Add("x", 0x10), AddSectionFailure::None);
  EXPECT_EQ(test::ReadAll(image.outputPath()).size(), 0xC00u + 0x10);
}

TEST_F(SectionAppenderTest, FailedOpenLeavesTheImageUnchanged) {
  // The output's folder is gone by the time the section is added.
  const test::TempDir folder;
  ASSERT_EQ(image.Load(folder.Write("app.exe", BuildPe(test::TwoSectionPlan()))), LoadFailure::None);
  std::filesystem::remove_all(folder.path());
  const auto before = image.view().bytes();
  EXPECT_EQ(Add("x", 0x10), AddSectionFailure::WriteFailed);
  // The order matters: MemoryToFile reports its own step first, then AddSection reports the
  // failure as a whole.
  EXPECT_EQ(debug,
            (std::vector<std::string>{"MemoryToFile 打开文件失败!", "新增节失败: MemeryTOFile 失败!"}));
  EXPECT_EQ(image.view().bytes(), before);
  EXPECT_EQ(image.layout().numberOfSections(), 2);
}

#ifndef _WIN32
TEST_F(SectionAppenderTest, FailedWriteLeavesImageAndOldOutputIntact) {
  Load(BuildPe(test::TwoSectionPlan()));
  const std::vector<std::uint8_t> oldOutput(100, 0x11);
  dir.Write("app_New.exe", oldOutput);
  const auto before = image.view().bytes();

  // A file size limit below the new image makes the write itself fail.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write return an error that the appender can report. The limit of 0x800 lies below the new
  // image's 0x1C00 bytes.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
  // limit, so the old value can be restored before the checks below.
  small.rlim_cur = 0x800;
  setrlimit(RLIMIT_FSIZE, &small);
  const AddSectionFailure failure = Add("x", 0x1000);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(failure, AddSectionFailure::WriteFailed);
  EXPECT_EQ(debug,
            (std::vector<std::string>{"MemoryToFile 写入文件失败!", "新增节失败: MemeryTOFile 失败!"}));
  EXPECT_EQ(image.view().bytes(), before);
  // An old output that survives a failed write means the new bytes must not go straight into it;
  // they may take its place only once they are complete.
  EXPECT_EQ(test::ReadAll(image.outputPath()), oldOutput);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"app.exe", "app_New.exe"})) << "no temporary file left";
}

// Someone who can create files in the output's folder plants links where the appender writes:
// at the fixed temporary name it once used, and at the output itself. No link is written through.
TEST_F(SectionAppenderTest, PlantedLinksAreNotFollowed) {
  const struct {
    const char* what;
    std::vector<std::string> links;  // names beside the input, each linked to its own victim file
  } cases[] = {
      {"the old fixed temporary name", {"app_New.exe.morvane-part"}},
      {"the output", {"app_New.exe"}},
      {"names a temporary file might take",
       {".app_New.exe.morvane-part", ".app_New.exe.morvane-", "app_New.exe.tmp", "app_New.exe~",
        ".app_New.exe"}},
  };
  for (const auto& c : cases) {
    const auto original = BuildPe(test::TwoSectionPlan());
    Load(original);
    std::filesystem::remove(image.outputPath());  // the previous case's
    std::vector<std::filesystem::path> victims;
    for (std::size_t i = 0; i < c.links.size(); ++i) {
      victims.push_back(dir.Write("victim" + std::to_string(i) + ".txt", {'n', 'o', 't', ' ', 'P', 'E'}));
      std::filesystem::create_symlink(victims.back(), dir.path() / c.links[i]);
    }
    ASSERT_EQ(Add(".Vek", 0x100), AddSectionFailure::None) << c.what;
    for (const auto& victim : victims)
      EXPECT_EQ(test::ReadAll(victim), (std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'P', 'E'})) << c.what;
    // symlink_status looks at the name itself. Plain status would follow a link and report the
    // victim as a regular file, hiding an output that is still a link.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(image.outputPath())))
        << c.what;
    const auto out = test::ReadAll(image.outputPath());
    EXPECT_EQ(out.size(), original.size() + 0x100) << c.what;
    EXPECT_EQ(Get16(out, kNumberOfSections), 3) << c.what;
    for (std::size_t i = 0; i < c.links.size(); ++i) {
      const auto link = dir.path() / c.links[i];
      if (link != image.outputPath()) {
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.links[i];
      }
      std::filesystem::remove(link);
    }
    for (const auto& victim : victims) std::filesystem::remove(victim);
  }
}

TEST_F(SectionAppenderTest, OutputKeepsTheInputsPermissionBits) {
  using std::filesystem::perms;
  const struct {
    perms input;
    perms output;
  } cases[] = {
      {perms(0755), perms(0755)},
      {perms(0644), perms(0644)},
      {perms(0600), perms(0600)},
      {perms(0750), perms(0750)},
      {perms(0444), perms(0444)},
      {perms(04755), perms(0755)},  // a set-user-id bit is not handed on to a changed program
  };
  for (const auto& c : cases) {
    Load(BuildPe(test::TwoSectionPlan()));
    // The bits are changed after the load and before the add, so the output's permissions have to
    // come from the input as it is when the section is added.
    std::filesystem::permissions(input, c.input);
    ASSERT_EQ(Add(".Vek", 0x10), AddSectionFailure::None) << std::oct << static_cast<unsigned>(c.input);
    EXPECT_EQ(std::filesystem::status(image.outputPath()).permissions(), c.output)
        << std::oct << static_cast<unsigned>(c.input);
    // After the 0444 case the next Load could not rewrite app.exe without this. The output stays
    // read-only, so the case after it also shows that such an output can be replaced.
    std::filesystem::permissions(input, perms(0644));
  }
  // An input that is gone since it was read gives an output only its owner can read and write.
  Load(BuildPe(test::TwoSectionPlan()));
  std::filesystem::remove(input);
  ASSERT_EQ(Add(".Vek", 0x10), AddSectionFailure::None);
  EXPECT_EQ(std::filesystem::status(image.outputPath()).permissions(), perms(0600));
}
#endif

// The block is checked before the path is used: a null pointer with a size of 10 gives one debug
// line and leaves no file behind.
TEST(MemoryToFileTest, NullBlockIsRefused) {
  std::vector<std::string> debug;
  test::TempDir dir;
  EXPECT_EQ(MemoryToFile(nullptr, 10, dir.path() / "x", [&](std::string_view t) { debug.emplace_back(t); }),
            WriteFailure::NullBlock);
  EXPECT_EQ(debug, std::vector<std::string>{"MemoryToFile 内存缓冲区指针无效!"});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
}

}  // namespace
}  // namespace morvane::pe
