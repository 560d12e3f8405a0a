#pragma once
// The outcomes of opening a file that the user must be told about.

#include <string_view>

namespace morvane::pe {

enum class LoadFailure {
  None,              // the file is open
  OpenFailed,        // the file cannot be opened
  AllocationFailed,  // no block of the file's size can be had
  ReadFailed,        // the file cannot be read whole (also: empty, or too large for a 32-bit size)
  NotValidPe,        // wrong signatures, or headers that do not fit in the file
  Image64Bit,        // the optional header's Magic is the 64-bit one
};

// How the window reports a failure: a plain box captioned "Vek", or the framework's
// box with the application's title and the exclamation icon.
enum class LoadMessageBox { PlainVek, OwnedVek, FrameworkExclamation };

std::string_view LoadFailureText(LoadFailure failure);
LoadMessageBox LoadFailureBox(LoadFailure failure);

}  // namespace morvane::pe
