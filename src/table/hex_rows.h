#pragma once
// The texts of a row of bytes, as the byte view and `hexdump` show them: the bytes in hexadecimal
// separated by single spaces, and the bytes as text (printable ASCII, a dot otherwise).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace morvane::table {

inline constexpr std::size_t kHexRowBytes = 16;

enum class HexCase { Upper, Lower };

// Appends "4D 5A 90" for three bytes: two digits a byte, one space between, none after.
void AppendHexBytes(std::string& out, std::span<const std::uint8_t> bytes, HexCase letters);

// Appends one character a byte: 0x20 to 0x7E as themselves, any other byte as '.'.
void AppendByteText(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace morvane::table
