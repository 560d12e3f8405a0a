#pragma once
// Numbers typed by the user: hexadecimal, read leniently the way the C library's strtoul does
// with base 16, for a 32-bit unsigned long.

#include <cstdint>
#include <string_view>

namespace morvane::tools {

// Leading white space, an optional sign, an optional 0x or 0X, then hex digits up to the first
// other character. No digits gives 0; a value beyond 32 bits gives FFFFFFFF; a minus sign
// negates modulo 2^32.
std::uint32_t ParseHex(std::string_view text);
// The same for 64 bits, as strtoull: the VA of a 64-bit image.
std::uint64_t ParseHex64(std::string_view text);

}  // namespace morvane::tools
