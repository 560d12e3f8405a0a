#pragma once
// `morvane-cli convert FILE (--rva HEX | --foa HEX | --va HEX)`

#include <ostream>
#include <string>

#include "tools/address_conversion.h"

namespace morvane::cli {

struct ConvertOptions {
  std::string file;
  tools::AddressSource source = tools::AddressSource::Rva;
  std::string text;  // the address as typed into the source box
};

// Prints the converter's three boxes after "转换", one line each: "RVA:", "FOA:" and "VA:", each
// followed by a blank and the box's text unless the box is empty (no result).
int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err);

// Those three lines, as RunConvert prints them.
std::string ConverterBoxesText(const tools::ConvertedAddress& boxes);

}  // namespace morvane::cli
