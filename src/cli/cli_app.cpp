#include "cli/cli_app.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_list.h"
#include "cli/exit_codes.h"
#include "res/version.h"

namespace morvane::cli {

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Examines Windows PE files (PE32 and PE32+): the tables and viewers of Morvane's windows, as "
      "text or JSON.",
      "morvane-cli"};
  app.require_subcommand(1);
  // "NAME VERSION" on one line, as help2man and packaging tools read it.
  app.set_version_flag("--version", std::string("morvane-cli ") + res::kVersion,
                       "Print the version and exit");
  // Set before the subcommands are made: a command without a footer of its own shows this one.
  app.footer("Run 'morvane-cli COMMAND --help' for the options of a command.");

  std::vector<std::unique_ptr<Command>> commands;
  std::vector<CLI::App*> subcommands;
  for (const CommandMaker make : kCommands) {
    commands.push_back(make());
    subcommands.push_back(app.add_subcommand(commands.back()->Name(), commands.back()->Help()));
    commands.back()->Add(*subcommands.back());
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      return kExitSuccess;
    }
    // Without a known command, or without a required argument, CLI11 says only that one is
    // required; when something it did not know stood there, name that instead (`dump --bogus`).
    // (ExtrasError names its arguments from last to first.)
    const std::vector<std::string> unknown = app.remaining(true);
    const bool missing = app.get_subcommands().empty() || e.get_name() == "RequiredError";
    if (missing && !unknown.empty())
      app.exit(CLI::ExtrasError({unknown.rbegin(), unknown.rend()}), out, err);
    else
      app.exit(e, out, err);
    return kExitUsage;
  }

  for (std::size_t k = 0; k < commands.size(); ++k)
    if (subcommands[k]->parsed()) return commands[k]->Run(out, err);
  // require_subcommand(1) lets no parse end without one.
  return kExitUsage;
}

}  // namespace morvane::cli
