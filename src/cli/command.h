#pragma once
// A subcommand of morvane-cli: the word that chooses it, its line in the program's help, its
// options and its work. RunCli makes one of each (command_list.h) for every run.

#include <ostream>

namespace CLI {
class App;
}  // namespace CLI

namespace morvane::cli {

class Command {
 public:
  Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  Command(Command&&) = delete;
  Command& operator=(Command&&) = delete;
  virtual ~Command() = default;

  // The word on the command line, as in `morvane-cli NAME`.
  virtual const char* Name() const = 0;
  // One line: beside the name in `morvane-cli --help`, and at the top of the command's own help.
  virtual const char* Help() const = 0;
  // Declares the options into `command`, the subcommand named Name(); their values are kept in
  // this object, so it must outlive the parse. A footer here ends the command's own help.
  virtual void Add(CLI::App& command) = 0;
  // Does the work with the parsed options; answers the exit status (exit_codes.h).
  virtual int Run(std::ostream& out, std::ostream& err) = 0;
};

}  // namespace morvane::cli
