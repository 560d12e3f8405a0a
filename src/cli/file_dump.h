#pragma once
// The dump of one file as text, ready to be printed: what goes to standard output, what goes to
// standard error, and whether the file opened.

#include <ostream>
#include <string>
#include <vector>

#include "cli/view_names.h"

namespace morvane::cli {

struct FileDumpOptions {
  bool json = false;
  ViewSet views;        // the parts asked for
  bool limited = true;  // spend one output budget proportional to the file (see dump --help)
};

struct FileDump {
  std::string out;  // the dump; with --json one line (the object, or {"schema", "path", "error", "reason"})
  std::string err;  // the refusal's line without --json, and the note when something was cut
  std::string refusal;  // "MESSAGE: REASON" when the file did not open (see open_failure.h)
  bool opened = false;
};

// Loads the file at `path` (UTF-8, printed as given) and dumps it. With `stream`, the JSON of an
// image that opened is written there as it is made (FileDump::out stays empty), so that a large
// dump is never held whole.
FileDump DumpFile(const std::string& path, const FileDumpOptions& options, std::ostream* stream = nullptr);

// Every file that `paths` name, in the order given: a folder stands for the files under it, walked
// recursively and sorted by path; anything else is taken as it stands (a missing file included, so
// that it is reported). Paths are UTF-8.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths);

}  // namespace morvane::cli
