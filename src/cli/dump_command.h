#pragma once
// `morvane-cli dump PATH... [--json] [--view NAME]... [--no-limit] [--jobs N]`

#include <ostream>
#include <string>
#include <vector>

namespace morvane::cli {

struct DumpOptions {
  std::vector<std::string> paths;  // as given on the command line: files and folders
  bool json = false;
  std::vector<std::string> views;  // names of view_names.h; empty means all
  bool noLimit = false;            // dump every list and text whole, whatever the work
  unsigned jobs = 0;               // files dumped at once; 0: one per core
  bool progress = false;           // draw a progress line on `err` (a terminal) for many files
};

// One file (a single path that is not a folder): its dump on `out`; a file that does not open: its
// message on `err` (as JSON on `out` with --json), and kExitFailure.
// Many files (several paths, or a folder): each file's dump in the order given, with --json one
// line each (JSON Lines), a file that did not open as its {"schema", "path", "error", "reason"} line; as text
// each under a header line "==> PATH <==". kExitFailure when any file did not open.
int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err);

}  // namespace morvane::cli
