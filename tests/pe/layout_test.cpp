#include "pe/pe_layout.h"

#include <gtest/gtest.h>

#include <optional>

#include "pe/loaded_image.h"
#include "support/pe_builder.h"

namespace morvane::pe {
namespace {

using test::BuildPe;
using test::ImagePlan;
using test::SectionPlan;

LoadedImage Parse(const ImagePlan& plan) {
  LoadedImage image;
  image.AdoptBuffer(BuildPe(plan));
  EXPECT_EQ(image.ParseImage(), pe::LoadFailure::None);
  return image;
}

struct Case {
  const char* what;
  bool rvaToFoa;
  std::uint32_t in;
  std::optional<std::uint32_t> out;  // none: cannot be placed
};

// PlaceRva and PlaceFoa answer none for an address that cannot be placed; RvaToFoa and FoaToRva
// answer 0 for it, as the tables show it.
TEST(PeLayoutTest, TranslatesTheUsualTwoSectionImage) {
  const LoadedImage image = Parse(test::TwoSectionPlan());
  const Case cases[] = {
      {"header area translates to itself", true, 0x200, 0x200},
      {"rva 0 lies in the headers", true, 0, 0},
      {"above the headers, below the first section", true, 0x800, std::nullopt},
      {"inside .text", true, 0x1234, 0x634},
      {"inside VirtualSize but beyond raw size", true, 0x1700, std::nullopt},
      {"inside .data", true, 0x2100, 0xB00},
      {"just past .data", true, 0x2200, std::nullopt},
      {"foa in .text", false, 0x634, 0x1234},
      {"foa in .data", false, 0xA10, 0x2010},
      {"foa in headers", false, 0x3FF, 0x3FF},
      {"foa 0", false, 0, 0},
      {"foa past every section", false, 0xC00, std::nullopt},
  };
  for (const auto& c : cases) {
    const PeLayout& layout = image.layout();
    EXPECT_EQ(c.rvaToFoa ? layout.PlaceRva(c.in) : layout.PlaceFoa(c.in), c.out) << c.what;
    EXPECT_EQ(c.rvaToFoa ? layout.RvaToFoa(c.in) : layout.FoaToRva(c.in), c.out.value_or(0)) << c.what;
  }
}

// A section whose raw data start at offset 0 (a crafted file's) places its first byte at 0, which
// RvaToFoa cannot tell from "cannot be placed".
TEST(PeLayoutTest, RawDataAtFileOffsetZeroIsPlaced) {
  ImagePlan plan;
  plan.sections = {{".z", 0x1000, 0x100, 0, 0x100}};
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().PlaceRva(0x1000), 0u);
  EXPECT_EQ(image.layout().PlaceRva(0x1010), 0x10u);
  EXPECT_EQ(image.layout().PlaceRva(0x1100), std::nullopt);
  EXPECT_EQ(image.layout().RvaToFoa(0x1000), 0u);
}

// A data directory whose VirtualAddress is 0 is not there, although RVA 0 lies in the headers.
TEST(PeLayoutTest, PlacesADataDirectoryUnlessItsAddressIsZero) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.sections.push_back({".z", 0x3000, 0x100, 0, 0x100});
  plan.directories[1] = {0x2010, 0x28};   // in .data
  plan.directories[2] = {0x1800, 0x10};   // beyond .text's raw size
  plan.directories[9] = {0x300, 0x18};    // inside the headers
  plan.directories[10] = {0x3000, 0x40};  // at the start of .z, file offset 0
  const LoadedImage image = Parse(plan);
  const PeLayout& layout = image.layout();
  EXPECT_EQ(layout.PlaceDirectory(0), std::nullopt) << "VirtualAddress 0";
  EXPECT_EQ(layout.PlaceDirectory(1), 0xA10u);
  EXPECT_EQ(layout.PlaceDirectory(2), std::nullopt) << "cannot be placed";
  EXPECT_EQ(layout.PlaceDirectory(9), 0x300u);
  EXPECT_EQ(layout.PlaceDirectory(10), 0u) << "placed at offset 0";
}

// With SizeOfHeaders 0 no RVA is a header's, and RVA 0 lies in a section that starts there; an
// entry's VirtualAddress of 0 still names no directory (it used to place one at that section).
TEST(PeLayoutTest, AZeroVirtualAddressNamesNoDirectoryWhenRvaZeroIsASections) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.sizeOfHeaders = 0;
  plan.sections[0].virtualAddress = 0;
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().PlaceRva(0), 0x400u);
  EXPECT_EQ(image.layout().PlaceDirectory(0), std::nullopt);
  EXPECT_EQ(image.directoryInput(DataDirectoryIndex::Debug).directory, std::nullopt);
}

TEST(PeLayoutTest, FirstEntryInTableOrderDecidesTheLowerBound) {
  ImagePlan plan = test::TwoSectionPlan();
  std::swap(plan.sections[0], plan.sections[1]);
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().RvaToFoa(0x1234), 0u);
  EXPECT_EQ(image.layout().FoaToRva(0x634), 0x1234u);
}

TEST(PeLayoutTest, FirstMatchingEntryWinsWhenRangesOverlap) {
  ImagePlan plan;
  plan.sections = {{"a", 0x1000, 0x1000, 0x400, 0x400}, {"b", 0x1200, 0x1000, 0x800, 0x400}};
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().RvaToFoa(0x1300), 0x700u);
  EXPECT_EQ(image.layout().FoaToRva(0x900), 0x1300u);  // only b holds offset 0x900
}

TEST(PeLayoutTest, EmptyRawSizeMatchesNothing) {
  ImagePlan plan;
  plan.sections = {{".bss", 0x1000, 0x1000, 0x400, 0}};
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().RvaToFoa(0x1000), 0u);
  EXPECT_EQ(image.layout().FoaToRva(0x400), 0u);
}

TEST(PeLayoutTest, RangeWhoseEndWrapsMatchesNothing) {
  ImagePlan plan;
  plan.sections = {{"wrap", 0xFFFFF000, 0x2000, 0x400, 0x2000}};
  plan.fileSize = 0x400;
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().RvaToFoa(0xFFFFF800), 0u);
}

TEST(PeLayoutTest, NoSectionsPlacesOnlyTheHeaderArea) {
  ImagePlan plan;
  const LoadedImage image = Parse(plan);
  EXPECT_EQ(image.layout().RvaToFoa(0x3FF), 0x3FFu);
  EXPECT_EQ(image.layout().RvaToFoa(0x400), 0u);
  EXPECT_EQ(image.layout().FoaToRva(0x400), 0u);
}

TEST(PeLayoutTest, DefaultLayoutPlacesNothing) {
  const PeLayout layout;
  EXPECT_FALSE(layout.isValid());
  EXPECT_EQ(layout.PlaceRva(0x10), std::nullopt);
  EXPECT_EQ(layout.PlaceFoa(0x10), std::nullopt);
  EXPECT_EQ(layout.RvaToFoa(0x10), 0u);
  EXPECT_EQ(layout.FoaToRva(0x10), 0u);
}

}  // namespace
}  // namespace morvane::pe
