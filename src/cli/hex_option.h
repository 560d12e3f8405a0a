#pragma once
// Hexadecimal numbers given to the command line's options. The windows read a typed number
// leniently (digits up to the first other character, no digits as 0); a script's typo must not
// become another address, so here the whole text must be the number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class Validator;
}  // namespace CLI

namespace morvane::cli {

// The rule as the help of every command that takes such a number states it.
inline constexpr const char* kHexOptionNote =
    "Numbers are hexadecimal: an optional 0x, then hexadecimal digits and nothing else, no wider than "
    "their field (an RVA, a file offset, a section size and characteristics 32 bits, a fill byte 8, a "
    "VA the image's width, a hexdump size 64). Any other text is refused with exit status 2.";

// The value of `text` when it is an optional 0x or 0X followed by hexadecimal digits and nothing
// else, and the value fits in `bits` (8 to 64) bits; otherwise none.
std::optional<std::uint64_t> ParseHexOption(std::string_view text, unsigned bits);

// Why ParseHexOption refuses `text`, to follow "OPTION: " in a usage error; empty when it takes it.
std::string HexOptionError(std::string_view text, unsigned bits);

// The check of an option that takes such a number: CLI11 refuses the text with HexOptionError's
// reason after the option's name (exit status 2).
CLI::Validator HexOptionCheck(unsigned bits);

// The value in `digits` upper-case hexadecimal digits, zero-padded: the text a dialog reads back
// as the same value when it keeps only its first `digits` characters.
std::string HexDigits(std::uint64_t value, unsigned digits);

}  // namespace morvane::cli
