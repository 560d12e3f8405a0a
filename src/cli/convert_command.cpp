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
  const tools::ConvertedAddress result = tools::ConvertAddress(image.layout(), options.source, options.text);
  auto line = [&out](const char* label, const std::string& box) {
    out << label;
    if (!box.empty()) out << ' ' << box;
    out << '\n';
  };
  line("RVA:", result.rva);
  line("FOA:", result.foa);
  line("VA:", result.va);
  return kExitSuccess;
}

}  // namespace morvane::cli
