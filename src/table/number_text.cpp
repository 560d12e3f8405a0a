#include "table/number_text.h"

#include <charconv>
#include <iterator>

namespace morvane::table {

namespace {

// Upper-case hexadecimal without leading zeros, padded with zeros to `width` digits, as printf's
// "%0*X" writes it; a list of many rows formats millions of these, and printf's parsing of the
// format was most of the time.
std::string Hex(std::uint64_t value, int width) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string text(static_cast<std::size_t>(count < width ? width : count), '0');
  for (int k = 0; k < count; ++k) text[text.size() - 1 - static_cast<std::size_t>(k)] = digits[k];
  return text;
}

}  // namespace

std::string Hex2(std::uint32_t value) {
  return Hex(value, 2);
}
std::string Hex4(std::uint32_t value) {
  return Hex(value, 4);
}
std::string Hex8(std::uint32_t value) {
  return Hex(value, 8);
}
std::string Hex16(std::uint64_t value) {
  return Hex(value, 16);
}
std::string HexPlain(std::uint32_t value) {
  return Hex(value, 1);
}

std::string Decimal(std::int64_t value) {
  char text[24];
  const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  return std::string(text, end);
}

}  // namespace morvane::table
