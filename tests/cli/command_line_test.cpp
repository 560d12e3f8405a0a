// The program's command line: help, usage errors, and a file that does not open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli/command_list.h"
#include "directories/model_support.h"
#include "directories/output_budget.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

using Strings = std::vector<std::string>;
using testing::RunProgram;

// The rows leave out PATH and FILE, which dump, convert, add-section and hexdump otherwise
// require, so --help has to win over the check for a missing positional and still exit with 0. A
// command appears in several rows because a row looks for a single phrase.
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

// Each command of the list is offered by the program's help on a line of its own, its name then its
// help line, and its own help starts with that line.
TEST(CommandLineTest, TheProgramsHelpOffersEveryCommandOfTheList) {
  // The program's help is fetched once, before the loop, and the help line of each maker in
  // kCommands is looked up in that same text. A command added to the list is therefore covered
  // without a change here.
  const testing::CliRun program = RunProgram({"--help"});
  for (const CommandMaker make : kCommands) {
    const std::unique_ptr<Command> command = make();
    const std::string name = command->Name();
    const std::string help = command->Help();
    // The line feed belongs to the search, so the help line must end its line: a wrapped one, or
    // one with words after it, is not found.
    const std::size_t at = program.out.find(help + "\n");
    ASSERT_NE(at, std::string::npos) << name << ": " << program.out;
    // Steps back from the help text to the start of its line. Were the match on the very first
    // line, rfind would give npos, and npos + 1 wraps to 0, which is the right start.
    const std::size_t lineStart = program.out.rfind('\n', at) + 1;
    // Three more than the name's length: two blanks of indent before it and one blank after it.
    // The closing blank keeps a longer name that merely begins with this one from passing.
    EXPECT_EQ(program.out.substr(lineStart, name.size() + 3), "  " + name + " ") << program.out;

    const testing::CliRun own = RunProgram({name, "--help"});
    EXPECT_EQ(own.exitCode, 0) << name;
    // The command's own help must open with the help line and have the usage line directly below
    // it, with no blank line between. What follows "[OPTIONS] " differs by command and is left
    // open.
    std::string start = help;
    start.append("\nUsage: morvane-cli ").append(name).append(" [OPTIONS] ");
    EXPECT_TRUE(own.out.starts_with(start)) << own.out;
    EXPECT_EQ(own.err, "") << name;
  }
}

// The options and positionals that a command's help lists: the first word of each indented line
// that names one (-h,--help, --json, FILE), not the group headings and their descriptions.
std::set<std::string> ListedOptions(const std::string& help) {
  std::set<std::string> listed;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // Group headings and the usage line start in the first column, so the indent tells an entry
    // from them. The test for an empty line must come first, as front() needs a character.
    if (line.empty() || line.front() != ' ') continue;
    std::istringstream words(line);
    std::string word;
    // A line of blanks alone yields no word. Without this check word would stay empty, and
    // word.front() below would have no character to read.
    if (!(words >> word)) continue;
    // Picks out positionals such as PATH and FILE. A subcommand's name, say dump, is in small
    // letters and starts with no dash, so the program's own help does not list it here.
    const bool allCapitals = std::ranges::all_of(word, [](char c) { return c >= 'A' && c <= 'Z'; });
    // "-h,--help" holds no blank and so stays one word, while a value's type or a description
    // after the option is dropped. The set makes the order of the help's lines irrelevant.
    if (word.front() == '-' || allCapitals) listed.insert(word);
  }
  return listed;
}

// Each command declares its options into its own subcommand: its help lists exactly those.
TEST(CommandLineTest, EachCommandsHelpListsItsOwnOptionsAndNoOthers) {
  struct Case {
    const char* command;
    std::set<std::string> options;
  };
  const Case cases[] = {
      {"dump", {"-h,--help", "PATH", "--json", "--view", "--no-limit", "--jobs"}},
      {"add-section", {"-h,--help", "FILE", "--name", "--size", "--fill", "--characteristics", "--aligned"}},
      {"convert", {"-h,--help", "FILE", "--rva", "--foa", "--va"}},
      {"hexdump", {"-h,--help", "FILE", "--foa", "--rva", "--va", "--size", "--json"}},
  };
  // Whole sets are compared, so an option missing from the help fails just as one that leaked in
  // from another command does. A new option needs its entry in the table above.
  for (const Case& c : cases)
    EXPECT_EQ(ListedOptions(RunProgram({c.command, "--help"}).out), c.options) << c.command;
  EXPECT_EQ(ListedOptions(RunProgram({"--help"}).out), (std::set<std::string>{"-h,--help", "--version"}));
}

// The whole of standard output is compared with the build's MORVANE_PROJECT_VERSION. In the second
// row dump lacks its PATH, and that must not turn --version into a usage error either.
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
  // Blanks at the front vanish because line is still empty when they come; a run at the end leaves
  // one blank. "up  to\n 5" becomes "up to 5", whichever column the help was wrapped at.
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

// 65536 as docs/cli.md writes it: 65,536.
std::string Grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes in wherever the digits still to come are a multiple of three: for 65536 that is
    // k = 2, with 3 left, giving 65,536. The test k > 0 keeps 100000 from starting with a comma.
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

// The same four phrases are built from the constants in the code and sought in both texts, so
// changing a limit fails here until the help and the reference are changed with it.
TEST(CommandLineTest, HelpAndReferenceStateTheNumbersTheDumpSpends) {
  using directories::OutputBudget;
  const std::vector<std::uint8_t> referenceBytes = test::ReadAll(MORVANE_CLI_REFERENCE);
  struct Case {
    const char* document;
    std::string text;
    // How the document writes its numbers: plain digits in the help, grouped by commas in the
    // reference. The lambda in the first row captures nothing, which is what lets it convert to
    // this plain function pointer.
    std::string (*number)(std::uint64_t);
  };
  const Case cases[] = {
      {"dump --help", OneLine(RunProgram({"dump", "--help"}).out),
       [](std::uint64_t n) { return std::to_string(n); }},
      {"docs/cli.md", OneLine(std::string(referenceBytes.begin(), referenceBytes.end())), Grouped},
  };
  // The phrase below divides by 1 MiB in whole numbers. A floor of one and a half MiB would be
  // printed as 1, and the texts would pass while stating too little, so such a value is stopped
  // here.
  ASSERT_EQ(OutputBudget::kTextFloor % (1024 * 1024), 0u) << "the texts below say it in MiB";
  for (const Case& c : cases) {
    const Strings phrases = {
        "up to " + c.number(directories::kLongestFileText) + " bytes",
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
  // The rows that name a file give it a real image, so the command line is the one thing that can
  // be refused.
  const std::string file = dir.Write("image.exe", testing::BuildRichImage()).string();
  struct Case {
    Strings args;
    const char* says;
  };
  // Some rows break two rules at once, and the expected text fixes which is told: dump --bogus
  // without a PATH must name the unknown option, not the missing positional. convert wants exactly
  // one address option, whereas hexdump takes none or one.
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
    // front() on an empty vector is undefined, and the first row has no arguments at all, so its
    // label is chosen separately.
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << ": " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
}

// A number that is not wholly hexadecimal, or wider than its field, is refused before the file is
// read: the option, the text and why, then CLI11's pointer to --help.
TEST(CommandLineTest, ANumberThatIsNotWhollyHexadecimalOrTooWideIsRefused) {
  const test::TempDir dir;
  const std::string file = dir.Write("image.exe", testing::BuildRichImage()).string();
  const std::string notHex = " is not a hexadecimal number (digits 0-9 and A-F only, after an optional 0x)";
  // Builds the second kind of refusal: wider(8, "FF") gives " is wider than 8 bits (at most FF)".
  // The limit is passed as text, in the same hexadecimal form the user would type.
  auto wider = [](int bits, const char* largest) {
    return " is wider than " + std::to_string(bits) + " bits (at most " + largest + ")";
  };
  struct Case {
    Strings args;
    std::string says;  // the first line of standard error
  };
  // The rows probe the edges: 100000000 is 2^32, one above FFFFFFFF, and 10000000000000000 is
  // 2^64. 12G34 starts with valid digits, so a parser that stops at the first bad character would
  // wrongly accept 12. A bare 0x and an empty text have no digit.
  const Case cases[] = {
      {{"convert", file, "--rva", "ZZ"}, "--rva: \"ZZ\"" + notHex},
      {{"convert", file, "--foa", "12G34"}, "--foa: \"12G34\"" + notHex},
      {{"convert", file, "--va", "0x"}, "--va: \"0x\"" + notHex},
      {{"convert", file, "--va=-1"}, "--va: \"-1\"" + notHex},
      {{"convert", file, "--rva", " 10"}, "--rva: \" 10\"" + notHex},
      {{"convert", file, "--rva", ""}, "--rva: \"\"" + notHex},
      {{"convert", file, "--rva", "1000h"}, "--rva: \"1000h\"" + notHex},
      {{"convert", file, "--rva", "100000000"}, "--rva: \"100000000\"" + wider(32, "FFFFFFFF")},
      {{"convert", file, "--foa", "0x1FFFFFFFF"}, "--foa: \"0x1FFFFFFFF\"" + wider(32, "FFFFFFFF")},
      {{"convert", file, "--va", "10000000000000000"},
       "--va: \"10000000000000000\"" + wider(64, "FFFFFFFFFFFFFFFF")},
      {{"hexdump", file, "--rva", "ZZZ"}, "--rva: \"ZZZ\"" + notHex},
      {{"hexdump", file, "--foa", "1x"}, "--foa: \"1x\"" + notHex},
      {{"hexdump", file, "--va", "40\x1b[0m"}, "--va: \"40\\x1b[0m\"" + notHex},  // shown escaped
      {{"hexdump", file, "--size", "-10"}, "--size: \"-10\"" + notHex},
      {{"hexdump", file, "--size", "10000000000000000"},
       "--size: \"10000000000000000\"" + wider(64, "FFFFFFFFFFFFFFFF")},
      {{"add-section", file, "--size", "zz"}, "--size: \"zz\"" + notHex},
      {{"add-section", file, "--size", "100000000"}, "--size: \"100000000\"" + wider(32, "FFFFFFFF")},
      {{"add-section", file, "--fill", "FFF"}, "--fill: \"FFF\"" + wider(8, "FF")},
      {{"add-section", file, "--fill", "0x"}, "--fill: \"0x\"" + notHex},
      {{"add-section", file, "--characteristics", "0x1600000E0"},
       "--characteristics: \"0x1600000E0\"" + wider(32, "FFFFFFFF")},
      {{"add-section", file, "--characteristics", "E0 "}, "--characteristics: \"E0 \"" + notHex},
  };
  for (const Case& c : cases) {
    const testing::CliRun run = testing::RunInProcess(c.args);
    // Relies on the shape of the rows: the command at index 0, the file at 1 and the option at 2.
    // A row with fewer than three arguments would read past the end here.
    const std::string shown = c.args[0] + " " + c.args[2] + " " + c.args.back();
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    // The comparison takes in all of standard error, so a second message, or one from a later
    // stage that had opened the file, would fail the row.
    EXPECT_EQ(run.err, c.says + "\nRun with --help for more information.\n") << shown;
  }
  // Looked at once, after the loop: the rows share one folder, so an output written by an
  // add-section row would still be there.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "image_New.exe")) << "add-section wrote nothing";
}

// A PE32 image's VA has 32 bits: a wider --va is refused once the image shows its width.
TEST(CommandLineTest, AVaWiderThanThePe32ImagesIsRefused) {
  const test::TempDir dir;
  const std::string file = dir.Write("image.exe", testing::BuildRichImage()).string();
  for (const char* command : {"convert", "hexdump"}) {
    // The value fits the 64 bits that --va accepts while the arguments are parsed. Cut to 32 bits
    // it would be 00400000, the image's own base, so a silent cut would look like a good answer
    // instead of an error.
    const testing::CliRun run = testing::RunInProcess({command, file, "--va", "0x100400000"});
    EXPECT_EQ(run.exitCode, 2) << command;
    EXPECT_EQ(run.out, "") << command;
    EXPECT_EQ(run.err, "morvane-cli: " + file +
                           ": --va: \"0x100400000\" is wider than 32 bits (at most FFFFFFFF), the width of a "
                           "PE32 image's VA\n")
        << command;
  }
}

// One way for a file not to open, shared by the JSON test and the standard error test below, so
// that both hold the commands to the same message and reason.
struct OpenFailure {
  const char* what;
  // A function rather than a path, because the tests make a new folder for each case and the path
  // is known only then.
  std::function<std::string(const test::TempDir&)> make;  // the path to give, made in the folder
  const char* message;                                    // the window's text
  std::string reason;
  Strings tellOtherwise = {};  // the commands that do not take this case as a file that did not open
};

std::vector<OpenFailure> OpenFailures() {
  auto write = [](const std::vector<std::uint8_t>& bytes) {
    // The returned function runs after OpenFailures has ended, so it keeps its own copy of the
    // bytes; a reference to the local vectors would dangle.
    return [bytes](const test::TempDir& dir) { return dir.Write("image.exe", bytes).string(); };
  };
  std::vector<std::uint8_t> badSignature = testing::BuildRichImage();
  // 0x80 is where the image's e_lfanew points. The right signature there is 0x00004550, so this
  // one differs in its lowest bit alone.
  test::Put32(badSignature, 0x80, 0x00004551);
  std::vector<std::uint8_t> farSignature = testing::BuildRichImage();
  // Offset 0x3C holds e_lfanew. The MZ mark stays in place, so the failure comes from where the
  // field points.
  test::Put32(farSignature, 0x3C, 0x10000);
  std::vector<std::uint8_t> cutHeaders = testing::BuildRichImage();
  // 128 + 100 = 228 bytes, the size in the expected reason. The signature is whole, but the NT
  // headers of a PE32 image take 248 bytes.
  cutHeaders.resize(0x80 + 100);
  std::vector<std::uint8_t> cutSectionTable = testing::BuildRichImage();
  // The section table starts at 128 + 248 = 376, and 20 bytes more give 396: half of the first
  // 40-byte section header, with the NT headers complete.
  cutSectionTable.resize(0x80 + 248 + 20);
  const std::vector<std::uint8_t> dosHeaderOnly(cutHeaders.begin(), cutHeaders.begin() + 40);
  // The order of the checks shows in the rows: the four bytes of the file without MZ are also
  // fewer than a DOS header's 64, yet the missing MZ is the reason expected. The 40-byte file does
  // start with MZ and so gets as far as the length.
  return {
      {"a file that does not exist",
       [](const test::TempDir& dir) { return (dir.path() / "absent.exe").string(); }, "打开PE文件失败",
       "no such file"},
      {"a folder",
       [](const test::TempDir& dir) { return dir.path().string(); },
       "打开PE文件失败",
       "it is a folder",
       {"dump"}},  // dump walks a folder
      // hexdump dumps an empty file as nothing, and with --rva tells it as no PE image (its own test)
      {"an empty file", write({}), "读取文件失败", "the file is empty", {"hexdump"}},
      {"a file without MZ", write({'P', 'K', 3, 4}), "不是有效的PE文件",
       "not a PE file: it does not start with \"MZ\""},
      {"a file shorter than a DOS header", write(dosHeaderOnly), "不是有效的PE文件",
       "too short to be a PE file: 40 bytes, less than the 64 of a DOS header"},
      {"e_lfanew past the end", write(farSignature), "不是有效的PE文件",
       "too short to be a PE file: its NT headers at e_lfanew 0x00010000 lie past its end (" +
           std::to_string(farSignature.size()) + " bytes)"},
      {"a wrong NT signature", write(badSignature), "不是有效的PE文件",
       "not a PE file: no \"PE\\0\\0\" signature at e_lfanew 0x00000080"},
      {"NT headers cut short", write(cutHeaders), "不是有效的PE文件",
       "too short to be a PE file: its NT headers at e_lfanew 0x00000080 run past its end (228 bytes)"},
      {"a section table cut short", write(cutSectionTable), "不是有效的PE文件",
       "too short to be a PE file: its section table runs past its end (396 bytes)"},
  };
}

TEST(CommandLineTest, AFileThatDoesNotOpenPrintsTheErrorObjectAndExitsWithOne) {
  for (const OpenFailure& c : OpenFailures()) {
    if (std::ranges::find(c.tellOtherwise, "dump") != c.tellOtherwise.end()) continue;
    const test::TempDir dir;
    const std::string file = c.make(dir);
    const testing::CliRun run = RunProgram({"dump", "--json", file});
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    // ordered_json keeps its members in sequence and compares them so, which makes the order of
    // the four keys part of the expectation.
    const nlohmann::ordered_json expected = {
        {"schema", 4}, {"path", file}, {"error", c.message}, {"reason", c.reason}};
    // With exceptions turned off, output that is no JSON parses to a discarded value. That equals
    // no object, so the row fails and prints the output instead of ending the test by a throw.
    EXPECT_EQ(nlohmann::ordered_json::parse(run.out, nullptr, false), expected) << c.what << ": " << run.out;
  }
}

TEST(CommandLineTest, AFileThatDoesNotOpenIsNamedWithTheReasonOnStandardError) {
  for (const OpenFailure& c : OpenFailures()) {
    const test::TempDir dir;
    const std::string file = c.make(dir);
    // hexdump gets --rva because that makes it need a PE image; without an address it would dump a
    // file that is none, and most of the cases would not fail.
    const std::vector<Strings> runs = {{"dump", file},
                                       {"convert", file, "--rva", "1000"},
                                       {"add-section", file},
                                       {"hexdump", file, "--rva", "0"}};
    for (const Strings& args : runs) {
      if (std::ranges::find(c.tellOtherwise, args[0]) != c.tellOtherwise.end()) continue;
      const testing::CliRun run = RunProgram(args);
      EXPECT_EQ(run.exitCode, 1) << c.what << ": " << args[0];
      EXPECT_EQ(run.out, "") << c.what << ": " << args[0];
      // The hint belongs to files that were read but are no PE image; a missing file or a folder
      // gets none, as --foa would not help there. The message is wrapped in a string so that the
      // texts are compared, not the pointers.
      const std::string hint = args[0] == "hexdump" && std::string(c.message) == "不是有效的PE文件"
                                   ? " (--rva needs a PE image; --foa reads any file)"
                                   : "";
      std::string line = "morvane-cli: " + file + ": " + c.message + ": ";
      line += c.reason;
      line += hint;
      EXPECT_EQ(run.err, line + "\n") << c.what << ": " << args[0];
    }
  }
}

#ifndef _WIN32
// The effective user nobody while it lives: root reads a file whatever its mode, so a test of a file
// without read permission runs the command line as a user whom the mode keeps out.
class AsNobody {
 public:
  AsNobody() : root_(::geteuid() == 0) {
    // seteuid changes the effective user alone and leaves the saved one, which is what permits the
    // way back to 0 in the destructor.
    if (root_) changed_ = ::seteuid(kNobody) == 0;
  }
  ~AsNobody() {
    // Tests that run later in this process would go on as nobody, so a failed return is reported
    // as a test failure. Nothing is undone when the constructor changed nothing.
    if (changed_ && ::seteuid(0) != 0) ADD_FAILURE() << "the effective user stays nobody";
  }
  // A copy would carry changed_ along, and the first of the two to be destroyed would bring root
  // back while the other still lives.
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;
  // False when running as root and the user could not be changed.
  bool ready() const { return !root_ || changed_; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool root_;
  bool changed_ = false;
};

TEST(CommandLineTest, AFileWithoutReadPermissionIsNotTakenForAMissingOne) {
  const test::TempDir dir;
  const std::string file = dir.Write("secret.exe", testing::BuildRichImage()).string();
  // The folder open to everyone, the file to no one.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // Done after the folder is opened up: nobody has to reach the file through the folder, so that
  // the file's own mode is what stops the read.
  std::filesystem::permissions(file, std::filesystem::perms::none);
  const std::string line = "morvane-cli: " + file + ": 打开PE文件失败: no permission to read it\n";
  const std::vector<Strings> runs = {{"dump", file}, {"convert", file, "--rva", "1000"}, {"hexdump", file}};
  for (const Strings& args : runs) {
    // Declared outside the inner block so that the result outlives nobody: the expectations run
    // with the original user restored.
    testing::CliRun run;
    {
      const AsNobody nobody;
      // GTEST_SKIP returns from the whole test, not just the block. The destructors run in reverse
      // order, so nobody is undone before dir is destroyed.
      if (!nobody.ready()) GTEST_SKIP() << "running as root, and the effective user cannot become nobody";
      run = testing::RunInProcess(args);
    }
    EXPECT_EQ(run.exitCode, 1) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(run.err, line) << args[0];
  }
  // No check of ready() is needed here, since a user that cannot be changed has already ended the
  // test in the loop. Declared after dir, this object is destroyed first as well.
  const AsNobody nobody;
  const testing::CliRun json = testing::RunInProcess({"dump", "--json", file});
  EXPECT_EQ(nlohmann::ordered_json::parse(json.out, nullptr, false).value("reason", ""),
            "no permission to read it");
}
#endif

}  // namespace
}  // namespace morvane::cli
