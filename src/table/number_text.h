#pragma once
// How numbers are shown in every list and box: upper-case hexadecimal without a prefix, padded
// with zeros where the width is fixed, as printf's "%02X", "%04X", "%08X" and "%X" write them.

#include <cstdint>
#include <string>

namespace morvane::table {

std::string Hex2(std::uint32_t value);      // "%02X"
std::string Hex4(std::uint32_t value);      // "%04X"
std::string Hex8(std::uint32_t value);      // "%08X"
std::string Hex16(std::uint64_t value);     // "%016llX": the addresses of a 64-bit image
std::string HexPlain(std::uint32_t value);  // "%X"
std::string Decimal(std::int64_t value);    // "%d"

}  // namespace morvane::table
