#pragma once
// `morvane-cli hexdump FILE [--foa HEX | --rva HEX | --va HEX] [--size HEX] [--json]`

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "tools/address_conversion.h"

namespace morvane::cli {

struct HexdumpOptions {
  std::string file;
  tools::AddressSource source = tools::AddressSource::None;  // None: from the file's start
  std::string address;                                       // as typed, hexadecimal
  std::optional<std::string> size;                           // hexadecimal; absent: to the file's end
  bool json = false;
};

// One line as `xxd -g 1` prints it: the offset in at least 8 lower-case digits, ": ", up to 16
// bytes in lower-case hex padded to the width of 16, two blanks, the bytes as text, a line feed.
void AppendHexdumpLine(std::string& out, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Prints the range's lines (or with --json one object {"offset", "size", "hex"}) on `out`. A range
// past the file's end is cut there with a note on `err`. kExitFailure, with the message on `err`,
// when the file does not open, an RVA or VA has no file offset (the converter's boxes follow), or
// --rva/--va is given for a file that is no PE image.
int RunHexdump(const HexdumpOptions& options, std::ostream& out, std::ostream& err);

}  // namespace morvane::cli
