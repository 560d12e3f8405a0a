#include "cli/cli_app.h"

#include <cstdint>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/add_section_command.h"
#include "cli/convert_command.h"
#include "cli/dump_command.h"
#include "cli/exit_codes.h"
#include "cli/hex_option.h"
#include "cli/hexdump_command.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "cli/view_names.h"
#include "directories/model_support.h"
#include "directories/output_budget.h"
#include "res/version.h"

namespace morvane::cli {

namespace {

std::vector<std::string> ViewNames() {
  std::vector<std::string> names;
  names.reserve(kAllViews.size());
  for (const View view : kAllViews) names.emplace_back(ViewName(view));
  return names;
}

constexpr const char* kNumberNote =
    "Numbers are hexadecimal: an optional 0x, then hexadecimal digits and nothing else, no wider than "
    "their field (an RVA, a file offset, a section size and characteristics 32 bits, a fill byte 8, a "
    "VA the image's width, a hexdump size 64). Any other text is refused with exit status 2.";

// Checks that an option's text is a hexadecimal number of at most `bits` bits (hex_option.h); CLI11
// puts the option's name before the reason.
CLI::Validator HexNumber(unsigned bits) {
  return CLI::Validator([bits](const std::string& text) { return HexOptionError(text, bits); }, "");
}

constexpr const char* kManyFilesNote =
    "Several paths, or a folder (walked recursively, its files sorted by path): every file in the "
    "order given, on every core. With --json each file is one line (JSON Lines), a file that does "
    "not open is its {\"path\", \"error\"} line; as text each file stands under a line "
    "\"==> PATH <==\". The exit status is 1 when any file did not open. On a terminal, standard "
    "error shows the files done, files per second and the time left.";

// A size as the help states it: whole mebibytes as "N MiB", otherwise bytes.
std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Made from the numbers that the dump spends, so that the help cannot state others.
std::string BudgetNote() {
  using directories::OutputBudget;
  const std::string longest = std::to_string(directories::kLongestFileText);
  return "Texts from the file (DLL and function names) are shown up to " + longest +
         " bytes. The work and output of a dump stay in proportion to the file, whatever it says: the "
         "rows of the import lower lists (thunk entries, every row's list) may number one for every " +
         std::to_string(OutputBudget::kFileBytesPerRow) + " bytes of the file, at least " +
         std::to_string(OutputBudget::kRowFloor) +
         ", and texts from the file may take as many bytes as the file, at least " +
         SizeText(OutputBudget::kTextFloor) +
         ": what the file could hold if no list and no name shared bytes with another. What is cut is "
         "marked: in JSON a TABLE gets \"truncated\": {\"rows\": true} when rows were left out and "
         "\"cells\": [[ROW, COLUMN], ...] for texts cut short, the exports object \"truncated\": "
         "{\"boxes\": [\"NameText\"]}; in text a line \"(truncated: ...)\" under the table; and one note on "
         "standard error. --no-limit lifts the budget (texts still end at " +
         longest + " bytes).";
}

constexpr const char* kNotesNote =
    "Where a viewer's walk stops before its end marker because of the file (a name in no section, a "
    "table cut by the end of the file), a note says why, with the offset or RVA: in text a line "
    "\"(note: ...)\" under the list it belongs to; in JSON a top-level \"notes\": [{\"view\", "
    "\"text\"}, ...], absent when there is none.";

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Examines Windows PE files (PE32 and PE32+): the tables and viewers of Morvane's windows, as "
      "text or JSON.",
      "morvane-cli"};
  app.require_subcommand(1);
  // "NAME VERSION" on one line, as help2man and packaging tools read it.
  app.set_version_flag("--version", std::string("morvane-cli ") + res::kVersion,
                       "Print the version and exit");
  app.footer("Run 'morvane-cli COMMAND --help' for the options of a command.");

  DumpOptions dump;
  CLI::App* dumpCommand = app.add_subcommand(
      "dump", "Print every header table and what every directory viewer shows, for one file or many.");
  dumpCommand->add_option("PATH", dump.paths, "PE files, or folders whose files are all dumped")->required();
  dumpCommand->add_flag("--json", dump.json,
                        "JSON instead of text tables: one object per file, one line each");
  dumpCommand
      ->add_option("--view", dump.views, "Only these parts; repeat the option or separate names by commas")
      ->check(CLI::IsMember(ViewNames()))
      ->delimiter(',')
      ->allow_extra_args(false);
  dumpCommand->add_flag("--no-limit", dump.noLimit,
                        "Dump every list and text whole, however much work the file asks for");
  dumpCommand->add_option("--jobs", dump.jobs, "Files dumped at once (default: one per core)")
      ->check(CLI::PositiveNumber);
  dumpCommand->footer(std::string(kManyFilesNote) + "\n\n" + BudgetNote() + "\n\n" + kNotesNote + "\n\n" +
                      kTerminalTextNote);

  AddSectionOptions add;
  CLI::App* addCommand = app.add_subcommand(
      "add-section",
      "Append a section and write the result beside FILE as NAME_New.EXT; FILE is not changed.");
  addCommand->add_option("FILE", add.file, "The PE file")->required();
  addCommand->add_option("--name", add.name, "Section name; at most its first 8 bytes (GBK) are used")
      ->capture_default_str();
  addCommand->add_option("--size", add.size, "Section size, hexadecimal")
      ->capture_default_str()
      ->check(HexNumber(32));
  addCommand->add_option("--fill", add.fill, "Fill byte, hexadecimal")
      ->capture_default_str()
      ->check(HexNumber(8));
  addCommand->add_option("--characteristics", add.characteristics, "Characteristics, hexadecimal")
      ->capture_default_str()
      ->check(HexNumber(32));
  addCommand->add_flag(
      "--aligned", add.aligned,
      "Place the section as the Windows loader requires: its address and sizes rounded up to "
      "SectionAlignment and FileAlignment, SizeOfImage and the size of code or data grown, data "
      "after the last section (a payload, a certificate table) kept after the new one. Without "
      "it the section follows the last one's raw size unrounded, as the window places it.");
  addCommand->footer(kNumberNote);

  ConvertOptions convert;
  CLI::App* convertCommand =
      app.add_subcommand("convert", "Convert one address between RVA, file offset (FOA) and VA.");
  convertCommand->add_option("FILE", convert.file, "The PE file")->required();
  CLI::Option_group* source = convertCommand->add_option_group("source", "The address to convert, one of:");
  // The option given names the source box and holds its text.
  auto from = [&convert](tools::AddressSource box) {
    return [&convert, box](const std::string& text) {
      convert.source = box;
      convert.text = text;
    };
  };
  source
      ->add_option_function<std::string>("--rva", from(tools::AddressSource::Rva),
                                         "A relative virtual address")
      ->check(HexNumber(32));
  source->add_option_function<std::string>("--foa", from(tools::AddressSource::Foa), "A file offset")
      ->check(HexNumber(32));
  source
      ->add_option_function<std::string>("--va", from(tools::AddressSource::Va),
                                         "A virtual address (ImageBase + RVA)")
      ->check(HexNumber(64));
  source->require_option(1);
  convertCommand->footer(kNumberNote);

  HexdumpOptions hexdump;
  CLI::App* hexdumpCommand = app.add_subcommand(
      "hexdump", "Print the bytes of a range of a file as `xxd -g 1` prints them: offset, bytes, text.");
  hexdumpCommand->add_option("FILE", hexdump.file, "The file (any file with --foa or no start)")->required();
  CLI::Option_group* start = hexdumpCommand->add_option_group(
      "start", "Where the range starts (default: the file's start), one of:");
  auto startAt = [&hexdump](tools::AddressSource origin) {
    return [&hexdump, origin](const std::string& text) {
      hexdump.source = origin;
      hexdump.address = text;
    };
  };
  start->add_option_function<std::string>("--foa", startAt(tools::AddressSource::Foa), "A file offset")
      ->check(HexNumber(32));
  start
      ->add_option_function<std::string>("--rva", startAt(tools::AddressSource::Rva),
                                         "A relative virtual address, converted as the converter does")
      ->check(HexNumber(32));
  start
      ->add_option_function<std::string>(
          "--va", startAt(tools::AddressSource::Va),
          "A virtual address (ImageBase + RVA), converted as the converter does")
      ->check(HexNumber(64));
  start->require_option(0, 1);
  hexdumpCommand
      ->add_option_function<std::string>(
          "--size", [&hexdump](const std::string& text) { hexdump.size = text; },
          "Bytes to print, hexadecimal (default: to the file's end)")
      ->check(HexNumber(64));
  hexdumpCommand->add_flag("--json", hexdump.json,
                           "One JSON object instead: {\"offset\": N, \"size\": N, \"hex\": \"4d5a...\"}, the "
                           "numbers in decimal, the bytes in lower-case hex without blanks");
  hexdumpCommand->footer(
      std::string(kNumberNote) +
      "\n\nA range that runs past the file's end is cut there, and a line on standard error "
      "says so. An RVA or VA that the converter gives no file offset for (an empty FOA box) "
      "is an error: its message and the converter's three boxes on standard error, exit "
      "status 1. --rva and --va need a PE image (PE32 or PE32+); a file offset reads any "
      "file.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      return kExitSuccess;
    }
    // Without a known command, or without a required argument, CLI11 says only that one is
    // required; when something it did not know stood there, name that instead (`dump --bogus`).
    // (ExtrasError names its arguments from last to first.)
    const std::vector<std::string> unknown = app.remaining(true);
    const bool missing = app.get_subcommands().empty() || e.get_name() == "RequiredError";
    if (missing && !unknown.empty())
      app.exit(CLI::ExtrasError({unknown.rbegin(), unknown.rend()}), out, err);
    else
      app.exit(e, out, err);
    return kExitUsage;
  }

  if (dumpCommand->parsed()) {
    dump.progress = &err == &std::cerr && StandardErrorIsTerminal();
    return RunDump(dump, out, err);
  }
  if (addCommand->parsed()) return RunAddSection(add, out, err);
  if (hexdumpCommand->parsed()) return RunHexdump(hexdump, out, err);
  return RunConvert(convert, out, err);
}

}  // namespace morvane::cli
