#pragma once
// PeLayout::PlaceRva's answers: the section table is read once into an ordered list of address
// ranges, so that each translation costs a binary search instead of a scan of up to 65,535 section
// headers. A PeLayout makes one when it is made, and every copy of it shares that one.

#include <cstdint>
#include <optional>
#include <vector>

#include "pe/pe_layout.h"

namespace morvane::pe {

// Answers by the rule that PeLayout::PlaceRva states: the header area, the first table entry's
// VirtualAddress as a floor, and the first entry in table order that holds the address. It holds
// a copy of what it read from the layout's block, which is never written once shared.
class RvaLookup {
 public:
  explicit RvaLookup(const PeLayout& layout);
  // File offset of the byte at rva; none when the rva cannot be placed.
  std::optional<std::uint32_t> Place(std::uint32_t rva) const;

 private:
  struct Piece {
    std::uint32_t start;  // the piece runs from here to the next piece's start (or to 2^32)
    bool placed;          // some section holds the piece
    std::uint32_t virtualAddress, pointerToRawData;  // of the first such section in table order
  };
  bool valid_ = false;
  std::uint32_t sizeOfHeaders_ = 0;
  bool hasSections_ = false;
  std::uint32_t firstVirtualAddress_ = 0;
  std::vector<Piece> pieces_;  // by rising start
};

}  // namespace morvane::pe
