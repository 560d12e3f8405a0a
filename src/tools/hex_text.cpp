#include "tools/hex_text.h"

namespace morvane::tools {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtoul or strtoull with base 16 for an unsigned type of `max`: saturated at max, and a minus
// sign negates modulo max + 1.
std::uint64_t ParseHexUpTo(std::string_view text, std::uint64_t max) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix counts only when a digit follows it; otherwise the '0' alone is the number.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      DigitValue(text[i + 2]) >= 0)
    i += 2;
  std::uint64_t value = 0;
  for (; i < text.size() && DigitValue(text[i]) >= 0; ++i) {
    const auto digit = static_cast<std::uint64_t>(DigitValue(text[i]));
    if (value > (max - digit) / 16) return max;  // saturated: the rest of the digits change nothing
    value = value * 16 + digit;
  }
  return negative ? (0 - value) & max : value;
}

}  // namespace

std::uint32_t ParseHex(std::string_view text) {
  return static_cast<std::uint32_t>(ParseHexUpTo(text, UINT32_MAX));
}

std::uint64_t ParseHex64(std::string_view text) {
  return ParseHexUpTo(text, UINT64_MAX);
}

}  // namespace morvane::tools
