#pragma once
// The subcommands of morvane-cli, in the order that `morvane-cli --help` lists them. Each is made
// by its file, cli/NAME_command.cpp; a new one is that file (and its line in CMakeLists.txt), its
// maker declared here and one entry in kCommands.

#include <memory>

#include "cli/command.h"

namespace morvane::cli {

std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeAddSectionCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeHexdumpCommand();

using CommandMaker = std::unique_ptr<Command> (*)();

inline constexpr CommandMaker kCommands[] = {
    MakeDumpCommand,
    MakeAddSectionCommand,
    MakeConvertCommand,
    MakeHexdumpCommand,
};

}  // namespace morvane::cli
