#include "cli/dump_command.h"

#include <filesystem>
#include <system_error>

#include "cli/exit_codes.h"
#include "cli/file_dump.h"
#include "cli/in_order.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "cli/utf8_path.h"

namespace morvane::cli {

namespace {

ViewSet SelectedViews(const std::vector<std::string>& names) {
  ViewSet views;
  if (names.empty()) return views.set();
  for (const std::string& name : names)
    if (const auto view = ViewByName(name)) Add(views, *view);
  return views;
}

bool IsOneFile(const std::vector<std::string>& paths) {
  std::error_code ec;
  return paths.size() == 1 && !std::filesystem::is_directory(PathFromUtf8(paths.front()), ec);
}

}  // namespace

int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err) {
  const FileDumpOptions each{options.json, SelectedViews(options.views), !options.noLimit};
  if (IsOneFile(options.paths)) {
    const FileDump dump = DumpFile(options.paths.front(), each, &out);
    out << dump.out;
    out.flush();
    err << dump.err;
    return dump.opened ? kExitSuccess : kExitFailure;
  }

  const std::vector<std::string> files = ExpandPaths(options.paths);
  ProgressBar bar(err, files.size(), options.progress);
  std::size_t done = 0;
  bool anyFailed = false;
  ForEachInOrder(
      files.size(), options.jobs, [&](std::size_t i) { return DumpFile(files[i], each); },
      [&](FileDump& dump) {
        const std::string& path = files[done];
        if (!options.json) out << (done > 0 ? "\n" : "") << "==> " << TerminalPath(path) << " <==\n";
        out << dump.out;
        if (!dump.err.empty()) {
          bar.Clear();
          err << dump.err;
        }
        if (!dump.opened && !options.json) out << "(" << dump.refusal << ")\n";
        anyFailed = anyFailed || !dump.opened;
        bar.Update(++done);
      });
  bar.Clear();
  out.flush();
  return anyFailed ? kExitFailure : kExitSuccess;
}

}  // namespace morvane::cli
