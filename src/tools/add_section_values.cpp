/*
 * Turns the four typed texts into a section's values, encoding each to GBK first so that the cuts
 * count GBK bytes.
 */
#include "tools/add_section_values.h"

#include "pe/text_codec.h"
#include "tools/hex_text.h"

namespace morvane::tools {

AddSectionValues ParseAddSectionValues(std::string_view name, std::string_view size, std::string_view fill,
                                       std::string_view characteristics) {
  AddSectionValues values;
  values.sectionName = pe::Utf8ToGbk(name);
  values.sectionSize = ParseHex(pe::Utf8ToGbk(size));
  const std::string fillText = pe::Utf8ToGbk(fill);
  // The cut comes before parsing, so "1FF" gives 1F and not FF. A shorter or empty text passes
  // through substr whole.
  values.fillByte = static_cast<std::uint8_t>(ParseHex(std::string_view(fillText).substr(0, 2)) & 0xFF);
  const std::string characteristicsText = pe::Utf8ToGbk(characteristics);
  values.sectionCharacteristics = ParseHex(std::string_view(characteristicsText).substr(0, 8));
  return values;
}

}  // namespace morvane::tools
