#pragma once
// `morvane-cli convert FILE (--rva HEX | --foa HEX | --va HEX)`

#include <ostream>
#include <string>
#include <string_view>

#include "tools/address_conversion.h"

namespace morvane::cli {

struct ConvertOptions {
  std::string file;
  tools::AddressSource source = tools::AddressSource::Rva;
  std::string text;  // the address as typed into the source box (wholly hexadecimal: see hex_option.h)
};

// Prints the converter's three boxes after "转换", one line each: "RVA:", "FOA:" and "VA:", each
// followed by a blank and the box's text unless the box is empty (no result). A file that does not
// open: its line on `err` and kExitFailure; a --va wider than a PE32 image's: kExitUsage.
int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err);

// The options' checks take a VA of up to 64 bits; a PE32 image's VAs have 32. For a wider --va the
// line that refuses it (exit status 2), naming the file; otherwise empty.
std::string VaWidthError(const std::string& file, const pe::PeLayout& layout, tools::AddressSource source,
                         std::string_view text);

// Those three lines, as RunConvert prints them.
std::string ConverterBoxesText(const tools::ConvertedAddress& boxes);

}  // namespace morvane::cli
