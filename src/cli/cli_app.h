#pragma once
// The command line of morvane-cli: its subcommands, options, help and usage errors.

#include <ostream>

namespace morvane::cli {

// Parses argv and runs the subcommand. Help and --version go to `out` with kExitSuccess; a usage error (an
// unknown option, a missing argument, a bad --view name) goes to `err` with kExitUsage.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace morvane::cli
