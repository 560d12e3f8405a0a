// morvane-cli: the tables, viewers and tools of Morvane on the command line.

#include <iostream>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  // A dump writes many small pieces; the streams need not keep in step with C stdio.
  std::ios_base::sync_with_stdio(false);
  return morvane::cli::RunCli(argc, argv, std::cout, std::cerr);
}
