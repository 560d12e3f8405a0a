// add-section: the dialog's defaults and parsing rules, the output beside the input, and a dump of
// the output that shows the new section.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "json_rows.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace morvane::cli {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using testing::RunProgram;

// Value cell of a field-table row named `member`.
std::string FieldValue(const Json& table, const std::string& member) {
  for (const Json& row : table["rows"])
    if (row["Member"] == member) return row["Value"];
  return {};
}

// The file-header, optional-header and section tables that `dump --json` gives for the file.
Json HeaderViews(const std::filesystem::path& path) {
  const testing::CliRun run =
      RunProgram({"dump", "--json", path.string(), "--view", "file,optional,sections"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return Json::parse(run.out)["views"];
}

// The section rows after adding one: the rows before, unchanged, and one more, which is returned
// (empty when the rows are not that).
Strings AddedSectionRow(const Json& before, const Json& after) {
  const auto sectionsBefore = testing::CellsOfRows(before["sections"]);
  const auto sectionsAfter = testing::CellsOfRows(after["sections"]);
  EXPECT_EQ(sectionsAfter.size(), sectionsBefore.size() + 1);
  if (sectionsAfter.size() != sectionsBefore.size() + 1) return {};
  EXPECT_EQ(std::vector<Strings>(sectionsAfter.begin(), sectionsAfter.end() - 1), sectionsBefore);
  return sectionsAfter.back();
}

TEST(AddSectionCommandTest, DumpOfTheOutputShowsOneMoreSection) {
  const test::TempDir dir;
  const std::vector<std::uint8_t> input = testing::BuildRichImage();
  const std::filesystem::path file = dir.Write("rich.exe", input);
  const std::filesystem::path output = dir.path() / "rich_New.exe";

  const testing::CliRun added = RunProgram({"add-section", file.string()});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, output.string() + "\n");
  EXPECT_EQ(added.err, "");
  EXPECT_EQ(test::ReadAll(file), input) << "the input is never written";

  const std::vector<std::uint8_t> written = test::ReadAll(output);
  ASSERT_EQ(written.size(), input.size() + 0x1000);
  EXPECT_EQ(
      std::vector<std::uint8_t>(written.begin() + static_cast<std::ptrdiff_t>(input.size()), written.end()),
      std::vector<std::uint8_t>(0x1000, 0));

  const Json before = HeaderViews(file);
  const Json after = HeaderViews(output);
  const Strings newSection = AddedSectionRow(before, after);
  ASSERT_FALSE(newSection.empty());
  // Placed after the last section's raw data, sized and named as the dialog's defaults say.
  EXPECT_EQ(newSection, (Strings{".Vek", "00003000", "00001000", "00001A00", "00001000", "600000E0"}));
  EXPECT_EQ(FieldValue(after["file"], "NumberOfSections"), "0003");
  EXPECT_EQ(FieldValue(before["optional"], "SizeOfImage"), "00003000");
  EXPECT_EQ(FieldValue(after["optional"], "SizeOfImage"), "00004000");
}

// The numbers are whole hexadecimal texts (the refusals are in command_line_test.cpp): a 0x prefix
// counts for the fill byte and the characteristics too, where the dialog keeps only their first
// characters.
TEST(AddSectionCommandTest, ReadsTheValuesOfTheOptions) {
  struct Case {
    Strings options;
    std::string name, size, characteristics;
    std::uint8_t fill;  // checked when the section has bytes
  };
  const Case cases[] = {
      {{}, ".Vek", "00001000", "600000E0", 0x00},
      {{"--size", "0x20", "--fill", "FF", "--characteristics", "0x600000E0"},
       ".Vek",
       "00000020",
       "600000E0",
       0xFF},
      {{"--size", "0X1000", "--fill", "0x41", "--characteristics", "c0000040"},
       ".Vek",
       "00001000",
       "C0000040",
       0x41},
      {{"--size", "FFFFFFFF", "--characteristics", "0000000010000000"}, ".Vek", "FFFFFFFF", "10000000", 0},
      {{"--size=10", "--fill=7"}, ".Vek", "00000010", "600000E0", 0x07},
      {{"--size", "0", "--fill", "0x0"}, ".Vek", "00000000", "600000E0", 0},
      {{"--name", ".toolongname", "--size", "8"}, ".toolong", "00000008", "600000E0", 0},
      {{"--name", "", "--size", "8"}, "", "00000008", "600000E0", 0},
      {{"--name", "数据节", "--size", "8"}, "数据节", "00000008", "600000E0", 0},  // 6 GBK bytes
  };
  for (const Case& c : cases) {
    const test::TempDir dir;
    const std::vector<std::uint8_t> input = testing::BuildRichImage();
    const std::filesystem::path file = dir.Write("rich.exe", input);
    Strings args{"add-section", file.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::string shown = c.options.empty() ? "(defaults)" : c.options.front() + " " + c.options.back();
    const testing::CliRun added = testing::RunInProcess(args);
    const std::filesystem::path output = dir.path() / "rich_New.exe";
    if (c.size == "FFFFFFFF") {
      // Too large for a 32-bit file size: refused, and nothing is written.
      EXPECT_EQ(added.exitCode, 1) << shown;
      EXPECT_NE(added.err.find("新增节失败\n"), std::string::npos) << added.err;
      EXPECT_FALSE(std::filesystem::exists(output));
      continue;
    }
    ASSERT_EQ(added.exitCode, 0) << shown << ": " << added.err;
    const testing::CliRun dumped = RunProgram({"dump", "--json", output.string(), "--view", "sections"});
    const Json last = Json::parse(dumped.out)["views"]["sections"]["rows"].back();
    EXPECT_EQ(last["Name"], c.name) << shown;
    EXPECT_EQ(last["VirtualSize"], c.size) << shown;
    EXPECT_EQ(last["Characteristics"], c.characteristics) << shown;
    const std::vector<std::uint8_t> written = test::ReadAll(output);
    ASSERT_EQ(written.size(), input.size() + std::stoul(c.size, nullptr, 16)) << shown;
    if (written.size() > input.size()) {
      EXPECT_EQ(written.back(), c.fill) << shown;
    }
  }
}

TEST(AddSectionCommandTest, ReplacesAnEarlierOutput) {
  const test::TempDir dir;
  const std::vector<std::uint8_t> input = testing::BuildRichImage();
  const std::filesystem::path file = dir.Write("rich.exe", input);
  const std::filesystem::path output = dir.Write("rich_New.exe", std::vector<std::uint8_t>(0x5000, 0xCC));
  ASSERT_EQ(RunProgram({"add-section", file.string(), "--size", "10"}).exitCode, 0);
  EXPECT_EQ(test::ReadAll(output).size(), input.size() + 0x10);
}

#ifndef _WIN32  // kills the program with a POSIX signal
// Killed at whatever moment the write has reached, the command leaves the earlier output whole
// (or, if it was already done, the new one whole) and nothing but a temporary file of its own.
TEST(AddSectionCommandTest, KilledWhileWritingALargeSectionItLeavesNoHalfWrittenOutput) {
  const test::TempDir dir;
  const std::vector<std::uint8_t> input = testing::BuildRichImage();
  const std::filesystem::path file = dir.Write("rich.exe", input);
  const std::vector<std::uint8_t> earlier(0x5000, 0xCC);
  const std::filesystem::path output = dir.Write("rich_New.exe", earlier);
  constexpr std::uintmax_t kSize = 0x8000000;  // 128 MiB: the write and its flush take a while

  std::vector<std::string> argv{MORVANE_CLI_PATH, "add-section", file.string(), "--size",
                                "8000000",        "--fill",      "AB"};
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Kill it as soon as its temporary file is there.
  const auto isTemporary = [](const std::filesystem::path& name) {
    return std::regex_match(name.filename().string(),
                            std::regex(R"(\.rich_New\.exe\.morvane-[A-Za-z0-9]{12})"));
  };
  bool seen = false;
  for (int i = 0; i < 20000 && !seen; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      seen = seen || isTemporary(entry.path());
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      break;
    }
    if (!seen) usleep(500);
  }
  if (pid != 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(seen) << "the command wrote through a temporary file";

  const std::vector<std::uint8_t> now = test::ReadAll(output);
  if (now.size() != earlier.size()) {
    ASSERT_EQ(now.size(), input.size() + kSize) << "the output is the earlier one or the new one, whole";
    EXPECT_EQ(now.back(), 0xAB);
  } else {
    EXPECT_EQ(now, earlier);
  }
  EXPECT_EQ(test::ReadAll(file), input);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "rich.exe" && name != "rich_New.exe") {
      EXPECT_TRUE(isTemporary(entry.path())) << name;
    }
  }
}
#endif

TEST(AddSectionCommandTest, WithoutRoomForAHeaderItSaysWhyOnStandardErrorAndExitsWithOne) {
  test::ImagePlan plan = testing::PlainPlan();
  // The section table ends at 0x178 + 2 * 40 = 0x1C8: one byte short of room for another header.
  plan.sizeOfHeaders = 0x1C8 + 39;
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("tight.exe", test::BuildPe(plan));
  const testing::CliRun run = RunProgram({"add-section", file.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "新增节失败:PE头的大小不足以放下一个节表的大小!\n新增节失败\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tight_New.exe"));
}

// --aligned on the sample: the new section where the Windows loader wants it, and the written
// file dumps whole, its old sections unchanged.
TEST(AddSectionCommandTest, AlignedPlacesTheSectionOnTheLoadersBoundaries) {
  const test::TempDir dir;
  const std::vector<std::uint8_t> input = test::ReadAll(MORVANE_SAMPLE_DLL);
  ASSERT_EQ(input.size(), 0x4600u);
  const std::filesystem::path file = dir.Write("sample.dll", input);
  const std::filesystem::path output = dir.path() / "sample_New.dll";
  const testing::CliRun added =
      RunProgram({"add-section", file.string(), "--aligned", "--name", ".extra", "--size", "123", "--fill",
                  "CC", "--characteristics", "40000040"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, output.string() + "\n");
  EXPECT_EQ(added.err, "");
  EXPECT_EQ(test::ReadAll(file), input);

  const Json before = HeaderViews(file);
  const Json after = HeaderViews(output);
  const Strings newSection = AddedSectionRow(before, after);
  ASSERT_FALSE(newSection.empty());
  // .reloc spans RVA 0xC000 to 0xC204 and file offsets 0x4200 to 0x4600.
  EXPECT_EQ(newSection, (Strings{".extra", "0000D000", "00000123", "00004600", "00000200", "40000040"}));
  EXPECT_EQ(FieldValue(after["file"], "NumberOfSections"), "000C");
  EXPECT_EQ(FieldValue(after["optional"], "SizeOfImage"), "0000E000");
  EXPECT_EQ(FieldValue(before["optional"], "SizeOfInitializedData"), "00004200");
  EXPECT_EQ(FieldValue(after["optional"], "SizeOfInitializedData"), "00004400");
  EXPECT_EQ(FieldValue(after["optional"], "SizeOfCode"), FieldValue(before["optional"], "SizeOfCode"));

  const std::vector<std::uint8_t> written = test::ReadAll(output);
  ASSERT_EQ(written.size(), 0x4800u);
  EXPECT_EQ(written[0x4600], 0xCC);
  EXPECT_EQ(written[0x4600 + 0x122], 0xCC);
  EXPECT_EQ(written[0x4600 + 0x123], 0x00) << "padding to FileAlignment is zero bytes";

  // Every table and viewer of the written file, as text and as JSON.
  const testing::CliRun text = RunProgram({"dump", output.string()});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find(".extra    0000D000"), std::string::npos);
  const testing::CliRun json = RunProgram({"dump", "--json", output.string()});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const Json whole = Json::parse(json.out);
  const Json original = Json::parse(RunProgram({"dump", "--json", file.string()}).out);
  EXPECT_EQ(whole["viewers"], original["viewers"]) << "every directory reads as before";
}

TEST(AddSectionCommandTest, AlignedRefusesAlignmentsItCannotKeep) {
  test::ImagePlan plan = testing::PlainPlan();
  plan.fileAlignment = 0x300;
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("odd.exe", test::BuildPe(plan));
  const testing::CliRun run = RunProgram({"add-section", file.string(), "--aligned"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!\n新增节失败\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "odd_New.exe"));
  // Without --aligned the window's placement needs no alignment and goes ahead.
  EXPECT_EQ(RunProgram({"add-section", file.string()}).exitCode, 0);
}

TEST(AddSectionCommandTest, HelpExplainsAligned) {
  const testing::CliRun run = RunProgram({"add-section", "--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("--aligned"), std::string::npos);
  EXPECT_NE(run.out.find("SectionAlignment"), std::string::npos);
}

TEST(AddSectionCommandTest, AFileThatDoesNotOpenGivesItsMessage) {
  const test::TempDir dir;
  const std::string absent = (dir.path() / "absent.exe").string();
  const testing::CliRun run = RunProgram({"add-section", absent});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "morvane-cli: " + absent + ": 打开PE文件失败: no such file\n");
}

}  // namespace
}  // namespace morvane::cli
