#pragma once
// The address converter's arithmetic: one address given as RVA, file offset or VA, the other
// two computed through the image's layout.

#include <string>
#include <string_view>

#include "pe/pe_layout.h"

namespace morvane::tools {

enum class AddressSource { None, Rva, Foa, Va };

struct ConvertedAddress {
  std::string rva, foa, va;  // "%08X" (a 64-bit image's VA in 16 digits), or empty for "no result"
};

// Converts the text of the source box. A result of 0 is shown as empty, unless the input was 0.
ConvertedAddress ConvertAddress(const pe::PeLayout& layout, AddressSource source, std::string_view text);

}  // namespace morvane::tools
