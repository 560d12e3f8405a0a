/*
 * Turns the 32-bit TLS directory of an image into a table of five rows, reading each field at its
 * own file offset. A field that the file is too short to hold still gets its row, with the value
 * and its translation left empty, and only the first such field adds a note.
 */
#include "viewers/tls_model.h"

#include <cstdint>

#include "pe/pe_format.h"
#include "viewers/model_support.h"

namespace morvane::viewers {

table::TableModel BuildTlsTable(const pe::DirectoryInput& input) {
  using pe::ImageTlsDirectory32;
  struct Field {
    const char* name;
    std::uint64_t offset;
  };
  static constexpr Field kFields[] = {
      {"StartAddressOfRawData", MORVANE_FIELD_OFFSET(ImageTlsDirectory32, StartAddressOfRawData)},
      {"EndAddressOfRawData", MORVANE_FIELD_OFFSET(ImageTlsDirectory32, EndAddressOfRawData)},
      {"AddressOfIndex", MORVANE_FIELD_OFFSET(ImageTlsDirectory32, AddressOfIndex)},
      {"AddressOfCallBacks", MORVANE_FIELD_OFFSET(ImageTlsDirectory32, AddressOfCallBacks)},
      {"Characteristics", MORVANE_FIELD_OFFSET(ImageTlsDirectory32, Characteristics)},
  };

  table::TableModel table;
  table.columns = {"成员", "FOA", "值", "值对应的FOA"};
  const std::uint32_t imageBase = input.layout.imageBase();
  for (const Field& field : kFields) {
    // Added in 64 bits so that the sum cannot wrap: 0xFFFFFFFC + 8 stays 0x100000004.
    const std::uint64_t at = std::uint64_t{input.directory} + field.offset;
    std::string value, valueOffset;
    if (const auto v = input.base.u32(at)) {
      // The fields hold virtual addresses: take ImageBase off before translating.
      value = Hex8(*v);
      // With ImageBase 0x400000 the value 0x401234 is translated as RVA 0x1234; a value below
      // ImageBase counts as RVA 0, because the unsigned subtraction would wrap.
      valueOffset = Hex8(TranslateRva(input, *v >= imageBase ? *v - imageBase : 0));
    } else if (table.notes.empty()) {
      table.notes.push_back("the TLS directory at " + HexNote(input.directory) +
                            " runs past the end of the file; " + field.name +
                            " and the fields after it are empty");
    }
    table.rows.push_back(
        {field.name, Hex8(static_cast<std::uint32_t>(at)), std::move(value), std::move(valueOffset)});
  }
  return table;
}

}  // namespace morvane::viewers
