#pragma once
// Runs the built morvane-cli program and collects what it printed and returned.

#include <string>
#include <vector>

namespace morvane::cli::testing {

struct CliRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs morvane-cli with these arguments (not through a shell).
CliRun RunProgram(const std::vector<std::string>& args);

// Runs the command line in this process, through the same entry point as the program.
CliRun RunInProcess(const std::vector<std::string>& args);

}  // namespace morvane::cli::testing
