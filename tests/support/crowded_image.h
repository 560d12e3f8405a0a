#pragma once
// A PE32 image whose lists are long and whose every address lies in the last of many sections: the
// import directory (each descriptor with a name, a by-name and an ordinal thunk), the import
// address table, the base relocations, the load configuration's SafeSEH handlers and the debug
// directory's CodeView entries. Built with few or with many sections, the two files differ in the
// section table alone: every list holds the same rows at the same file offsets, so the extra work
// of the many-section file is the section table's.

#include <cstdint>
#include <vector>

namespace morvane::test {

struct CrowdedPlan {
  std::uint32_t sections = 96;   // 1 to 65,535; the last holds every list
  std::uint32_t entries = 2000;  // import descriptors, relocation blocks and SafeSEH handlers
  std::uint32_t debugEntries = 500;
};

std::vector<std::uint8_t> BuildCrowdedImage(const CrowdedPlan& plan);

}  // namespace morvane::test
