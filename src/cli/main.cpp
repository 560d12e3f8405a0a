// morvane-cli: the tables, viewers and tools of Morvane on the command line.

#include <iostream>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  return morvane::cli::RunCli(argc, argv, std::cout, std::cerr);
}
