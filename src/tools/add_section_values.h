#pragma once
// The add-section command's four values, read from the texts the user typed.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::tools {

struct AddSectionValues {
  std::string sectionName;  // GBK bytes
  std::uint32_t sectionSize = 0;
  std::uint8_t fillByte = 0;
  std::uint32_t sectionCharacteristics = 0;
};

// The defaults each showing of the dialog starts from.
constexpr const char* kDefaultSectionName = ".Vek";
constexpr const char* kDefaultSectionSize = "00001000";
constexpr const char* kDefaultFillByte = "00";
constexpr const char* kDefaultCharacteristics = "600000E0";

// Texts are UTF-8 as typed. The name is encoded to GBK; the fill text is cut to its first 2 bytes
// and the characteristics text to its first 8 (in GBK bytes) before parsing; the size is not cut.
AddSectionValues ParseAddSectionValues(std::string_view name, std::string_view size, std::string_view fill,
                                       std::string_view characteristics);

}  // namespace morvane::tools
