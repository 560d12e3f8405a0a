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

const FieldRow kNtRows[] = {FieldRow{"Signature", 0, 4}};

const FieldRow kFileRows[] = {
    FIELD(ImageFileHeader, Machine),         FIELD(ImageFileHeader, NumberOfSections),
    FIELD(ImageFileHeader, TimeDateStamp),   FIELD(ImageFileHeader, PointerToSymbolTable),
    FIELD(ImageFileHeader, NumberOfSymbols), FIELD(ImageFileHeader, SizeOfOptionalHeader),
    FIELD(ImageFileHeader, Characteristics),
};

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
  if (image.layout().pe32Plus())
    return BuildFieldTable(image.view(), image.optionalHeader(), kOptionalRows64);
  return BuildFieldTable(image.view(), image.optionalHeader(), kOptionalRows);
}

table::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image) {
  table::TableModel table{{"名称", "RVA", "FOA", "SIZE"}, {}};
  const pe::ByteView file = image.view();
  for (std::uint32_t i = 0; i < kDirectoryNames.size(); ++i) {
    const std::uint64_t entry =
        std::uint64_t{image.dataDirectory()} + std::uint64_t{i} * sizeof(pe::ImageDataDirectory);
    const auto rva = file.u32(entry);
    const auto size = file.u32(entry + offsetof(pe::ImageDataDirectory, Size));
    table.rows.push_back({kDirectoryNames[i], rva ? Hex8(*rva) : "",
                          rva ? Hex8(image.layout().RvaToFoa(*rva)) : "", size ? Hex8(*size) : ""});
  }
  return table;
}

namespace {

std::optional<RowBytes> FieldBytes(std::uint32_t structure, std::span<const FieldRow> rows, std::size_t row) {
  if (row >= rows.size()) return std::nullopt;
  return RowBytes{structure + rows[row].offset, rows[row].width * rows[row].count};
}

}  // namespace

std::optional<RowBytes> BytesOfRow(const pe::LoadedImage& image, HeaderNode node, std::size_t row) {
  const pe::ByteView file = image.view();
  switch (node) {
    case HeaderNode::Dos:
      return FieldBytes(image.dosHeader(), kDosRows, row);
    case HeaderNode::Nt:
      return FieldBytes(image.ntHeaders(), kNtRows, row);
    case HeaderNode::File:
      return FieldBytes(image.fileHeader(), kFileRows, row);
    case HeaderNode::Optional:
      if (image.layout().pe32Plus()) return FieldBytes(image.optionalHeader(), kOptionalRows64, row);
      return FieldBytes(image.optionalHeader(), kOptionalRows, row);
    case HeaderNode::Directories: {
      if (row >= kDirectoryNames.size()) return std::nullopt;
      const std::uint64_t entry =
          std::uint64_t{image.dataDirectory()} + std::uint64_t{row} * sizeof(pe::ImageDataDirectory);
      const auto address = file.u32(entry);
      const auto size = file.u32(entry + offsetof(pe::ImageDataDirectory, Size));
      if (!address || !size || *address == 0) return std::nullopt;
      if (row == static_cast<std::size_t>(pe::DataDirectoryIndex::Security)) return RowBytes{*address, *size};
      const std::optional<std::uint32_t> offset = image.layout().PlaceRva(*address);
      if (!offset) return std::nullopt;
      return RowBytes{*offset, *size};
    }
    case HeaderNode::Sections: {
      if (row >= image.layout().numberOfSections()) return std::nullopt;
      const std::uint64_t at =
          std::uint64_t{image.sectionTable()} + std::uint64_t{row} * sizeof(ImageSectionHeader);
      const auto raw = file.u32(at + offsetof(ImageSectionHeader, PointerToRawData));
      const auto rawSize = file.u32(at + offsetof(ImageSectionHeader, SizeOfRawData));
      if (!raw || !rawSize) return std::nullopt;
      return RowBytes{*raw, *rawSize};
    }
    case HeaderNode::Count:
      break;
  }
  return std::nullopt;
}

table::TableModel BuildSectionTable(const pe::LoadedImage& image) {
  table::TableModel table{
      {"Name", "Virtual Address", "Virtual Size", "Raw Address", "Raw Size", "Characteristics"}, {}};
  const pe::ByteView file = image.view();
  const std::uint16_t count = image.layout().numberOfSections();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at =
        std::uint64_t{image.sectionTable()} + std::uint64_t{i} * sizeof(ImageSectionHeader);
    if (!file.canRead(at, sizeof(ImageSectionHeader)))
      break;  // the loader checked the table; stay safe anyway
    auto field = [&](std::size_t offset) { return Hex8(*file.u32(at + offset)); };
    table.rows.push_back({pe::GbkToUtf8(file.cstring(at, 8)),
                          field(offsetof(ImageSectionHeader, VirtualAddress)),
                          field(offsetof(ImageSectionHeader, VirtualSize)),
                          field(offsetof(ImageSectionHeader, PointerToRawData)),
                          field(offsetof(ImageSectionHeader, SizeOfRawData)),
                          field(offsetof(ImageSectionHeader, Characteristics))});
  }
  return table;
}

}  // namespace morvane::header_tables
