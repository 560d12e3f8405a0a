// dump at scale: output bounded by the file whatever the file says, names shown whole up to 4,096
// bytes with the cut marked, and many files in one run, each line equal to its single-file dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/file_dump.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using test::Put16;
using test::Put32;
using test::PutString;
using testing::RunProgram;

// One section, .text at RVA 0x1000 and file offset 0x400, running to the end of a 1 MiB file.
constexpr std::uint32_t kFileSize = 1024 * 1024;
constexpr std::uint32_t Foa(std::uint32_t rva) {
  return rva - 0x1000 + 0x400;
}

test::ImagePlan OneSectionPlan(std::uint32_t fileSize) {
  test::ImagePlan plan;
  const std::uint32_t raw = fileSize - 0x400;
  plan.sections = {{".text", 0x1000, raw, 0x400, raw, 0x60000020}};
  plan.fileSize = fileSize;
  return plan;
}

// 40,000 import descriptors, each with its own start in one array of by-name thunk entries that
// runs on to the end of the section, every entry naming one 300-byte name: clicking every row
// walks about 2·10^9 entries, and every entry would copy the name.
constexpr std::uint32_t kDescriptors = 40000;
std::vector<std::uint8_t> SharedThunksImage() {
  test::ImagePlan plan = OneSectionPlan(kFileSize);
  plan.directories[1] = {0x1000, 20 * (kDescriptors + 1)};
  std::vector<std::uint8_t> b = test::BuildPe(plan);
  const std::uint32_t dllName = 0x1000 + 20 * (kDescriptors + 1);  // after the zero descriptor
  const std::uint32_t byName = dllName + 0x10;
  const std::uint32_t thunks = byName + 0x200;
  PutString(b, Foa(dllName), "crafted.dll");
  Put16(b, Foa(byName), 7);
  PutString(b, Foa(byName) + 2, std::string(300, 'N'));
  for (std::uint32_t at = Foa(thunks); at + 4 <= kFileSize; at += 4) Put32(b, at, byName);
  for (std::uint32_t k = 0; k < kDescriptors; ++k) {
    const std::uint32_t at = Foa(0x1000) + 20 * k;
    Put32(b, at, thunks + 4 * (k % 4096));       // OriginalFirstThunk
    Put32(b, at + 12, dllName);                  // Name
    Put32(b, at + 16, thunks + 4 * (k % 4096));  // FirstThunk
  }
  return b;
}

TEST(DumpScaleTest, SharedThunkArraysAreCutByTheBudgetAndTheCutIsMarked) {
  const test::TempDir dir;
  const std::string file = dir.Write("crafted.dll", SharedThunksImage()).string();
  const testing::CliRun run = RunProgram({"dump", "--json", file, "--view", "imports"});
  EXPECT_EQ(run.exitCode, 0);
  // Linear in the file: the budget's rows (a quarter of the file's size) of about sixty bytes each, and the
  // marks of the texts it cut.
  EXPECT_LT(run.out.size(), 64u * kFileSize);
  const Json json = Json::parse(run.out, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  const Json& imports = json["viewers"]["imports"];
  ASSERT_EQ(imports["dlls"]["rows"].size(), kDescriptors);
  EXPECT_FALSE(imports["dlls"].contains("truncated"));

  std::size_t rows = 0, cutLists = 0, wholeNames = 0, cutNames = 0;
  for (const Json& thunks : imports["thunks"]) {
    rows += thunks["rows"].size();
    if (thunks.contains("truncated") && thunks["truncated"].value("rows", false)) {
      ++cutLists;
    } else {
      EXPECT_EQ(cutLists, 0u) << "a whole list after the budget was spent";
    }
    if (cutLists > 1) {
      EXPECT_TRUE(thunks["rows"].empty()) << "rows after the budget was spent";
    }
    for (const Json& row : thunks["rows"]) {
      if (row[4] == std::string(300, 'N')) ++wholeNames;
    }
    if (thunks.contains("truncated") && thunks["truncated"].contains("cells"))
      cutNames += thunks["truncated"]["cells"].size();
  }
  EXPECT_EQ(rows, kFileSize / 4) << "the rows of the lower lists are a quarter of the file's size";
  EXPECT_GT(cutLists, kDescriptors - 10) << "each list has about 60,000 entries: the budget holds a few";
  // Texts take the file's size in bytes: the DLL names first, then the names of the entries.
  EXPECT_EQ(wholeNames, (kFileSize - kDescriptors * std::string("crafted.dll").size()) / 300);
  EXPECT_EQ(wholeNames + cutNames, rows) << "every name past the budget is marked";
  EXPECT_NE(run.err.find("--no-limit"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one note: " << run.err;

  const testing::CliRun text = RunProgram({"dump", file, "--view", "imports"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_LT(text.out.size(), 64u * kFileSize);
  EXPECT_NE(text.out.find("(truncated: the rest of this list is beyond the output budget"),
            std::string::npos);
  EXPECT_NE(text.out.find("(truncated: texts cut short in rows"), std::string::npos);
  EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 1) << text.err;
}

// A DLL that exports one function by a name of `length` bytes.
std::vector<std::uint8_t> LongExportNameImage(std::size_t length) {
  test::ImagePlan plan = OneSectionPlan(0x4000);
  plan.directories[0] = {0x1000, 0x40};
  std::vector<std::uint8_t> b = test::BuildPe(plan);
  test::PutExportDirectory(b, Foa(0x1000),
                           {.name = 0x1100,
                            .base = 1,
                            .numberOfFunctions = 1,
                            .numberOfNames = 1,
                            .addressOfFunctions = 0x1040,
                            .addressOfNames = 0x1050,
                            .addressOfNameOrdinals = 0x1060});
  Put32(b, Foa(0x1040), 0x1010);
  Put32(b, Foa(0x1050), 0x1200);
  Put16(b, Foa(0x1060), 0);
  PutString(b, Foa(0x1100), "long.dll");
  std::string name;
  for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
  PutString(b, Foa(0x1200), name);
  return b;
}

TEST(DumpScaleTest, ExportedNamesAreWholeUpTo4096BytesAndLongerOnesAreMarkedCut) {
  const test::TempDir dir;
  for (const std::size_t length : {std::size_t{300}, std::size_t{4096}, std::size_t{5000}}) {
    const std::string file = dir.Write("long.dll", LongExportNameImage(length)).string();
    const testing::CliRun run = RunProgram({"dump", "--json", file, "--view", "exports"});
    ASSERT_EQ(run.exitCode, 0) << length;
    const Json json = Json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << length;
    const Json& functions = json["viewers"]["exports"]["functions"];
    ASSERT_EQ(functions["rows"].size(), 1u) << length;
    const std::string name = functions["rows"][0][3];
    std::string expected;
    for (std::size_t i = 0; i < std::min<std::size_t>(length, 4096); ++i)
      expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(name, expected) << length;
    if (length <= 4096) {
      EXPECT_FALSE(functions.contains("truncated")) << length;
      EXPECT_EQ(run.err, "") << length;
    } else {
      EXPECT_EQ(functions["truncated"], Json::parse(R"({"cells": [[0, 3]]})")) << length;
      EXPECT_NE(run.err.find("1 texts cut short"), std::string::npos) << run.err;
      const testing::CliRun text = RunProgram({"dump", file, "--view", "exports"});
      EXPECT_NE(text.out.find("(truncated: texts cut short in row 1)"), std::string::npos) << text.out;
    }
  }
}

#ifndef _WIN32
// The note goes to a terminal: a file name that holds control characters is shown escaped there.
TEST(DumpScaleTest, TheCutNoteShowsThePathEscaped) {
  const test::TempDir dir;
  const std::string file = dir.Write("long\x1b]0;x\x07.dll", LongExportNameImage(5000)).string();
  const testing::CliRun run = RunProgram({"dump", "--json", file, "--view", "exports"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("long\\x1b]0;x\\x07.dll: 1 texts cut short"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
}
#endif

#ifndef _WIN32
// Relocation blocks to the end of the file: their entries are read as the dump is written.
std::vector<std::uint8_t> ManyRelocationBlocksImage() {
  constexpr std::uint32_t kBlocks = 20000;
  test::ImagePlan plan = OneSectionPlan(kFileSize);
  plan.directories[5] = {0x1000, 16 * kBlocks};
  std::vector<std::uint8_t> b = test::BuildPe(plan);
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    const std::uint32_t at = Foa(0x1000) + 16 * k;
    Put32(b, at, 0x1000);
    Put32(b, at + 4, 16);
    for (std::uint32_t n = 0; n < 4; ++n)
      Put16(b, at + 8 + 2 * n, static_cast<std::uint16_t>(0x3000 + 4 * n));
  }
  return b;
}

// Cuts the file short when the dump first writes, as another program might while we read it.
class CutWhenWritten : public std::stringbuf {
 public:
  explicit CutWhenWritten(std::filesystem::path path) : path_(std::move(path)) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (!cut_) std::filesystem::resize_file(path_, 4096);
    cut_ = true;
    return std::stringbuf::xsputn(text, count);
  }

 private:
  std::filesystem::path path_;
  bool cut_ = false;
};

TEST(DumpScaleTest, AFileCutShorterWhileItIsDumpedIsReportedAsUnread) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("cut.dll", ManyRelocationBlocksImage());
  ViewSet all;
  CutWhenWritten buffer(file);
  std::ostream stream(&buffer);
  const FileDump dump = DumpFile(file.string(), {true, all.set(), true}, &stream);
  EXPECT_FALSE(dump.opened);
  EXPECT_NE(dump.err.find("读取文件失败: the file was cut shorter while it was dumped"), std::string::npos)
      << dump.err;
  EXPECT_EQ(dump.out, "");

  dir.Write("cut.dll", ManyRelocationBlocksImage());
  std::ostringstream whole;
  EXPECT_TRUE(DumpFile(file.string(), {true, all.set(), true}, &whole).opened) << "the same file left alone";
}
#endif

TEST(DumpScaleTest, NoLimitChangesNothingOnASoundImage) {
  const test::TempDir dir;
  const std::string file = dir.Write("rich.dll", testing::BuildRichImage()).string();
  for (const bool json : {false, true}) {
    Strings args{"dump", file};
    if (json) args.push_back("--json");
    const testing::CliRun limited = RunProgram(args);
    args.push_back("--no-limit");
    const testing::CliRun whole = RunProgram(args);
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.out, limited.out);
    EXPECT_EQ(whole.err, "");
  }
}

// Every line of a run over many files is the single-file dump of that file, in the order given:
// a folder's files sorted by path, recursively; a refused file as its {"path", "error"} line.
TEST(DumpScaleTest, ManyFilesGiveOneLineEachEqualToTheirSingleFileDump) {
  const test::TempDir dir;
  const std::filesystem::path folder = dir.path() / "folder";
  std::filesystem::create_directories(folder / "sub");
  test::ImagePlan other = testing::PlainPlan();
  other.timeDateStamp = 0x12345678;
  const std::string given = dir.Write("given.dll", LongExportNameImage(300)).string();
  dir.Write("folder/b.dll", testing::BuildRichImage());
  dir.Write("folder/a.dll", testing::BuildRichImage(other));
  dir.Write("folder/sub/c.dll", {'M', 'Z'});
  dir.Write("folder/d.exe", test::BuildPe(test::TwoSectionPlan()));
  const Strings expectedFiles = {given,
                                 (folder / "a.dll").string(),
                                 (folder / "b.dll").string(),
                                 (folder / "d.exe").string(),
                                 (folder / "sub" / "c.dll").string(),
                                 (dir.path() / "missing.dll").string()};

  for (const char* jobs : {"1", "3"}) {
    const testing::CliRun run =
        RunProgram({"dump", "--json", "--jobs", jobs, given, folder.string(), expectedFiles.back()});
    EXPECT_EQ(run.exitCode, 1) << "two files did not open";
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::string line;
    std::size_t k = 0;
    for (; std::getline(lines, line); ++k) {
      ASSERT_LT(k, expectedFiles.size()) << line;
      const testing::CliRun single = RunProgram({"dump", "--json", expectedFiles[k]});
      EXPECT_EQ(line + '\n', single.out) << expectedFiles[k];
    }
    EXPECT_EQ(k, expectedFiles.size());
  }

  const testing::CliRun text = RunProgram({"dump", given, folder.string(), "--view", "dos"});
  EXPECT_EQ(text.exitCode, 1);
  std::size_t from = 0;
  for (std::size_t k = 0; k + 1 < expectedFiles.size(); ++k) {
    from = text.out.find("==> " + expectedFiles[k] + " <==\n", from);
    ASSERT_NE(from, std::string::npos) << expectedFiles[k] << " in order";
  }
  EXPECT_NE(text.err.find((folder / "sub" / "c.dll").string() + ": 不是有效的PE文件"), std::string::npos)
      << text.err;

  const testing::CliRun good = RunProgram({"dump", "--json", (folder / "b.dll").string(), given});
  EXPECT_EQ(good.exitCode, 0);
}

}  // namespace
}  // namespace morvane::cli
