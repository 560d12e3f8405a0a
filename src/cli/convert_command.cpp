#include "cli/convert_command.h"

#include "cli/exit_codes.h"
#include "cli/utf8_path.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  pe::LoadedImage image;
  const pe::LoadFailure failure =
      image.Load(PathFromUtf8(options.file), pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus);
  if (failure != pe::LoadFailure::None) {
    err << pe::LoadFailureText(failure) << '\n';
    return kExitFailure;
  }
  out << ConverterBoxesText(tools::ConvertAddress(image.layout(), options.source, options.text));
  return kExitSuccess;
}

std::string ConverterBoxesText(const tools::ConvertedAddress& boxes) {
  std::string text;
  auto line = [&text](const char* label, const std::string& box) {
    text += label;
    if (!box.empty()) text += ' ' + box;
    text += '\n';
  };
  line("RVA:", boxes.rva);
  line("FOA:", boxes.foa);
  line("VA:", boxes.va);
  return text;
}

}  // namespace morvane::cli
