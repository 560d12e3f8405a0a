// A section placed as the Windows loader requires: every rule the loader checks, read back from
// the written file, on built images and on the sample; refusals that change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pe/pe_format.h"
#include "pe/section_appender.h"
#include "support/pe_builder.h"

namespace morvane::pe {
namespace {

using test::BuildPe;
using test::ImagePlan;
using test::SectionPlan;

constexpr std::uint32_t kFileHeader = 0x84;  // e_lfanew 0x80 + the signature
constexpr std::uint32_t kOptional = 0x98;
constexpr std::uint32_t kTable = kOptional + 0xE0;

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::uint64_t at) {
  return ByteView(b.data(), b.size()).u32(at).value();
}
std::uint32_t Optional32(const std::vector<std::uint8_t>& b, std::uint64_t field) {
  return Get32(b, kOptional + field);
}
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

struct Header {
  std::string name;
  std::uint32_t virtualSize, virtualAddress, sizeOfRawData, pointerToRawData, characteristics;
};

// The section headers of a written image, read back as the program opens a file.
std::vector<Header> ReadBack(const std::filesystem::path& path, LoadedImage& back) {
  EXPECT_EQ(back.Load(path), LoadFailure::None);
  std::vector<Header> headers;
  const ByteView view = back.view();
  for (std::uint16_t i = 0; i < back.layout().numberOfSections(); ++i) {
    const std::uint64_t at = back.sectionTable() + 40ull * i;
    std::string name(reinterpret_cast<const char*>(view.data() + at), 8);
    name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
    headers.push_back({name, *view.u32(at + 8), *view.u32(at + 12), *view.u32(at + 16), *view.u32(at + 20),
                       *view.u32(at + 36)});
  }
  return headers;
}

// Every rule the Windows loader applies to the section layout of a 32-bit image: sections follow
// one another from the end of the headers without gap or overlap, each at a multiple of
// SectionAlignment and spanning VirtualSize (SizeOfRawData when VirtualSize is 0); raw data at
// multiples of FileAlignment, inside the file; the table inside SizeOfHeaders, which ends before
// the first raw data; SizeOfImage the aligned end of the last section.
void ExpectLoaderRules(const std::filesystem::path& path, const std::string& what) {
  LoadedImage back;
  const std::vector<Header> headers = ReadBack(path, back);
  const std::vector<std::uint8_t> b = back.view().bytes();
  const std::uint32_t sa = Optional32(b, MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SectionAlignment));
  const std::uint32_t fa = Optional32(b, MORVANE_FIELD_OFFSET(ImageOptionalHeader32, FileAlignment));
  const std::uint32_t sizeOfHeaders =
      Optional32(b, MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfHeaders));
  EXPECT_LE(back.sectionTable() + 40ull * headers.size(), sizeOfHeaders) << what;
  std::uint64_t next = AlignUp(sizeOfHeaders, sa);
  for (const Header& h : headers) {
    EXPECT_EQ(h.virtualAddress % sa, 0u) << what << " " << h.name;
    EXPECT_EQ(h.virtualAddress, next) << what << " " << h.name << ": no gap, no overlap";
    next = h.virtualAddress + AlignUp(h.virtualSize != 0 ? h.virtualSize : h.sizeOfRawData, sa);
    if (h.sizeOfRawData != 0) {
      EXPECT_EQ(h.pointerToRawData % fa, 0u) << what << " " << h.name;
      EXPECT_EQ(h.sizeOfRawData % fa, 0u) << what << " " << h.name;
      EXPECT_LE(std::uint64_t{h.pointerToRawData} + h.sizeOfRawData, b.size()) << what << " " << h.name;
      EXPECT_GE(h.pointerToRawData, sizeOfHeaders) << what << " " << h.name;
    }
  }
  EXPECT_EQ(Optional32(b, MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfImage)), next) << what;
}

class AlignedSectionTest : public ::testing::Test {
 protected:
  void Load(const std::vector<std::uint8_t>& bytes) {
    input = bytes;
    path = dir.Write("app.exe", bytes);
    ASSERT_EQ(image.Load(path), LoadFailure::None);
  }
  AddSectionFailure Add(const std::string& name, std::uint32_t size, std::uint8_t fill,
                        std::uint32_t characteristics) {
    return AddAlignedSection(image, name, size, fill, characteristics,
                             [this](std::string_view t) { debug.emplace_back(t); });
  }
  std::vector<std::uint8_t> Output() const { return test::ReadAll(image.outputPath()); }

  test::TempDir dir;
  std::filesystem::path path;
  std::vector<std::uint8_t> input;
  LoadedImage image;
  std::vector<std::string> debug;
};

// Sections as a linker lays them out for the given alignments: .text then .data, each starting
// where the previous one ends.
ImagePlan AlignedPlan(std::uint32_t sa, std::uint32_t fa, std::uint32_t sizeOfHeaders) {
  ImagePlan plan;
  plan.sectionAlignment = sa;
  plan.fileAlignment = fa;
  plan.sizeOfHeaders = sizeOfHeaders;
  const auto textVa = static_cast<std::uint32_t>(AlignUp(sizeOfHeaders, sa));
  const auto textRaw = static_cast<std::uint32_t>(AlignUp(sizeOfHeaders, fa));
  plan.sections = {
      {".text", textVa, sa + 0x10, textRaw, static_cast<std::uint32_t>(AlignUp(sa + 0x10, fa)), 0x60000020},
      {".data", static_cast<std::uint32_t>(textVa + AlignUp(sa + 0x10, sa)), 0x30,
       static_cast<std::uint32_t>(textRaw + AlignUp(sa + 0x10, fa)), fa, 0xC0000040},
  };
  return plan;
}

TEST_F(AlignedSectionTest, EveryLoaderRuleHoldsForEachAlignmentAndKindOfSection) {
  const struct Case {
    const char* what;
    ImagePlan plan;
    std::uint32_t size, characteristics;
    std::uint8_t fill;
    std::uint32_t virtualAddress, pointerToRawData, sizeOfRawData, sizeOfImage;
  } cases[] = {
      // .data ends at RVA 0x2200 (0x3000 aligned) and at file offset 0xC00.
      {"the window's defaults", test::TwoSectionPlan(), 0x1000, 0x600000E0, 0, 0x3000, 0xC00, 0x1000, 0x4000},
      {"data, size below the alignments", test::TwoSectionPlan(), 0x123, 0xC0000040, 0xAB, 0x3000, 0xC00,
       0x200, 0x4000},
      {"code, 0x2000 and 0x1000", AlignedPlan(0x2000, 0x1000, 0x1000), 0x1001, 0x60000020, 0xCC, 0x8000,
       0x5000, 0x2000, 0xA000},
      {"uninitialised data, both alignments 0x20", AlignedPlan(0x20, 0x20, 0x200), 0x31, 0xC0000080, 0x11,
       0x280, 0x260, 0x40, 0x2C0},
      {"64 KiB sections, 0x1000 in the file", AlignedPlan(0x10000, 0x1000, 0x1000), 0x10, 0x40000040, 0x22,
       0x40000, 0x13000, 0x1000, 0x50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(BuildPe(c.plan));
    ASSERT_EQ(Add(".new", c.size, c.fill, c.characteristics), AddSectionFailure::None)
        << (debug.empty() ? "" : debug.back());
    ExpectLoaderRules(image.outputPath(), c.what);

    LoadedImage back;
    const std::vector<Header> headers = ReadBack(image.outputPath(), back);
    ASSERT_EQ(headers.size(), c.plan.sections.size() + 1);
    const Header& added = headers.back();
    EXPECT_EQ(added.name, ".new");
    EXPECT_EQ(added.virtualSize, c.size) << "VirtualSize is the size asked for";
    EXPECT_EQ(added.virtualAddress, c.virtualAddress);
    EXPECT_EQ(added.pointerToRawData, c.pointerToRawData);
    EXPECT_EQ(added.sizeOfRawData, c.sizeOfRawData);
    EXPECT_EQ(added.characteristics, c.characteristics);
    const std::vector<std::uint8_t> out = back.view().bytes();
    EXPECT_EQ(Optional32(out, MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfImage)), c.sizeOfImage);
    ASSERT_EQ(out.size(), std::size_t{c.pointerToRawData} + c.sizeOfRawData) << "no trailing data to keep";
    for (std::uint32_t i = 0; i < c.sizeOfRawData; ++i)
      ASSERT_EQ(out[c.pointerToRawData + i], i < c.size ? c.fill : 0)
          << "byte " << i << ": fill, then zero padding";
    EXPECT_EQ(back.layout().RvaToFoa(c.virtualAddress + c.size - 1), c.pointerToRawData + c.size - 1);

    // Each size grows by the raw size when the characteristics say the section holds that kind.
    const struct {
      std::uint64_t field;
      std::uint32_t flag;
    } sizes[] = {{MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfCode), 0x20},
                 {MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfInitializedData), 0x40},
                 {MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfUninitializedData), 0x80}};
    for (const auto& s : sizes) {
      EXPECT_EQ(Optional32(out, s.field),
                Optional32(input, s.field) + ((c.characteristics & s.flag) != 0 ? c.sizeOfRawData : 0))
          << "flag " << s.flag;
    }
    // Before the new section's data the file is the input but for the changed header fields.
    const std::vector<std::uint64_t> changed = {
        kFileHeader + 2, kOptional + 4, kOptional + 8, kOptional + 12, kOptional + 0x38,
    };
    for (std::size_t i = 0; i < input.size(); ++i) {
      const bool inChangedField = std::any_of(changed.begin(), changed.end(),
                                              [i](std::uint64_t at) { return i >= at && i < at + 4; });
      const std::size_t newHeader = kTable + 40 * c.plan.sections.size();
      if (inChangedField || (i >= newHeader && i < newHeader + 40)) continue;
      ASSERT_EQ(out[i], input[i]) << "byte " << i;
    }
    EXPECT_EQ(test::ReadAll(path), input) << "the input is never written";
  }
}

// The loader spans a section by VirtualSize, or by SizeOfRawData only when VirtualSize is 0; a
// longer raw size must not leave a gap before the new section, which the loader would refuse.
TEST_F(AlignedSectionTest, TheLastSectionSpansWhatTheLoaderCounts) {
  const struct {
    std::uint32_t virtualSize, sizeOfRawData, expectedVirtualAddress;
  } cases[] = {
      {0x100, 0x1200, 0x3000},  // raw data longer than the section: the section still ends at 0x3000
      {0, 0x1200, 0x4000},      // no VirtualSize: the raw size counts
      {0x1001, 0x200, 0x4000},  // a virtual tail without file bytes
  };
  for (const auto& c : cases) {
    ImagePlan plan = test::TwoSectionPlan();
    plan.sections[1].virtualSize = c.virtualSize;
    plan.sections[1].sizeOfRawData = c.sizeOfRawData;
    Load(BuildPe(plan));
    ASSERT_EQ(Add(".new", 0x10, 0, 0x40000040), AddSectionFailure::None);
    ExpectLoaderRules(image.outputPath(), std::to_string(c.virtualSize));
    LoadedImage back;
    EXPECT_EQ(ReadBack(image.outputPath(), back).back().virtualAddress, c.expectedVirtualAddress);
  }
}

// Trailing data (an installer's payload, a certificate table) stays whole after the new section,
// and the file offsets that point into it follow it.
TEST_F(AlignedSectionTest, TrailingDataMovesWholeAndItsFileOffsetsFollow) {
  const struct {
    const char* what;
    std::uint32_t dataRawSize;  // .data's raw data starts at 0xA00
    std::uint32_t trailing;
    std::uint32_t newSectionAt, trailingAt;
  } cases[] = {
      // The section's raw data ends on FileAlignment: the trailing data follows the new section.
      {"aligned end", 0x200, 0x300, 0xC00, 0xC00 + 0x1000},
      // It does not: the new section starts at the next multiple of FileAlignment, and the trailing
      // data keeps its offset modulo FileAlignment (0x150).
      {"unaligned end", 0x150, 0x48, 0xC00, 0x1C00 + 0x150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImagePlan plan = test::TwoSectionPlan();
    plan.sections[1].sizeOfRawData = c.dataRawSize;
    const std::uint32_t trailingStart = 0xA00 + c.dataRawSize;
    plan.fileSize = trailingStart + c.trailing;
    const std::uint32_t certificate = trailingStart + 8;  // 8-byte aligned in both cases
    plan.directories[4] = {certificate, 0x30};
    std::vector<std::uint8_t> bytes = BuildPe(plan);
    for (std::uint32_t i = 0; i < c.trailing; ++i)
      bytes[trailingStart + i] = static_cast<std::uint8_t>(i * 7 + 1);
    test::Put32(bytes, kFileHeader + 8, trailingStart + 0x20);  // PointerToSymbolTable
    Load(bytes);

    ASSERT_EQ(Add(".new", 0x1000, 0xEE, 0x40000040), AddSectionFailure::None);
    if (c.dataRawSize % 0x200 == 0) ExpectLoaderRules(image.outputPath(), c.what);  // else .data breaks them
    const std::vector<std::uint8_t> out = Output();
    ASSERT_EQ(out.size(), std::size_t{c.trailingAt} + c.trailing);
    EXPECT_EQ(Get32(out, kTable + 80 + 20), c.newSectionAt);
    EXPECT_EQ(out[c.newSectionAt], 0xEE);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + c.trailingAt, out.end()),
              std::vector<std::uint8_t>(bytes.begin() + trailingStart, bytes.end()))
        << "the trailing data is kept byte for byte";
    const std::uint32_t shift = c.trailingAt - trailingStart;
    EXPECT_EQ(shift % 0x200, 0u) << "moved by a multiple of FileAlignment";
    EXPECT_EQ(Get32(out, kOptional + 0x60 + 4 * 8), certificate + shift) << "the security directory follows";
    EXPECT_EQ(Get32(out, kOptional + 0x64 + 4 * 8), 0x30u);
    EXPECT_EQ(Get32(out, kFileHeader + 8), trailingStart + 0x20 + shift) << "PointerToSymbolTable follows";
    EXPECT_EQ(out[certificate + shift], bytes[certificate]);
  }
}

TEST_F(AlignedSectionTest, FileOffsetsOutsideTheTrailingDataStay) {
  const struct {
    const char* what;
    std::uint32_t numberOfRvaAndSizes, certificate;
  } cases[] = {
      {"a security directory inside a section's raw data", 16, 0xA10},
      {"no security directory", 16, 0},
      {"an entry beyond NumberOfRvaAndSizes is no directory", 4, 0xC08},
  };
  for (const auto& c : cases) {
    ImagePlan plan = test::TwoSectionPlan();
    plan.fileSize = 0xC00 + 0x100;
    plan.numberOfRvaAndSizes = c.numberOfRvaAndSizes;
    plan.directories[4] = {c.certificate, c.certificate == 0 ? 0u : 0x20u};
    Load(BuildPe(plan));
    ASSERT_EQ(Add(".new", 0x10, 0, 0x40000040), AddSectionFailure::None) << c.what;
    EXPECT_EQ(Get32(Output(), kOptional + 0x60 + 4 * 8), c.certificate) << c.what;
  }
}

TEST_F(AlignedSectionTest, RefusalsChangeNothing) {
  const auto withAlignments = [](std::uint32_t sa, std::uint32_t fa) {
    ImagePlan plan = test::TwoSectionPlan();
    plan.sectionAlignment = sa;
    plan.fileAlignment = fa;
    return plan;
  };
  ImagePlan tight = test::TwoSectionPlan();
  tight.sizeOfHeaders = kTable + 3 * 40 - 1;
  ImagePlan firstRawTooEarly = test::TwoSectionPlan();
  firstRawTooEarly.sections[0].pointerToRawData = kTable + 3 * 40 - 8;  // SizeOfHeaders 0x400 claims more
  ImagePlan shortFile = test::TwoSectionPlan();
  shortFile.fileSize = 0xB00;  // .data's raw data runs to 0xC00
  // Section tables that a short optional header puts over fields the loader reads.
  ImagePlan overFields;
  overFields.sizeOfOptionalHeader = 0x10;  // the new entry would cover SectionAlignment
  overFields.sizeOfHeaders = 0x200;
  ImagePlan overDirectories = test::TwoSectionPlan();
  overDirectories.sizeOfOptionalHeader = 0x60;  // the entries cover directories 0-9, a new one 10-14
  ImagePlan headerAreaPastTheEnd;
  headerAreaPastTheEnd.sections = {{".text", 0x1000, 0x10, 0x200, 0}};
  headerAreaPastTheEnd.sizeOfHeaders = 0x1000;       // claims more header room than the file has
  headerAreaPastTheEnd.fileSize = kTable + 40 + 39;  // 39 bytes after the table
  // Raw data that ends further into the file than the section's pages into the image: a section
  // that fits the image makes a file over 4 GiB.
  ImagePlan rawBeyondVirtual;
  rawBeyondVirtual.sections = {{".text", 0x1000, 0x10, 0x400, 0x3000}};
  const struct Case {
    const char* what;
    ImagePlan plan;
    std::uint32_t size;
    AddSectionFailure failure;
    std::string message;
  } cases[] = {
      {"SectionAlignment 0", withAlignments(0, 0x200), 0x10, AddSectionFailure::AlignmentNotPowerOfTwo,
       "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!"},
      {"SectionAlignment 0x1800", withAlignments(0x1800, 0x200), 0x10,
       AddSectionFailure::AlignmentNotPowerOfTwo,
       "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!"},
      {"FileAlignment 0", withAlignments(0x1000, 0), 0x10, AddSectionFailure::AlignmentNotPowerOfTwo,
       "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!"},
      {"FileAlignment 0x300", withAlignments(0x1000, 0x300), 0x10, AddSectionFailure::AlignmentNotPowerOfTwo,
       "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!"},
      {"FileAlignment above SectionAlignment", withAlignments(0x1000, 0x2000), 0x10,
       AddSectionFailure::FileAlignmentAboveSectionAlignment,
       "新增节失败:FileAlignment大于SectionAlignment,无法对齐!"},
      {"size 0", test::TwoSectionPlan(), 0, AddSectionFailure::EmptySection,
       "新增节失败:对齐放置的节大小不能为0!"},
      {"no room before SizeOfHeaders", tight, 0x10, AddSectionFailure::NoRoomForHeader,
       "新增节失败:PE头的大小不足以放下一个节表的大小!"},
      {"no room before the first raw data", firstRawTooEarly, 0x10, AddSectionFailure::HeaderOverSectionData,
       "新增节失败:新的节表会覆盖第一个节的数据!"},
      {"a table over the optional header's fields", overFields, 0x10,
       AddSectionFailure::HeaderOverOptionalHeader, "新增节失败:新的节表会覆盖可选头!"},
      {"a table over the data directories", overDirectories, 0x10,
       AddSectionFailure::HeaderOverOptionalHeader, "新增节失败:新的节表会覆盖可选头!"},
      {"raw data past the end of the file", shortFile, 0x10, AddSectionFailure::RawDataPastEndOfFile,
       "新增节失败:节的数据超出了文件末尾!"},
      {"an image over 4 GiB", test::TwoSectionPlan(), 0xFFFFF000, AddSectionFailure::ImageOver4GiB,
       "新增节失败:新节太大,映像将超过4GB!"},
      {"a header area past the end of the file", headerAreaPastTheEnd, 0x10,
       AddSectionFailure::FileTooShortForHeader, "新增节失败:文件太短,放不下新的节表!"},
      {"a file over 4 GiB", rawBeyondVirtual, 0xFFFFD000, AddSectionFailure::FileOver4GiB,
       "新增节失败:新节太大,文件将超过4GB!"},
  };
  for (const Case& c : cases) {
    Load(BuildPe(c.plan));
    std::filesystem::remove(image.outputPath());
    const std::vector<std::uint8_t> before = image.view().bytes();
    debug.clear();
    EXPECT_EQ(Add(".new", c.size, 0, 0x40000040), c.failure) << c.what;
    EXPECT_EQ(debug, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(image.view().bytes(), before) << c.what;
    EXPECT_FALSE(std::filesystem::exists(image.outputPath())) << c.what << ": no file touched";
  }
}

TEST_F(AlignedSectionTest, AFailedWriteLeavesTheImageUnchanged) {
  const test::TempDir folder;
  ASSERT_EQ(image.Load(folder.Write("app.exe", BuildPe(test::TwoSectionPlan()))), LoadFailure::None);
  std::filesystem::remove_all(folder.path());
  const std::vector<std::uint8_t> before = image.view().bytes();
  EXPECT_EQ(Add(".new", 0x10, 0, 0x40000040), AddSectionFailure::WriteFailed);
  EXPECT_EQ(debug,
            (std::vector<std::string>{"MemoryToFile 打开文件失败!", "新增节失败: MemeryTOFile 失败!"}));
  EXPECT_EQ(image.view().bytes(), before);
}

TEST_F(AlignedSectionTest, ASecondAdditionBuildsOnTheFirst) {
  Load(BuildPe(test::TwoSectionPlan()));
  ASSERT_EQ(Add("one", 0x10, 0xAA, 0x40000040), AddSectionFailure::None);
  ASSERT_EQ(Add("two", 0x1800, 0xBB, 0x60000020), AddSectionFailure::None);
  ExpectLoaderRules(image.outputPath(), "two additions");
  LoadedImage back;
  const std::vector<Header> headers = ReadBack(image.outputPath(), back);
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[2].virtualAddress, 0x3000u);
  EXPECT_EQ(headers[3].virtualAddress, 0x4000u);
  EXPECT_EQ(headers[3].pointerToRawData, 0xE00u);
  EXPECT_EQ(back.view().u8(0xC00), 0xAA);
  EXPECT_EQ(back.view().u8(0xE00), 0xBB);
}

TEST_F(AlignedSectionTest, TheSampleGetsALoadableSection) {
  const std::vector<std::uint8_t> sample = test::ReadAll(MORVANE_SAMPLE_DLL);
  ASSERT_FALSE(sample.empty());
  Load(sample);
  LoadedImage original;
  ASSERT_EQ(original.Load(path), LoadFailure::None);
  ASSERT_EQ(Add(".extra", 0x200, 0xCC, 0x40000040), AddSectionFailure::None);
  ExpectLoaderRules(image.outputPath(), "sample.dll");

  LoadedImage back;
  const std::vector<Header> headers = ReadBack(image.outputPath(), back);
  ASSERT_EQ(headers.size(), 12u);
  // .reloc: RVA 0xC000, VirtualSize 0x204; raw data 0x4200 to 0x4600, the end of the file.
  EXPECT_EQ(headers.back().virtualAddress, 0xD000u);
  EXPECT_EQ(headers.back().pointerToRawData, 0x4600u);
  EXPECT_EQ(headers.back().sizeOfRawData, 0x200u);
  EXPECT_EQ(back.fileSize(), 0x4800u);
  // Every directory is found where it was.
  EXPECT_EQ(back.exportDirectory(), original.exportDirectory());
  EXPECT_EQ(back.importDirectory(), original.importDirectory());
  EXPECT_EQ(back.relocDirectory(), original.relocDirectory());
  EXPECT_EQ(back.tlsDirectory(), original.tlsDirectory());
  EXPECT_EQ(back.resourceDirectory(), original.resourceDirectory());
  EXPECT_NE(back.exportDirectory(), 0u);
}

}  // namespace
}  // namespace morvane::pe
