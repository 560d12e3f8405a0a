#pragma once
// `morvane-cli dump FILE [--json] [--view NAME]...`

#include <ostream>
#include <string>
#include <vector>

namespace morvane::cli {

struct DumpOptions {
  std::string file;  // as given on the command line
  bool json = false;
  std::vector<std::string> views;  // names of view_names.h; empty means all
};

// Prints the dump of FILE on `out`. A file that does not open: its message on `err` (as JSON on
// `out` with --json), and kExitFailure.
int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err);

}  // namespace morvane::cli
