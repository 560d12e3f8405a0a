// Writes the two crowded images that crowded_sections.py times: few.exe (96 sections) and many.exe
// (65,535 sections), with the same lists at the same file offsets.
//   write_crowded_images FOLDER [ENTRIES [DEBUG_ENTRIES]]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "support/crowded_image.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_crowded_images FOLDER [ENTRIES [DEBUG_ENTRIES]]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  morvane::test::CrowdedPlan plan;
  plan.entries = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 20000;
  plan.debugEntries = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 2000;
  for (const auto& [name, sections] : {std::pair{"few.exe", 96u}, std::pair{"many.exe", 65535u}}) {
    plan.sections = sections;
    const std::vector<std::uint8_t> bytes = morvane::test::BuildCrowdedImage(plan);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
      return 1;
    }
  }
  return 0;
}
