#pragma once
// Loading a test image for the viewer models, and where the usual two-section image keeps its RVAs.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "pe/loaded_image.h"

namespace morvane::directories::testing {

// test::TwoSectionPlan(): .text holds RVA 0x1000..0x15FF at file offset 0x400.., .data holds RVA
// 0x2000..0x21FF at 0xA00..; the file is 0xC00 bytes long.
constexpr std::uint32_t TextFoa(std::uint32_t rva) {
  return rva - 0x1000 + 0x400;
}
constexpr std::uint32_t DataFoa(std::uint32_t rva) {
  return rva - 0x2000 + 0xA00;
}
// Above the headers and inside no section: RvaToFoa gives 0.
constexpr std::uint32_t kUnplaceableRva = 0x9000;

// The parsed image. Its layout and every DirectoryInput hold the block they read, so the image may
// be returned and kept by value.
inline pe::LoadedImage Load(std::vector<std::uint8_t> bytes) {
  pe::LoadedImage image;
  image.AdoptBuffer(std::move(bytes));
  EXPECT_EQ(image.ParseImage(), pe::LoadFailure::None) << "the test image does not parse";
  return image;
}

}  // namespace morvane::directories::testing
