#pragma once
// PeLayout::PlaceRva's rule as it reads, section header by section header: the reference that the
// tests and the image fuzzer hold the layout's lookup to.

#include <cstdint>
#include <optional>

#include "pe/pe_format.h"
#include "pe/pe_layout.h"

namespace morvane::test {

inline std::optional<std::uint32_t> ScanPlaceRva(const pe::PeLayout& layout, std::uint32_t rva) {
  if (!layout.isValid()) return std::nullopt;
  if (rva < layout.sizeOfHeaders()) return rva;
  const pe::ByteView block = layout.block();
  const std::uint32_t count = layout.numberOfSections();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at =
        std::uint64_t{layout.sectionTable()} + std::uint64_t{i} * sizeof(pe::ImageSectionHeader);
    const auto va = block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, VirtualAddress));
    const auto rawSize = block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, SizeOfRawData));
    const auto rawPointer = block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, PointerToRawData));
    if (!va || !rawSize || !rawPointer) return std::nullopt;  // the table ends at a header beyond the block
    if (i == 0 && rva < *va) return std::nullopt;             // the first entry's address is the floor
    const std::uint32_t end = *va + *rawSize;                 // 32-bit sum: a wrapped range holds nothing
    if (*va <= rva && rva < end) return *rawPointer + (rva - *va);
  }
  return std::nullopt;
}

}  // namespace morvane::test
