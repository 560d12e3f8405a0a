#include "cli/file_dump.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/image_dump.h"
#include "cli/json_dump.h"
#include "cli/open_failure.h"
#include "cli/terminal_text.h"
#include "cli/text_dump.h"
#include "cli/utf8_path.h"
#include "directories/model_support.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

namespace {

// The start of a line on standard error about the file: the path as a terminal may show it.
std::string NoteAbout(const std::string& path) {
  return "morvane-cli: " + TerminalPath(path) + ": ";
}

// One line on standard error when the dump is not whole, so that a script that reads only the
// output's shape still hears of it.
std::string CutNote(const std::string& path, const ImageDump& dump) {
  const CutCount cuts = CountCuts(dump);
  if (cuts.texts == 0 && cuts.lists == 0) return {};
  std::string note = NoteAbout(path);
  if (dump.tally->budget.spent()) note += "the output budget for a file of this size is spent; ";
  note += std::to_string(cuts.texts) + " texts cut short (at " +
          std::to_string(directories::kLongestFileText) + " bytes or by the budget) and " +
          std::to_string(cuts.lists) + " lists cut by the budget, each marked \"truncated\"";
  if (dump.tally->budget.spent()) note += "; --no-limit lifts the budget";
  return note + '\n';
}

}  // namespace

FileDump DumpFile(const std::string& path, const FileDumpOptions& options, std::ostream* stream) {
  FileDump result;
  auto refuse = [&](const OpenRefusal& refusal) {
    if (options.json)
      result.out = JsonText(ErrorToJson(path, refusal)) + '\n';
    else
      result.err = RefusalLine(path, refusal) + '\n';
    result.refusal = std::string(refusal.message) + ": " + refusal.reason;
    return result;
  };
  // A dump is done within moments and reads a small part of a large file: mapped, the rest is never read.
  pe::LoadedImage image;
  if (const pe::LoadFailure failure =
          image.Load(PathFromUtf8(path), pe::FileAccess::Map, pe::ImageWidths::Pe32AndPe32Plus);
      failure != pe::LoadFailure::None)
    return refuse(ExplainLoadFailure(path, failure, image));
  const ImageDump dump = BuildImageDump(image, options.views, options.limited);
  if (options.json) {
    if (stream)
      WriteDumpJson(*stream, path, dump);
    else
      AppendDumpJson(result.out, path, dump);
  } else {
    result.out = TextDump(dump);
  }
  // Cut shorter while we read it (the lower lists are read as they are written), the file gave
  // zeros for some of its bytes: that is no dump of it.
  if (image.block().cutShort()) {
    result.out.clear();
    const OpenRefusal cut{pe::LoadFailureText(pe::LoadFailure::ReadFailed),
                          "the file was cut shorter while it was dumped"};
    if (!stream) return refuse(cut);
    result.err = RefusalLine(path, cut) + ", so the output above is not what it holds\n";
    return result;
  }
  result.opened = true;
  result.err = CutNote(path, dump);
  return result;
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& given : paths) {
    const std::filesystem::path path = PathFromUtf8(given);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
      files.push_back(given);
      continue;
    }
    std::vector<std::filesystem::path> found;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(path, options, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    for (const std::filesystem::path& file : found) files.push_back(Utf8FromPath(file));
  }
  return files;
}

}  // namespace morvane::cli
