#include "pe/rva_lookup.h"

#include <algorithm>
#include <queue>

#include "pe/pe_format.h"

namespace morvane::pe {

namespace {

struct Section {
  std::uint32_t index, virtualAddress, end, pointerToRawData;
};

}  // namespace

RvaLookup::RvaLookup(const PeLayout& layout) {
  if (!layout.isValid()) return;
  valid_ = true;
  sizeOfHeaders_ = layout.sizeOfHeaders();
  const ByteView block = layout.block();
  const std::uint16_t count = layout.numberOfSections();

  // The sections that can hold an address at all: a range whose 32-bit end wraps or equals its
  // start holds none. A header beyond the end of the block ends the table, as in PlaceRva.
  std::vector<Section> sections;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at =
        std::uint64_t{layout.sectionTable()} + std::uint64_t{i} * sizeof(ImageSectionHeader);
    const auto va = block.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualAddress));
    const auto rawSize = block.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, SizeOfRawData));
    const auto rawPointer = block.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, PointerToRawData));
    if (!va || !rawSize || !rawPointer) break;
    if (i == 0) {
      hasSections_ = true;
      firstVirtualAddress_ = *va;
    }
    const std::uint32_t end = *va + *rawSize;
    if (*va < end) sections.push_back({i, *va, end, *rawPointer});
  }

  // Cut the address space at every start and end; each piece between two cuts is held by the
  // same sections throughout, and the first of them in table order answers for it.
  std::vector<std::uint32_t> cuts;
  cuts.reserve(2 * sections.size());
  for (const Section& s : sections) {
    cuts.push_back(s.virtualAddress);
    cuts.push_back(s.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) { return a.virtualAddress < b.virtualAddress; });

  auto later = [](const Section* a, const Section* b) { return a->index > b->index; };
  std::priority_queue<const Section*, std::vector<const Section*>, decltype(later)> open(later);
  std::size_t next = 0;
  pieces_.reserve(cuts.size());
  for (const std::uint32_t cut : cuts) {
    while (next < sections.size() && sections[next].virtualAddress == cut) open.push(&sections[next++]);
    while (!open.empty() && open.top()->end <= cut) open.pop();  // ranges that ended drop out
    if (open.empty()) {
      pieces_.push_back({cut, false, 0, 0});
    } else {
      pieces_.push_back({cut, true, open.top()->virtualAddress, open.top()->pointerToRawData});
    }
  }
}

std::optional<std::uint32_t> RvaLookup::Place(std::uint32_t rva) const {
  if (!valid_) return std::nullopt;
  if (rva < sizeOfHeaders_) return rva;
  if (!hasSections_ || rva < firstVirtualAddress_) return std::nullopt;
  const auto after =
      std::upper_bound(pieces_.begin(), pieces_.end(), rva,
                       [](std::uint32_t value, const Piece& piece) { return value < piece.start; });
  if (after == pieces_.begin()) return std::nullopt;
  const Piece& piece = *(after - 1);
  if (!piece.placed) return std::nullopt;
  return piece.pointerToRawData + (rva - piece.virtualAddress);
}

}  // namespace morvane::pe
