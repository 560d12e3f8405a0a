#pragma once
// Translation between relative virtual addresses and file offsets through the section table.

#include <cstdint>
#include <optional>

#include "pe/byte_view.h"
#include "pe/shared_block.h"

namespace morvane::pe {

// Positions of the three headers that translation reads, inside one file block, which the layout
// holds. A default PeLayout is not valid: every translation through it gives 0. Header fields are
// read at every call.
class PeLayout {
 public:
  PeLayout() = default;
  PeLayout(SharedBlock block, std::uint32_t fileHeader, std::uint32_t optionalHeader,
           std::uint32_t sectionTable)
      : block_(std::move(block)),
        fileHeader_(fileHeader),
        optionalHeader_(optionalHeader),
        sectionTable_(sectionTable),
        valid_(true) {}

  bool isValid() const { return valid_; }
  ByteView block() const { return block_.view(); }
  std::uint32_t fileHeader() const { return fileHeader_; }
  std::uint32_t optionalHeader() const { return optionalHeader_; }
  std::uint32_t sectionTable() const { return sectionTable_; }

  // File offset of the byte at rva; 0 when the rva cannot be placed.
  std::uint32_t RvaToFoa(std::uint32_t rva) const;
  // RVA of the byte at file offset foa; 0 when the offset cannot be placed.
  std::uint32_t FoaToRva(std::uint32_t foa) const;

  std::uint16_t numberOfSections() const;
  std::uint32_t sizeOfHeaders() const;
  std::uint32_t imageBase() const;
  // The optional header's Magic is PE32+'s (0x20B): 8-byte addresses and thunks.
  bool pe32Plus() const;
  // ImageBase at the image's own width: the 8-byte field of a PE32+ image, else imageBase().
  std::uint64_t wideImageBase() const;
  // The VirtualAddress of data-directory entry `index` (after either layout's optional header);
  // 0 when it lies beyond the end of the block.
  std::uint32_t directoryRva(std::uint32_t index) const;
  // Its Size, the same way.
  std::uint32_t directorySize(std::uint32_t index) const;
  std::uint32_t sizeOfImage() const;

 private:
  struct Range {
    std::uint32_t virtualAddress, sizeOfRawData, pointerToRawData;
  };
  // Section table entry `index`, or none when its fields lie beyond the end of the block.
  std::optional<Range> readSection(std::uint32_t index) const;
  std::uint32_t optionalField(std::uint64_t offset) const;

  SharedBlock block_;
  std::uint32_t fileHeader_ = 0;
  std::uint32_t optionalHeader_ = 0;
  std::uint32_t sectionTable_ = 0;
  bool valid_ = false;
};

}  // namespace morvane::pe
