/*
 * Checks and formats hexadecimal numbers given as option values, refusing any text that is not
 * wholly a number of the field's width. ParseHexOption decides; HexOptionError calls it first and
 * only then works out a reason, so the two cannot disagree. HexOptionCheck hands that reason to
 * CLI11, for which an empty string means the text passes.
 */
#include "cli/hex_option.h"

#include <CLI/CLI.hpp>

#include "cli/terminal_text.h"

namespace morvane::cli {

namespace {

std::optional<unsigned> DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

std::string_view WithoutPrefix(std::string_view text) {
  // A bare "0x" becomes an empty text, which AllDigits refuses.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  return text;
}

bool AllDigits(std::string_view digits) {
  if (digits.empty()) return false;
  for (const char c : digits)
    if (!DigitValue(c)) return false;
  return true;
}

std::uint64_t Largest(unsigned bits) {
  // Shifting a 64-bit one by 64 is undefined, so that width is answered apart; 8 bits give 0xFF.
  return bits >= 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
}

}  // namespace

std::optional<std::uint64_t> ParseHexOption(std::string_view text, unsigned bits) {
  const std::string_view digits = WithoutPrefix(text);
  if (!AllDigits(digits)) return std::nullopt;
  const std::uint64_t largest = Largest(bits);
  std::uint64_t value = 0;
  // With 8 bits, largest >> 4 is 0xF: "100" is refused at its third digit, where value is already
  // 0x10, while "0FF" gives 0xFF.
  for (const char c : digits) {
    // Leading zeros never overflow; any other digit past the field's width does.
    if (value > (largest >> 4)) return std::nullopt;
    value = value << 4 | *DigitValue(c);
  }
  return value;
}

std::string HexOptionError(std::string_view text, unsigned bits) {
  if (ParseHexOption(text, bits)) return {};
  // Appended piece by piece: "\"" + a temporary string trips MinGW GCC 12's false -Wrestrict at -O3.
  std::string shown = "\"";
  shown.append(TerminalText(text)).append("\"");
  if (!AllDigits(WithoutPrefix(text)))
    return shown + " is not a hexadecimal number (digits 0-9 and A-F only, after an optional 0x)";
  return shown + " is wider than " + std::to_string(bits) + " bits (at most " +
         HexDigits(Largest(bits), bits / 4) + ")";
}

CLI::Validator HexOptionCheck(unsigned bits) {
  return CLI::Validator([bits](const std::string& text) { return HexOptionError(text, bits); }, "");
}

std::string HexDigits(std::uint64_t value, unsigned digits) {
  std::string text(digits, '0');
  // Fills from the right: 0x1A in 4 digits is "001A". Digits of the value beyond the width are
  // dropped.
  for (std::size_t k = digits; k > 0 && value != 0; --k, value >>= 4)
    text[k - 1] = "0123456789ABCDEF"[value & 0xF];
  return text;
}

}  // namespace morvane::cli
