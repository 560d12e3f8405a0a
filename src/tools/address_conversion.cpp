#include "tools/address_conversion.h"

#include "table/number_text.h"
#include "tools/hex_text.h"

namespace morvane::tools {

ConvertedAddress ConvertAddress(const pe::PeLayout& layout, AddressSource source, std::string_view text) {
  std::uint32_t rva = 0, foa = 0, va = 0;
  bool inputWasZero = false;
  const std::uint32_t imageBase = layout.imageBase();
  switch (source) {
    case AddressSource::Rva:
      rva = ParseHex(text);
      inputWasZero = rva == 0;
      foa = layout.RvaToFoa(rva);
      va = rva < layout.sizeOfImage() ? imageBase + rva : 0;
      break;
    case AddressSource::Foa:
      foa = ParseHex(text);
      inputWasZero = foa == 0;
      rva = layout.FoaToRva(foa);
      va = rva < layout.sizeOfImage() ? imageBase + rva : 0;
      break;
    case AddressSource::Va:
      va = ParseHex(text);
      rva = va >= imageBase ? va - imageBase : 0;
      foa = layout.RvaToFoa(rva);
      break;
    case AddressSource::None:
      break;
  }
  auto shown = [&](std::uint32_t value) {
    return value == 0 && !inputWasZero ? std::string() : table::Hex8(value);
  };
  return {shown(rva), shown(foa), shown(va)};
}

}  // namespace morvane::tools
