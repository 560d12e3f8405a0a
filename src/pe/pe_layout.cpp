/*
 * Reads header fields from the shared file block on demand and translates between RVAs and file
 * offsets. Field reads add 64-bit offsets to the stored header positions and answer 0 when the
 * layout is not valid or the field lies beyond the block. RVA to offset goes through the lookup
 * built at construction, while offset to RVA scans the section table at each call.
 */
#include "pe/pe_layout.h"

#include "pe/pe_format.h"
#include "pe/rva_lookup.h"

namespace morvane::pe {

// rvas_ must stay the last member: its initialiser passes *this to RvaLookup, which calls isValid,
// sizeOfHeaders and numberOfSections, so the block, positions and valid_ have to be set by then.
PeLayout::PeLayout(SharedBlock block, std::uint32_t fileHeader, std::uint32_t optionalHeader,
                   std::uint32_t sectionTable)
    : block_(std::move(block)),
      fileHeader_(fileHeader),
      optionalHeader_(optionalHeader),
      sectionTable_(sectionTable),
      valid_(true),
      rvas_(std::make_shared<const RvaLookup>(*this)) {}

std::uint16_t PeLayout::numberOfSections() const {
  if (!valid_) return 0;
  return block_.view()
      .u16(std::uint64_t{fileHeader_} + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections))
      .value_or(0);
}

std::uint32_t PeLayout::optionalField(std::uint64_t offset) const {
  if (!valid_) return 0;
  return block_.view().u32(std::uint64_t{optionalHeader_} + offset).value_or(0);
}

std::uint32_t PeLayout::sizeOfHeaders() const {
  return optionalField(MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfHeaders));
}
std::uint32_t PeLayout::imageBase() const {
  return optionalField(MORVANE_FIELD_OFFSET(ImageOptionalHeader32, ImageBase));
}
bool PeLayout::pe32Plus() const {
  return valid_ && block_.view().u16(optionalHeader_).value_or(0) == kOptionalHeader64Magic;
}
std::uint64_t PeLayout::wideImageBase() const {
  if (!pe32Plus()) return imageBase();
  // PE32+ has no BaseOfData, so its 8-byte ImageBase starts at offset 24, not at 28 as in PE32.
  return block_.view()
      .u64(std::uint64_t{optionalHeader_} + MORVANE_FIELD_OFFSET(ImageOptionalHeader64, ImageBase))
      .value_or(0);
}
std::uint32_t PeLayout::directoryRva(std::uint32_t index) const {
  // The directories start at offset 96 in PE32 and 112 in PE32+, with 8 bytes per entry: index 1
  // of a PE32 image is read at 96 + 8 = 104.
  const std::uint64_t directories = pe32Plus() ? offsetof(ImageOptionalHeader64, DataDirectory)
                                               : offsetof(ImageOptionalHeader32, DataDirectory);
  return optionalField(directories + std::uint64_t{index} * sizeof(ImageDataDirectory));
}
std::uint32_t PeLayout::directorySize(std::uint32_t index) const {
  const std::uint64_t directories = pe32Plus() ? offsetof(ImageOptionalHeader64, DataDirectory)
                                               : offsetof(ImageOptionalHeader32, DataDirectory);
  return optionalField(directories + std::uint64_t{index} * sizeof(ImageDataDirectory) +
                       offsetof(ImageDataDirectory, Size));
}
std::uint32_t PeLayout::sizeOfImage() const {
  return optionalField(MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfImage));
}

// Does not check valid_ or the section count; PlaceFoa does both before calling.
std::optional<PeLayout::Range> PeLayout::readSection(std::uint32_t index) const {
  const std::uint64_t at = std::uint64_t{sectionTable_} + std::uint64_t{index} * sizeof(ImageSectionHeader);
  auto va = block_.view().u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualAddress));
  auto rawSize = block_.view().u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, SizeOfRawData));
  auto rawPointer = block_.view().u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, PointerToRawData));
  if (!va || !rawSize || !rawPointer) return std::nullopt;
  return Range{*va, *rawSize, *rawPointer};
}

std::optional<std::uint32_t> PeLayout::PlaceRva(std::uint32_t rva) const {
  if (!rvas_) return std::nullopt;
  return rvas_->Place(rva);
}

std::optional<std::uint32_t> PeLayout::PlaceFoa(std::uint32_t foa) const {
  if (!valid_) return std::nullopt;
  if (foa < sizeOfHeaders()) return foa;
  const std::uint16_t count = numberOfSections();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<Range> range = readSection(i);
    // Entries lie at rising offsets, so once one is beyond the block, later ones are too.
    if (!range) break;
    const std::uint32_t end = range->pointerToRawData + range->sizeOfRawData;
    // With PointerToRawData 0x400, SizeOfRawData 0x200 and VirtualAddress 0x1000, offset 0x450
    // gives 0x1050, and 0x600 is already outside.
    if (range->pointerToRawData <= foa && foa < end)
      return range->virtualAddress + (foa - range->pointerToRawData);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> PeLayout::PlaceDirectory(std::uint32_t index) const {
  const std::uint32_t rva = directoryRva(index);
  // Without this test an absent directory would be placed at offset 0, inside the header area.
  if (rva == 0) return std::nullopt;
  return PlaceRva(rva);
}

}  // namespace morvane::pe
