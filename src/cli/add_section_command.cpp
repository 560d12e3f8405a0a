/*
 * Appends a section to a PE file from the command line. The parse writes the option texts into the
 * command's AddSectionOptions, and Run passes them to RunAddSection, which loads the image, turns
 * the texts into the values the add-section dialog would work with, and calls one of two section
 * writers. The load has to succeed first, because the writer works on the loaded image and the
 * output path is read from it afterwards. A refusal at either step puts its reason on the error
 * stream and ends with kExitFailure.
 */
#include "cli/add_section_command.h"

#include <CLI/CLI.hpp>

#include "cli/command_list.h"
#include "cli/exit_codes.h"
#include "cli/hex_option.h"
#include "cli/open_failure.h"
#include "cli/utf8_path.h"
#include "pe/loaded_image.h"
#include "pe/section_appender.h"

namespace morvane::cli {

namespace {

class AddSectionCommand final : public Command {
 public:
  const char* Name() const override { return "add-section"; }
  const char* Help() const override {
    return "Append a section and write the result beside FILE as NAME_New.EXT; FILE is not changed.";
  }

  // The options are bound to the fields of options_, so an option left out keeps the field's
  // initial value, which capture_default_str also shows in the help. The checks run within the
  // parse, so a malformed number is a usage error and Run is not reached.
  void Add(CLI::App& command) override {
    command.add_option("FILE", options_.file, "The PE file")->required();
    command.add_option("--name", options_.name, "Section name; at most its first 8 bytes (GBK) are used")
        ->capture_default_str();
    command.add_option("--size", options_.size, "Section size, hexadecimal")
        ->capture_default_str()
        ->check(HexOptionCheck(32));
    command.add_option("--fill", options_.fill, "Fill byte, hexadecimal")
        ->capture_default_str()
        ->check(HexOptionCheck(8));
    command.add_option("--characteristics", options_.characteristics, "Characteristics, hexadecimal")
        ->capture_default_str()
        ->check(HexOptionCheck(32));
    command.add_flag(
        "--aligned", options_.aligned,
        "Place the section as the Windows loader requires: its address and sizes rounded up to "
        "SectionAlignment and FileAlignment, SizeOfImage and the size of code or data grown, data "
        "after the last section (a payload, a certificate table) kept after the new one. Without "
        "it the section follows the last one's raw size unrounded, as the window places it.");
    command.footer(kHexOptionNote);
  }

  int Run(std::ostream& out, std::ostream& err) override { return RunAddSection(options_, out, err); }

 private:
  AddSectionOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeAddSectionCommand() {
  return std::make_unique<AddSectionCommand>();
}

int RunAddSection(const AddSectionOptions& options, std::ostream& out, std::ostream& err) {
  pe::LoadedImage image;
  // A 64-bit image takes the loader's placement only: the window's placement is for its 32-bit files.
  const pe::LoadFailure failure =
      image.Load(PathFromUtf8(options.file), pe::FileAccess::Copy,
                 options.aligned ? pe::ImageWidths::Pe32AndPe32Plus : pe::ImageWidths::Pe32);
  if (failure != pe::LoadFailure::None) {
    err << RefusalLine(options.file, ExplainLoadFailure(options.file, failure, image)) << '\n';
    if (failure == pe::LoadFailure::Image64Bit)
      err << "add-section --aligned adds a section to a 64-bit image\n";
    return kExitFailure;
  }
  // The numbers as the dialog reads them back: the command line's checks took the whole text, with or
  // without 0x, where the dialog keeps only the first characters of the fill and characteristics.
  auto digits = [](const std::string& text, unsigned bits) {
    // Four bits make one hexadecimal digit, so a 32-bit number is written with 8 digits and the
    // fill byte with 2. The fallback to 0 matters only to a caller that skipped the options'
    // checks.
    return HexDigits(ParseHexOption(text, bits).value_or(0), bits / 4);
  };
  const tools::AddSectionValues values = tools::ParseAddSectionValues(
      options.name, digits(options.size, 32), digits(options.fill, 8), digits(options.characteristics, 32));
  // The image writer's debugger output goes to standard error.
  const pe::DebugOutput debug = [&err](std::string_view text) { err << text << '\n'; };
  // Both writers have the same signature, so the choice is one pointer, and the call and the
  // handling of its refusal are written once.
  const auto add = options.aligned ? pe::AddAlignedSection : pe::AddSection;
  const pe::AddSectionFailure refusal = add(image, values.sectionName, values.sectionSize, values.fillByte,
                                            values.sectionCharacteristics, debug);
  if (refusal != pe::AddSectionFailure::None) {
    err << pe::AddSectionOutcomeText(refusal) << '\n';
    return kExitFailure;
  }
  // The path is the only text this function puts on `out`, so a script can take the whole output
  // as the file name.
  out << Utf8FromPath(image.outputPath()) << '\n';
  return kExitSuccess;
}

}  // namespace morvane::cli
