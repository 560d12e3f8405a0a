/*
 * Builds the header tables of a loaded PE image from the raw file bytes, at offsets that
 * LoadedImage supplies. The DOS, NT, file and optional headers are described by static arrays of
 * member offsets and widths, which BuildFieldTable turns into rows. The data directories and the
 * sections are arrays of entries, so their builders loop over them and fill the rows themselves. A
 * row's byte range is the member itself in the first group, but the data that the entry points to
 * in the second.
 */
#include "header_tables/header_tables.h"

#include <array>

#include "header_tables/field_table.h"
#include "pe/pe_format.h"
#include "pe/text_codec.h"
#include "table/number_text.h"

namespace morvane::header_tables {

namespace {

using pe::ImageDosHeader;
using pe::ImageFileHeader;
using pe::ImageOptionalHeader32;
using pe::ImageOptionalHeader64;
using pe::ImageSectionHeader;
using table::Hex8;

// clang-format off
#define FIELD(Struct, member) \
  FieldRow { #member, static_cast<std::uint32_t>(offsetof(Struct, member)), sizeof(Struct::member) }
// clang-format on

const FieldRow kDosRows[] = {
    FIELD(ImageDosHeader, e_magic),
    FIELD(ImageDosHeader, e_cblp),
    FIELD(ImageDosHeader, e_cp),
    FIELD(ImageDosHeader, e_crlc),
    FIELD(ImageDosHeader, e_cparhdr),
    FIELD(ImageDosHeader, e_minalloc),
    FIELD(ImageDosHeader, e_maxalloc),
    FIELD(ImageDosHeader, e_ss),
    FIELD(ImageDosHeader, e_sp),
    FIELD(ImageDosHeader, e_csum),
    FIELD(ImageDosHeader, e_ip),
    FIELD(ImageDosHeader, e_cs),
    FIELD(ImageDosHeader, e_lfarlc),
    FIELD(ImageDosHeader, e_ovno),
    // Each array is one row at its first word; the value lists all its words.
    FieldRow{"e_res", offsetof(ImageDosHeader, e_res), 2, 4},
    FIELD(ImageDosHeader, e_oemid),
    FIELD(ImageDosHeader, e_oeminfo),
    FieldRow{"e_res2", offsetof(ImageDosHeader, e_res2), 2, 10},
    FIELD(ImageDosHeader, e_lfanew),
};

// One 4-byte word at the start of the NT headers: the letters PE and two zero bytes read as
// 00004550. The headers after it have their own tables.
const FieldRow kNtRows[] = {FieldRow{"Signature", 0, 4}};

// Offsets count from the file header, not from the NT headers, so these rows need
// image.fileHeader() as their base.
const FieldRow kFileRows[] = {
    FIELD(ImageFileHeader, Machine),         FIELD(ImageFileHeader, NumberOfSections),
    FIELD(ImageFileHeader, TimeDateStamp),   FIELD(ImageFileHeader, PointerToSymbolTable),
    FIELD(ImageFileHeader, NumberOfSymbols), FIELD(ImageFileHeader, SizeOfOptionalHeader),
    FIELD(ImageFileHeader, Characteristics),
};

// The PE32 layout. BaseOfData at offset 24 puts the 4-byte ImageBase at 28, while PE32+ has an
// 8-byte ImageBase at 24, so the two formats need separate arrays.
const FieldRow kOptionalRows[] = {
    FIELD(ImageOptionalHeader32, Magic),
    FIELD(ImageOptionalHeader32, MajorLinkerVersion),
    FIELD(ImageOptionalHeader32, MinorLinkerVersion),
    FIELD(ImageOptionalHeader32, SizeOfCode),
    FIELD(ImageOptionalHeader32, SizeOfInitializedData),
    FIELD(ImageOptionalHeader32, SizeOfUninitializedData),
    FIELD(ImageOptionalHeader32, AddressOfEntryPoint),
    FIELD(ImageOptionalHeader32, BaseOfCode),
    FIELD(ImageOptionalHeader32, BaseOfData),
    FIELD(ImageOptionalHeader32, ImageBase),
    FIELD(ImageOptionalHeader32, SectionAlignment),
    FIELD(ImageOptionalHeader32, FileAlignment),
    FIELD(ImageOptionalHeader32, MajorOperatingSystemVersion),
    FIELD(ImageOptionalHeader32, MinorOperatingSystemVersion),
    FIELD(ImageOptionalHeader32, MajorImageVersion),
    FIELD(ImageOptionalHeader32, MinorImageVersion),
    FIELD(ImageOptionalHeader32, MajorSubsystemVersion),
    FIELD(ImageOptionalHeader32, MinorSubsystemVersion),
    FIELD(ImageOptionalHeader32, Win32VersionValue),
    FIELD(ImageOptionalHeader32, SizeOfImage),
    FIELD(ImageOptionalHeader32, SizeOfHeaders),
    FIELD(ImageOptionalHeader32, CheckSum),
    FIELD(ImageOptionalHeader32, Subsystem),
    FIELD(ImageOptionalHeader32, DllCharacteristics),
    FIELD(ImageOptionalHeader32, SizeOfStackReserve),
    FIELD(ImageOptionalHeader32, SizeOfStackCommit),
    FIELD(ImageOptionalHeader32, SizeOfHeapReserve),
    FIELD(ImageOptionalHeader32, SizeOfHeapCommit),
    FIELD(ImageOptionalHeader32, LoaderFlags),
    FIELD(ImageOptionalHeader32, NumberOfRvaAndSizes),
};

// PE32+: no BaseOfData, and ImageBase and the stack and heap sizes are Qwords.
const FieldRow kOptionalRows64[] = {
    FIELD(ImageOptionalHeader64, Magic),
    FIELD(ImageOptionalHeader64, MajorLinkerVersion),
    FIELD(ImageOptionalHeader64, MinorLinkerVersion),
    FIELD(ImageOptionalHeader64, SizeOfCode),
    FIELD(ImageOptionalHeader64, SizeOfInitializedData),
    FIELD(ImageOptionalHeader64, SizeOfUninitializedData),
    FIELD(ImageOptionalHeader64, AddressOfEntryPoint),
    FIELD(ImageOptionalHeader64, BaseOfCode),
    FIELD(ImageOptionalHeader64, ImageBase),
    FIELD(ImageOptionalHeader64, SectionAlignment),
    FIELD(ImageOptionalHeader64, FileAlignment),
    FIELD(ImageOptionalHeader64, MajorOperatingSystemVersion),
    FIELD(ImageOptionalHeader64, MinorOperatingSystemVersion),
    FIELD(ImageOptionalHeader64, MajorImageVersion),
    FIELD(ImageOptionalHeader64, MinorImageVersion),
    FIELD(ImageOptionalHeader64, MajorSubsystemVersion),
    FIELD(ImageOptionalHeader64, MinorSubsystemVersion),
    FIELD(ImageOptionalHeader64, Win32VersionValue),
    FIELD(ImageOptionalHeader64, SizeOfImage),
    FIELD(ImageOptionalHeader64, SizeOfHeaders),
    FIELD(ImageOptionalHeader64, CheckSum),
    FIELD(ImageOptionalHeader64, Subsystem),
    FIELD(ImageOptionalHeader64, DllCharacteristics),
    FIELD(ImageOptionalHeader64, SizeOfStackReserve),
    FIELD(ImageOptionalHeader64, SizeOfStackCommit),
    FIELD(ImageOptionalHeader64, SizeOfHeapReserve),
    FIELD(ImageOptionalHeader64, SizeOfHeapCommit),
    FIELD(ImageOptionalHeader64, LoaderFlags),
    FIELD(ImageOptionalHeader64, NumberOfRvaAndSizes),
};

#undef FIELD

// A name's position is its directory's index, so the order must not change: index 9 gives "Tls
// Directory". The array's size also sets the row count of BuildDataDirectoryTable and the limit in
// DataDirectoryName. The format's sixteenth entry is reserved and has no name here.
constexpr std::array<const char*, 15> kDirectoryNames = {
    "Export Directory",
    "Import Directory",
    "Resource Directory",
    "Exception Directory",
    "Security Directory",
    "Base Relocation Table",
    "Debug Directory",
    "Architecture Specific Data",
    "RVA Of GP",
    "Tls Directory",
    "Load Configuration Directory",
    "Bound Import Directory In Headers",
    "Import Address Table",
    "Delay Load Import Descriptors",
    "COM Runtime Description",
};

}  // namespace

const char* DataDirectoryName(pe::DataDirectoryIndex index) {
  const auto entry = static_cast<std::size_t>(index);
  // An index of 15 or more yields an empty string rather than a null pointer, so the result can be
  // used as text without a test.
  return entry < kDirectoryNames.size() ? kDirectoryNames[entry] : "";
}

table::TableModel BuildDosHeaderTable(const pe::LoadedImage& image) {
  return BuildFieldTable(image.view(), image.dosHeader(), kDosRows);
}

table::TableModel BuildNtHeadersTable(const pe::LoadedImage& image) {
  return BuildFieldTable(image.view(), image.ntHeaders(), kNtRows);
}

table::TableModel BuildFileHeaderTable(const pe::LoadedImage& image) {
  return BuildFieldTable(image.view(), image.fileHeader(), kFileRows);
}

table::TableModel BuildOptionalHeaderTable(const pe::LoadedImage& image) {
  // Both layouts start at the same file offset; only the member array differs. The wrong array
  // would misplace the members from offset 24 up to the point where the layouts meet again at
  // SectionAlignment.
  if (image.layout().pe32Plus())
    return BuildFieldTable(image.view(), image.optionalHeader(), kOptionalRows64);
  return BuildFieldTable(image.view(), image.optionalHeader(), kOptionalRows);
}

namespace {

// A directory's bytes: placed through the section table, but the Security entry's address is a
// file offset. None for a directory that is absent or in no section.
std::optional<table::ByteRange> DirectoryBytes(const pe::LoadedImage& image, std::uint32_t index,
                                               std::optional<std::uint32_t> address,
                                               std::optional<std::uint32_t> size) {
  // An address or size is missing when its read ran past the end of the file. A zero address marks
  // an absent directory, but a zero size does not: it gives an empty range.
  if (!address || !size || *address == 0) return std::nullopt;
  if (index == static_cast<std::uint32_t>(pe::DataDirectoryIndex::Security))
    return table::ByteRange{*address, *size};
  // PlaceRva can answer that no place exists, which the range needs. The table's FOA cell comes
  // from RvaToFoa, which returns a plain number, so a row can show an offset and still stand for
  // no bytes.
  const std::optional<std::uint32_t> offset = image.layout().PlaceRva(*address);
  if (!offset) return std::nullopt;
  return table::ByteRange{*offset, *size};
}

}  // namespace

// An IMAGE_DATA_DIRECTORY's name, its two fields and the file offset its address translates to.
constexpr table::Column kDataDirectoryColumns[] = {
    {"Name", "名称"},
    {"VirtualAddress", "RVA"},
    {"Foa", "FOA"},
    {"Size", "SIZE"},
};

// The rows follow kDirectoryNames, not the header's NumberOfRvaAndSizes, so the table has the same
// fifteen rows for any image.
table::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image) {
  table::TableModel table;
  table.SetColumns(kDataDirectoryColumns);
  const pe::ByteView file = image.view();
  for (std::uint32_t i = 0; i < kDirectoryNames.size(); ++i) {
    // Entries are 8 bytes each, so index 9 lies 72 bytes after the first. The sum is made in 64
    // bits so that it cannot wrap back into the file.
    const std::uint64_t entry =
        std::uint64_t{image.dataDirectory()} + std::uint64_t{i} * sizeof(pe::ImageDataDirectory);
    // The address is the entry's first word, hence no member offset. The two reads can fail
    // separately: if the file ends between them, the row shows an address and its translation but
    // no size.
    const auto rva = file.u32(entry);
    const auto size = file.u32(entry + offsetof(pe::ImageDataDirectory, Size));
    // An unread word leaves its cells empty, while a stored zero appears as 00000000, so the two
    // cases stay distinct on screen.
    table.AddRow({kDirectoryNames[i], rva ? Hex8(*rva) : "", rva ? Hex8(image.layout().RvaToFoa(*rva)) : "",
                  size ? Hex8(*size) : ""},
                 DirectoryBytes(image, i, rva, size));
  }
  return table;
}

// IMAGE_SECTION_HEADER's fields by their names in the format.
constexpr table::Column kSectionColumns[] = {
    {"Name", "Name"},
    {"VirtualAddress", "Virtual Address"},
    {"VirtualSize", "Virtual Size"},
    {"PointerToRawData", "Raw Address"},
    {"SizeOfRawData", "Raw Size"},
    {"Characteristics", "Characteristics"},
};

// Makes one row per section header, in file order. The name is read with a limit of 8, the width
// of its field, because a name that fills the field has no terminating zero; it is then converted
// from GBK to UTF-8 for display.
table::TableModel BuildSectionTable(const pe::LoadedImage& image) {
  table::TableModel table;
  table.SetColumns(kSectionColumns);
  const pe::ByteView file = image.view();
  const std::uint16_t count = image.layout().numberOfSections();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at =
        std::uint64_t{image.sectionTable()} + std::uint64_t{i} * sizeof(ImageSectionHeader);
    // Testing the whole 40-byte header at once is what lets value() below read its words without a
    // check. The first header that does not fit ends the list, and the rows before it are kept.
    if (!file.canRead(at, sizeof(ImageSectionHeader)))
      break;  // the loader checked the table; stay safe anyway
    // Dereferences the read directly, so it may be given only offsets of 4-byte members inside the
    // header just tested. The cells use its result as hex text through field(), the byte range as
    // numbers.
    auto value = [&](std::size_t offset) { return *file.u32(at + offset); };
    auto field = [&](std::size_t offset) { return Hex8(value(offset)); };
    // A section's row stands for its raw data.
    table.AddRow({pe::GbkToUtf8(file.cstring(at, 8)), field(offsetof(ImageSectionHeader, VirtualAddress)),
                  field(offsetof(ImageSectionHeader, VirtualSize)),
                  field(offsetof(ImageSectionHeader, PointerToRawData)),
                  field(offsetof(ImageSectionHeader, SizeOfRawData)),
                  field(offsetof(ImageSectionHeader, Characteristics))},
                 table::ByteRange{value(offsetof(ImageSectionHeader, PointerToRawData)),
                                  value(offsetof(ImageSectionHeader, SizeOfRawData))});
  }
  return table;
}

}  // namespace morvane::header_tables
