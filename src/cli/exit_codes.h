#pragma once
// What morvane-cli returns to the shell.

namespace morvane::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure =
    1;  // the file did not open, the section was not added, or an address has no file offset
// unknown option, missing argument, bad --view name, a number that is not wholly hexadecimal or is
// wider than its field
constexpr int kExitUsage = 2;

}  // namespace morvane::cli
