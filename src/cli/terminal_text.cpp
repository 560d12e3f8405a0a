/*
 * Makes text printable by copying well-formed UTF-8 and replacing the rest with escapes. A quick
 * scan lets plain ASCII through unchanged; other text is walked one sequence at a time, with
 * SequenceAt deciding whether the bytes form a character. TerminalPath applies this to each name
 * between separators.
 */
#include "cli/terminal_text.h"

#include <algorithm>
#include <cstdint>

namespace morvane::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, std::uint8_t byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// Length of the well-formed UTF-8 sequence at text[i] (no overlong form, no surrogate, nothing
// beyond U+10FFFF), or 0; `c` receives its code point.
std::size_t SequenceAt(std::string_view text, std::size_t i, std::uint32_t& c) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  // C0 and C1 are left out because they could only begin overlong forms; the lead byte fixes the
  // length and the lowest code point that needs it.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
    c = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3Fu);
  }
  // Catches what the lead byte cannot: E0 80 80 decodes to 0, below 0x800, and ED A0 80 to the
  // surrogate D800.
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

bool NeedsNoEscape(std::string_view text) {
  for (const char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    // Bytes from 0x80 up also end the quick path, though the full walk may still copy them
    // unchanged.
    if (byte < 0x20 || byte >= 0x7F || byte == '\\') return false;
  }
  return true;
}

}  // namespace

std::string TerminalText(std::string_view utf8) {
  if (NeedsNoEscape(utf8)) return std::string(utf8);  // the usual case: printable ASCII
  std::string out;
  out.reserve(utf8.size() + 8);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<std::uint8_t>(utf8[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F)
        AppendByteEscape(out, byte);
      else if (byte == '\\')
        out += "\\\\";
      else
        out += static_cast<char>(byte);
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    const std::size_t length = SequenceAt(utf8, i, c);
    // Only one byte is consumed, so the walk picks up again at the next: C3 41 becomes \xc3
    // followed by A.
    if (length == 0) {
      AppendByteEscape(out, byte);
      ++i;
    } else if (c <= 0x9F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
      i += length;
    } else {
      out.append(utf8, i, length);
      i += length;
    }
  }
  return out;
}

// The result points into either `utf8` or `scratch`, so both must outlive it unchanged; `scratch`
// is written only when something needs an escape.
std::string_view TerminalText(std::string_view utf8, std::string& scratch) {
  if (NeedsNoEscape(utf8)) return utf8;
  scratch = TerminalText(utf8);
  return scratch;
}

std::string TerminalPath(std::string_view utf8Path) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "/\\";
#else
  constexpr std::string_view kSeparators = "/";
#endif
  std::string shown;
  shown.reserve(utf8Path.size());
  while (!utf8Path.empty()) {
    const std::size_t end = std::min(utf8Path.find_first_of(kSeparators), utf8Path.size());
    // Names are escaped after the split, since TerminalText would double a backslash that serves
    // as a separator. On Linux a backslash belongs to the name and is doubled.
    shown += TerminalText(utf8Path.substr(0, end));
    // No separator follows the last name. A path ending in one leaves an empty rest instead, and
    // the loop ends with that separator kept.
    if (end == utf8Path.size()) break;
    shown += utf8Path[end];
    utf8Path.remove_prefix(end + 1);
  }
  return shown;
}

}  // namespace morvane::cli
