#include "cli/add_section_command.h"

#include "cli/exit_codes.h"
#include "cli/hex_option.h"
#include "cli/open_failure.h"
#include "cli/utf8_path.h"
#include "pe/loaded_image.h"
#include "pe/section_appender.h"

namespace morvane::cli {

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
    return HexDigits(ParseHexOption(text, bits).value_or(0), bits / 4);
  };
  const tools::AddSectionValues values = tools::ParseAddSectionValues(
      options.name, digits(options.size, 32), digits(options.fill, 8), digits(options.characteristics, 32));
  // The image writer's debugger output goes to standard error.
  const pe::DebugOutput debug = [&err](std::string_view text) { err << text << '\n'; };
  const auto add = options.aligned ? pe::AddAlignedSection : pe::AddSection;
  const pe::AddSectionFailure refusal = add(image, values.sectionName, values.sectionSize, values.fillByte,
                                            values.sectionCharacteristics, debug);
  if (refusal != pe::AddSectionFailure::None) {
    err << pe::AddSectionOutcomeText(refusal) << '\n';
    return kExitFailure;
  }
  out << Utf8FromPath(image.outputPath()) << '\n';
  return kExitSuccess;
}

}  // namespace morvane::cli
