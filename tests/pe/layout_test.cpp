#include "pe/pe_layout.h"

#include <gtest/gtest.h>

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
  std::uint32_t in, out;
};

TEST(PeLayoutTest, TranslatesTheUsualTwoSectionImage) {
  const LoadedImage image = Parse(test::TwoSectionPlan());
  const Case cases[] = {
      {"header area translates to itself", true, 0x200, 0x200},
      {"rva 0 lies in the headers", true, 0, 0},
      {"above the headers, below the first section", true, 0x800, 0},
      {"inside .text", true, 0x1234, 0x634},
      {"inside VirtualSize but beyond raw size", true, 0x1700, 0},
      {"inside .data", true, 0x2100, 0xB00},
      {"just past .data", true, 0x2200, 0},
      {"foa in .text", false, 0x634, 0x1234},
      {"foa in .data", false, 0xA10, 0x2010},
      {"foa in headers", false, 0x3FF, 0x3FF},
      {"foa past every section", false, 0xC00, 0},
  };
  for (const auto& c : cases) {
    const auto got = c.rvaToFoa ? image.layout().RvaToFoa(c.in) : image.layout().FoaToRva(c.in);
    EXPECT_EQ(got, c.out) << c.what;
  }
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
  EXPECT_EQ(layout.RvaToFoa(0x10), 0u);
  EXPECT_EQ(layout.FoaToRva(0x10), 0u);
}

}  // namespace
}  // namespace morvane::pe
