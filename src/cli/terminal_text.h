#pragma once
// Texts from a file shown in a terminal: a hostile name must not move the cursor, change colours
// or retitle the window, so every control character is shown as an escape instead.

#include <string>
#include <string_view>

namespace morvane::cli {

// How `dump` shows a text (and what `dump --help` says):
//   a C0 control (U+0000-U+001F) or DEL (U+007F)    \xNN, two lower-case hex digits: ESC is \x1b
//   a C1 control (U+0080-U+009F)                    \u00NN: the 8-bit CSI is \u009b
//   a byte that is not part of well-formed UTF-8    \xNN (an 8-bit terminal reads 80-9F as C1)
//   the backslash itself                            \\, so that every escape reads back one way
// Everything else, the blank and every printable character, is shown as it is.
std::string TerminalText(std::string_view utf8);
// The text as TerminalText shows it, without a copy when nothing in it needs an escape.
std::string_view TerminalText(std::string_view utf8, std::string& scratch);

// A path (UTF-8) as a terminal shows it: each name escaped as TerminalText does, the separators
// between names as they are ('/', and on Windows '\\' too, where a backslash parts folders).
std::string TerminalPath(std::string_view utf8Path);

inline constexpr const char* kTerminalTextNote =
    "Texts from the file are shown with every control character escaped: \\xNN for bytes 00-1F "
    "and 7F and for a byte that is not UTF-8, \\u0080-\\u009f for the C1 controls, \\\\ for a "
    "backslash.";

}  // namespace morvane::cli
