#include "directories/tls_model.h"

#include <cstdint>
#include <optional>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

// A field's name, its file offset, its value and the file offset that the value designates.
constexpr table::Column kColumns[] = {
    {"Member", "成员"}, {"Foa", "FOA"}, {"Value", "值"}, {"ValueFoa", "值对应的FOA"}};

}  // namespace

table::TableModel BuildTlsTable(const pe::DirectoryInput& input) {
  using pe::ImageTlsDirectory32;
  using pe::ImageTlsDirectory64;
  struct Field {
    const char* name;
    std::uint64_t offset, offset64;  // in the PE32 and the PE32+ directory
    bool address;                    // 8 bytes in a PE32+ image
  };
#define TLS_FIELD(member, address)                                 \
  Field {                                                          \
#member, MORVANE_FIELD_OFFSET(ImageTlsDirectory32, member),    \
        MORVANE_FIELD_OFFSET(ImageTlsDirectory64, member), address \
  }
  static constexpr Field kFields[] = {
      TLS_FIELD(StartAddressOfRawData, true), TLS_FIELD(EndAddressOfRawData, true),
      TLS_FIELD(AddressOfIndex, true),        TLS_FIELD(AddressOfCallBacks, true),
      TLS_FIELD(Characteristics, false),
  };
#undef TLS_FIELD

  table::TableModel table;
  table.SetColumns(kColumns);
  const bool wide = input.layout.pe32Plus();
  const std::uint64_t imageBase = input.layout.wideImageBase();
  // The viewer opens on a non-zero VirtualAddress alone: a directory that cannot be placed is read
  // at offset 0, as the window has always read it.
  const std::uint32_t directory = input.directory.value_or(0);
  for (const Field& field : kFields) {
    const std::uint64_t at = std::uint64_t{directory} + (wide ? field.offset64 : field.offset);
    const bool wideField = wide && field.address;
    std::string value, valueOffset;
    if (const auto v = wideField ? input.base.u64(at) : std::optional<std::uint64_t>(input.base.u32(at))) {
      // The fields hold virtual addresses: take ImageBase off before translating. In a PE32 image
      // both are 32-bit; an address more than 4 GiB above a PE32+ image's base places nowhere.
      value = wideField ? Hex16(*v) : Hex8(static_cast<std::uint32_t>(*v));
      const std::uint64_t rva = *v >= imageBase ? *v - imageBase : 0;
      valueOffset =
          Hex8(rva <= UINT32_MAX ? TranslateRva(input, static_cast<std::uint32_t>(rva)).value_or(0) : 0);
    } else if (table.notes.empty()) {
      table.notes.push_back("the TLS directory at " + HexNote(directory) +
                            " runs past the end of the file; " + field.name +
                            " and the fields after it are empty");
    }
    // A directory placed nowhere has no field in the file.
    const std::optional<table::ByteRange> bytes =
        input.directory ? std::optional(table::ByteRange{at, wideField ? 8u : 4u}) : std::nullopt;
    table.AddRow({field.name, Hex8(static_cast<std::uint32_t>(at)), std::move(value), std::move(valueOffset)},
                 bytes);
  }
  return table;
}

}  // namespace morvane::directories
