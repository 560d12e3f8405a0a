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
#include "cut_when_written.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using test::Put16;
using test::Put32;
using testing::LongExportNameImage;
using testing::RunProgram;
using testing::SharedThunksImage;

// A 1 MiB file of 40,000 import descriptors that share one thunk array (see SharedThunksImage).
constexpr std::uint32_t kFileSize = 1024 * 1024;
constexpr std::uint32_t kDescriptors = 40000;

TEST(DumpScaleTest, SharedThunkArraysAreCutByTheBudgetAndTheCutIsMarked) {
  const test::TempDir dir;
  const std::string file = dir.Write("crafted.dll", SharedThunksImage(kFileSize, kDescriptors)).string();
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
      if (row["ApiName"] == std::string(300, 'N')) ++wholeNames;
    }
    if (thunks.contains("truncated") && thunks["truncated"].contains("cells"))
      cutNames += thunks["truncated"]["cells"].size();
  }
  EXPECT_EQ(kDescriptors + rows, kFileSize / 4)
      << "the rows of the upper list and of the lower lists are a quarter of the file's size";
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
    const std::string name = functions["rows"][0]["Name"];
    std::string expected;
    for (std::size_t i = 0; i < std::min<std::size_t>(length, 4096); ++i)
      expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(name, expected) << length;
    if (length <= 4096) {
      EXPECT_FALSE(functions.contains("truncated")) << length;
      EXPECT_EQ(run.err, "") << length;
    } else {
      EXPECT_EQ(functions["truncated"], Json::parse(R"({"cells": [[0, "Name"]]})")) << length;
      EXPECT_NE(run.err.find("1 texts cut short"), std::string::npos) << run.err;
      const testing::CliRun text = RunProgram({"dump", file, "--view", "exports"});
      EXPECT_NE(text.out.find("(truncated: texts cut short in row 1)"), std::string::npos) << text.out;
    }
  }
}

// A DLL name past 4,096 bytes is cut there, and the export object names its box by the field it
// shows, as the text dump names it by its label.
TEST(DumpScaleTest, ACutDllNameIsMarkedByTheKeyOfItsBox) {
  const test::TempDir dir;
  for (const std::size_t length : {std::size_t{4096}, std::size_t{4097}}) {
    const std::string file = dir.Write("long.dll", LongExportNameImage(8, length)).string();
    const testing::CliRun run = RunProgram({"dump", "--json", file, "--view", "exports"});
    ASSERT_EQ(run.exitCode, 0) << length;
    const Json json = Json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << length;
    const Json& exports = json["viewers"]["exports"];
    EXPECT_EQ(exports["boxes"]["NameText"].get<std::string>().size(), 4096u) << length;
    EXPECT_EQ(exports["boxes"]["Name"], "00002600") << length;
    const testing::CliRun text = RunProgram({"dump", file, "--view", "exports"});
    if (length == 4096) {
      EXPECT_FALSE(exports.contains("truncated"));
      EXPECT_EQ(text.out.find("(truncated"), std::string::npos) << text.out;
    } else {
      EXPECT_EQ(exports["truncated"], Json::parse(R"({"boxes": ["NameText"]})"));
      EXPECT_NE(text.out.find("(truncated: the text of 名称字串： is cut short)\n"), std::string::npos)
          << text.out;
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
  test::ImagePlan plan = testing::OneSectionPlan(kFileSize);
  plan.directories[5] = {0x1000, 16 * kBlocks};
  std::vector<std::uint8_t> b = test::BuildPe(plan);
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    const std::uint32_t at = testing::OneSectionFoa(0x1000) + 16 * k;
    Put32(b, at, 0x1000);
    Put32(b, at + 4, 16);
    for (std::uint32_t n = 0; n < 4; ++n)
      Put16(b, at + 8 + 2 * n, static_cast<std::uint16_t>(0x3000 + 4 * n));
  }
  return b;
}

TEST(DumpScaleTest, AFileCutShorterWhileItIsDumpedIsReportedAsUnread) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("cut.dll", ManyRelocationBlocksImage());
  ViewSet all;
  testing::CutWhenWritten buffer(file);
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

  const testing::CliRun text =
      RunProgram({"dump", given, folder.string(), expectedFiles.back(), "--view", "dos"});
  EXPECT_EQ(text.exitCode, 1);
  std::size_t from = 0;
  for (std::size_t k = 0; k + 1 < expectedFiles.size(); ++k) {
    from = text.out.find("==> " + expectedFiles[k] + " <==\n", from);
    ASSERT_NE(from, std::string::npos) << expectedFiles[k] << " in order";
  }
  EXPECT_NE(text.err.find((folder / "sub" / "c.dll").string() + ": 不是有效的PE文件"), std::string::npos)
      << text.err;
  // A file that did not open: its line on standard error, and its message and reason under its header.
  const std::string& missing = expectedFiles.back();
  EXPECT_NE(text.err.find("morvane-cli: " + missing + ": 打开PE文件失败: no such file\n"), std::string::npos)
      << text.err;
  EXPECT_NE(text.out.find("==> " + missing + " <==\n(打开PE文件失败: no such file)\n"), std::string::npos)
      << text.out;

  const testing::CliRun good = RunProgram({"dump", "--json", (folder / "b.dll").string(), given});
  EXPECT_EQ(good.exitCode, 0);
}

}  // namespace
}  // namespace morvane::cli
