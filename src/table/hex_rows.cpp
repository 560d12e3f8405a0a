/*
 * Builds a row's hexadecimal and text forms by appending to the caller's string, which is never
 * cleared. The blank goes before each byte but a call's first, so two calls leave none between
 * them.
 */
#include "table/hex_rows.h"

namespace morvane::table {

void AppendHexBytes(std::string& out, std::span<const std::uint8_t> bytes, HexCase letters) {
  const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k != 0) out.push_back(' ');
    out.push_back(digits[bytes[k] >> 4]);
    out.push_back(digits[bytes[k] & 0xF]);
  }
}

void AppendByteText(std::string& out, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes)
    out.push_back(byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.');
}

}  // namespace morvane::table
