#pragma once
// A 25 MB DLL for the byte view's benchmarks: the headers and one section of raw data that fills
// the file, written once to a temporary folder and loaded as the main window loads a file.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "pe/loaded_image.h"
#include "support/pe_builder.h"

namespace morvane::bench {

inline constexpr std::uint32_t kLargeFileBytes = 25u << 20;

inline std::filesystem::path LargeDll(const test::TempDir& folder) {
  test::ImagePlan plan;
  plan.characteristics = 0x2102;  // a DLL
  const std::uint32_t raw = kLargeFileBytes - 0x400;
  plan.sections = {{".data", 0x1000, raw, 0x400, raw, 0xC0000040}};
  std::vector<std::uint8_t> bytes = test::BuildPe(plan);
  for (std::size_t at = 0x400; at < bytes.size(); ++at) bytes[at] = static_cast<std::uint8_t>(at * 131 >> 3);
  return folder.Write("large.dll", bytes);
}

// Written on the first call; removed when the program ends.
inline const std::filesystem::path& LargeDllPath() {
  static const test::TempDir folder;
  static const std::filesystem::path path = LargeDll(folder);
  return path;
}

inline std::unique_ptr<pe::LoadedImage> LoadLargeDll() {
  auto image = std::make_unique<pe::LoadedImage>();
  if (image->Load(LargeDllPath()) != pe::LoadFailure::None) return nullptr;
  return image;
}

}  // namespace morvane::bench
