// The program's command line: help, usage errors, and a file that does not open.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"
#include "viewers/model_support.h"
#include "viewers/output_budget.h"

namespace morvane::cli {
namespace {

using Strings = std::vector<std::string>;
using testing::RunProgram;

TEST(CommandLineTest, HelpOfEachCommandGoesToStandardOutput) {
  struct Case {
    Strings args;
    const char* mentions;
  };
  const Case cases[] = {
      {{"--help"}, "add-section"},
      {{"dump", "--help"}, "--json"},
      {{"dump", "--help"}, "--view"},
      {{"dump", "--help"}, "(note: ...)"},  // where a walk that stopped early says why
      {{"add-section", "--help"}, "--characteristics"},
      {{"add-section", "--help"}, "600000E0"},  // the dialog's defaults are shown
      {{"convert", "--help"}, "--foa"},
      {{"--help"}, "hexdump"},
      {{"hexdump", "--help"}, "--size"},
      {{"hexdump", "--help"}, "past the file's end"},
  };
  for (const Case& c : cases) {
    const testing::CliRun run = RunProgram(c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args.front();
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.mentions), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLineTest, VersionPrintsTheProjectVersionOnStandardOutput) {
  // Without a command too: --version must not fall foul of the required command.
  for (const Strings& args : {Strings{"--version"}, Strings{"--version", "dump"}}) {
    const testing::CliRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, 0) << args.size();
    EXPECT_EQ(run.out, std::string("morvane-cli ") + MORVANE_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
  }
  const testing::CliRun help = RunProgram({"--help"});
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
}

// The text with every run of white space made one blank, so that a phrase may be wrapped anywhere.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!blank)
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  return line;
}

// 65536 as README writes it: 65,536.
std::string Grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

TEST(CommandLineTest, HelpAndReadmeStateTheNumbersTheDumpSpends) {
  using viewers::OutputBudget;
  const std::vector<std::uint8_t> readmeBytes = test::ReadAll(MORVANE_README);
  struct Case {
    const char* document;
    std::string text;
    std::string (*number)(std::uint64_t);
  };
  const Case cases[] = {
      {"dump --help", OneLine(RunProgram({"dump", "--help"}).out),
       [](std::uint64_t n) { return std::to_string(n); }},
      {"README.md", OneLine(std::string(readmeBytes.begin(), readmeBytes.end())), Grouped},
  };
  ASSERT_EQ(OutputBudget::kTextFloor % (1024 * 1024), 0u) << "the texts below say it in MiB";
  for (const Case& c : cases) {
    const Strings phrases = {
        "up to " + c.number(viewers::kLongestFileText) + " bytes",
        "one for every " + c.number(OutputBudget::kFileBytesPerRow) + " bytes of the file",
        "at least " + c.number(OutputBudget::kRowFloor),
        "at least " + c.number(OutputBudget::kTextFloor / (1024 * 1024)) + " MiB",
    };
    for (const std::string& phrase : phrases)
      EXPECT_NE(c.text.find(phrase), std::string::npos) << c.document << " must say \"" << phrase << '"';
  }
}

TEST(CommandLineTest, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
  const test::TempDir dir;
  const std::string file = dir.Write("image.exe", testing::BuildRichImage()).string();
  struct Case {
    Strings args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "subcommand is required"},
      {{"frobnicate"}, "frobnicate"},
      {{"dump"}, "PATH is required"},
      {{"dump", "--bogus", file}, "--bogus"},
      {{"dump", "--bogus"}, "--bogus"},
      {{"convert", "--bogus", "--rva", "1"}, "--bogus"},
      {{"add-section", "--frobnicate"}, "--frobnicate"},
      {{"dump", "--view", "headers", file}, "headers"},
      {{"dump", "--jobs", "0", file}, "--jobs"},
      {{"add-section"}, "FILE is required"},
      {{"add-section", file, "--size"}, "--size"},
      {{"convert", file}, "[--rva,--foa,--va]"},
      {{"convert", file, "--rva", "1", "--va", "2"}, "2 were given"},
      {{"convert", "--rva", "1"}, "FILE is required"},
      {{"hexdump"}, "FILE is required"},
      {{"hexdump", file, "--foa", "1", "--rva", "2"}, "at most 1"},
      {{"hexdump", file, "--size"}, "--size"},
  };
  for (const Case& c : cases) {
    const testing::CliRun run = RunProgram(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << ": " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
}

struct OpenFailure {
  const char* what;
  std::vector<std::uint8_t> bytes;  // nothing is written when `missing`
  bool missing;
  const char* message;
};

std::vector<OpenFailure> OpenFailures() {
  std::vector<std::uint8_t> badSignature = testing::BuildRichImage();
  test::Put32(badSignature, 0x80, 0x00004551);
  return {
      {"a file that does not exist", {}, true, "打开PE文件失败"},
      {"an empty file", {}, false, "读取文件失败"},
      {"a file without MZ", {'P', 'K', 3, 4}, false, "不是有效的PE文件"},
      {"a wrong NT signature", badSignature, false, "不是有效的PE文件"},
  };
}

TEST(CommandLineTest, AFileThatDoesNotOpenPrintsTheErrorObjectAndExitsWithOne) {
  for (const OpenFailure& c : OpenFailures()) {
    const test::TempDir dir;
    const std::string file =
        c.missing ? (dir.path() / "absent.exe").string() : dir.Write("image.exe", c.bytes).string();
    const testing::CliRun run = RunProgram({"dump", "--json", file});
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    const nlohmann::ordered_json expected = {{"schema", 3}, {"path", file}, {"error", c.message}};
    EXPECT_EQ(nlohmann::ordered_json::parse(run.out, nullptr, false), expected) << c.what << ": " << run.out;
  }
}

TEST(CommandLineTest, AFileThatDoesNotOpenPrintsTheMessageOnStandardErrorInTextMode) {
  for (const OpenFailure& c : OpenFailures()) {
    const test::TempDir dir;
    const std::string file =
        c.missing ? (dir.path() / "absent.exe").string() : dir.Write("image.exe", c.bytes).string();
    for (const char* command : {"dump", "convert"}) {
      Strings args{command, file};
      if (std::string(command) == "convert") args.insert(args.end(), {"--rva", "1000"});
      const testing::CliRun run = RunProgram(args);
      EXPECT_EQ(run.exitCode, 1) << c.what;
      EXPECT_EQ(run.out, "") << c.what;
      EXPECT_EQ(run.err, std::string(c.message) + "\n") << c.what;
    }
  }
}

}  // namespace
}  // namespace morvane::cli
