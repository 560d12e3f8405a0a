#include "tools/address_conversion.h"

#include <cstdint>

#include "table/number_text.h"
#include "tools/hex_text.h"

namespace morvane::tools {

ConvertedAddress ConvertAddress(const pe::PeLayout& layout, AddressSource source, std::string_view text) {
  // An RVA and a file offset are 32 bits; a VA has the image's width: 32 bits (the sum wraps) in a
  // PE32 image, 64 bits and 16 digits in a PE32+ image.
  const bool wide = layout.pe32Plus();
  const std::uint64_t vaMask = wide ? UINT64_MAX : UINT32_MAX;
  const std::uint64_t imageBase = layout.wideImageBase();
  std::uint32_t rva = 0, foa = 0;
  std::uint64_t va = 0;
  bool inputWasZero = false;
  switch (source) {
    case AddressSource::Rva:
      rva = ParseHex(text);
      inputWasZero = rva == 0;
      foa = layout.RvaToFoa(rva);
      va = rva < layout.sizeOfImage() ? (imageBase + rva) & vaMask : 0;
      break;
    case AddressSource::Foa:
      foa = ParseHex(text);
      inputWasZero = foa == 0;
      rva = layout.FoaToRva(foa);
      va = rva < layout.sizeOfImage() ? (imageBase + rva) & vaMask : 0;
      break;
    case AddressSource::Va: {
      va = wide ? ParseHex64(text) : ParseHex(text);
      const std::uint64_t offset = va >= imageBase ? va - imageBase : 0;
      rva = offset <= UINT32_MAX ? static_cast<std::uint32_t>(offset) : 0;
      foa = layout.RvaToFoa(rva);
      break;
    }
    case AddressSource::None:
      break;
  }
  auto shown = [&](std::uint64_t value, bool wideValue) {
    if (value == 0 && !inputWasZero) return std::string();
    return wideValue ? table::Hex16(value) : table::Hex8(static_cast<std::uint32_t>(value));
  };
  return {shown(rva, false), shown(foa, false), shown(va, wide)};
}

}  // namespace morvane::tools
