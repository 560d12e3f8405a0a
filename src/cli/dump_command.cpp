#include "cli/dump_command.h"

#include <memory>

#include "cli/exit_codes.h"
#include "cli/image_dump.h"
#include "cli/json_dump.h"
#include "pe/loaded_image.h"
#include "cli/utf8_path.h"
#include "cli/text_dump.h"

namespace morvane::cli {

namespace {

ViewSet SelectedViews(const std::vector<std::string>& names) {
  ViewSet views;
  if (names.empty()) return views.set();
  for (const std::string& name : names)
    if (const auto view = ViewByName(name)) Add(views, *view);
  return views;
}

}  // namespace

int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err) {
  pe::LoadedImage image;
  const pe::LoadFailure failure = image.Load(PathFromUtf8(options.file));
  if (failure != pe::LoadFailure::None) {
    const std::string_view message = pe::LoadFailureText(failure);
    if (options.json) {
      out << JsonText(ErrorToJson(options.file, message)) << '\n';
    } else {
      err << message << '\n';
    }
    return kExitFailure;
  }
  const ImageDump dump = BuildImageDump(image, SelectedViews(options.views));
  if (options.json) {
    WriteDumpJson(out, options.file, dump);
  } else {
    out << TextDump(dump);
  }
  out.flush();
  return kExitSuccess;
}

}  // namespace morvane::cli
