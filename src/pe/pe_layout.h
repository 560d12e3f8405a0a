#pragma once
// Translation between relative virtual addresses and file offsets through the section table.

#include <cstdint>
#include <memory>
#include <optional>

#include "pe/byte_view.h"
#include "pe/shared_block.h"

namespace morvane::pe {

class RvaLookup;

// Positions of the three headers that translation reads, inside one file block, which the layout
// holds. A default PeLayout is not valid: it places nothing. Header fields are read at every call,
// but for PlaceRva: the section table is read once, when the layout is made,
// into a lookup that every copy of the layout shares (the block is never written once shared), so
// that a walk translating an address per row costs a binary search per row, not a scan of up to
// 65,535 section headers.
class PeLayout {
 public:
  PeLayout() = default;
  PeLayout(SharedBlock block, std::uint32_t fileHeader, std::uint32_t optionalHeader,
           std::uint32_t sectionTable);

  bool isValid() const { return valid_; }
  ByteView block() const { return block_.view(); }
  std::uint32_t fileHeader() const { return fileHeader_; }
  std::uint32_t optionalHeader() const { return optionalHeader_; }
  std::uint32_t sectionTable() const { return sectionTable_; }

  // File offset of the byte at rva; none when the rva cannot be placed. Below SizeOfHeaders it is
  // the rva itself (RVA 0 is offset 0); below the first table entry's VirtualAddress, none; else the
  // first entry in table order whose [VirtualAddress, VirtualAddress + SizeOfRawData) holds it (a
  // 32-bit sum: a range that wraps holds nothing). A header beyond the end of the block ends the
  // table.
  std::optional<std::uint32_t> PlaceRva(std::uint32_t rva) const;
  // RVA of the byte at file offset foa; none when the offset cannot be placed. Below SizeOfHeaders
  // it is the offset itself; else the first entry in table order whose raw data holds it.
  std::optional<std::uint32_t> PlaceFoa(std::uint32_t foa) const;
  // PlaceRva and PlaceFoa with 0 for an address that cannot be placed, as the header tables and the
  // address converter show it (00000000); a caller that must tell "cannot be placed" from offset 0
  // asks PlaceRva or PlaceFoa.
  std::uint32_t RvaToFoa(std::uint32_t rva) const { return PlaceRva(rva).value_or(0); }
  std::uint32_t FoaToRva(std::uint32_t foa) const { return PlaceFoa(foa).value_or(0); }
  // File offset of data-directory entry `index`'s directory: none when its VirtualAddress is 0 (the
  // image has no such directory) or cannot be placed.
  std::optional<std::uint32_t> PlaceDirectory(std::uint32_t index) const;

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
  std::shared_ptr<const RvaLookup> rvas_;  // made with the layout; none when it is not valid
};

}  // namespace morvane::pe
