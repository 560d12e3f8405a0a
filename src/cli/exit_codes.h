#pragma once
// What morvane-cli returns to the shell.

namespace morvane::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure =
    1;  // the file did not open, the section was not added, or an address has no file offset
constexpr int kExitUsage = 2;  // unknown option, missing argument, bad --view name

}  // namespace morvane::cli
