#pragma once
// The help of the window program, `morvane [FILE]`, on every system. Each front end adds the
// lines of its options, spelt as its system spells them.

#include <string>
#include <string_view>

namespace morvane::ui {

// What the program is called with and what it does, a blank line, then the options' lines.
inline std::string ProgramUsage(std::string_view options) {
  std::string usage =
      "Usage: morvane [FILE]\n"
      "Opens the main window; with FILE, opens FILE as if it had been dropped onto it.\n"
      "\n";
  usage += options;
  return usage;
}

}  // namespace morvane::ui
