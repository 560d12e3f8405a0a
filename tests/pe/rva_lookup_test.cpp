#include "pe/rva_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "pe/loaded_image.h"
#include "support/pe_builder.h"
#include "support/rva_scan.h"

namespace morvane::pe {
namespace {

using test::BuildPe;
using test::ImagePlan;
using test::SectionPlan;

// Every address at, just before and just after each edge of the header area and of every section,
// plus the ends of the address space.
std::vector<std::uint32_t> Edges(const ImagePlan& plan) {
  std::vector<std::uint32_t> edges = {0, 1, 0xFFFFFFFE, 0xFFFFFFFF, plan.sizeOfHeaders};
  for (const SectionPlan& s : plan.sections) {
    edges.push_back(s.virtualAddress);
    edges.push_back(s.virtualAddress + s.sizeOfRawData);
  }
  std::vector<std::uint32_t> rvas;
  for (const std::uint32_t edge : edges)
    for (const std::uint32_t near : {edge - 1, edge, edge + 1}) rvas.push_back(near);
  return rvas;
}

void ExpectSameAnswers(const ImagePlan& plan) {
  LoadedImage image;
  image.AdoptBuffer(BuildPe(plan));
  ASSERT_EQ(image.ParseImage(), pe::LoadFailure::None);
  const RvaLookup lookup(image.layout());
  for (const std::uint32_t rva : Edges(plan)) {
    const std::optional<std::uint32_t> expected = test::ScanPlaceRva(image.layout(), rva);
    EXPECT_EQ(lookup.Place(rva), expected) << std::hex << "rva " << rva;
    EXPECT_EQ(image.layout().PlaceRva(rva), expected) << std::hex << "layout, rva " << rva;
    EXPECT_EQ(image.layout().RvaToFoa(rva), expected.value_or(0)) << std::hex << "layout, rva " << rva;
  }
}

// The viewers' walks translate an address per entry. Scanning a table of up to 65,535 section
// headers for each of up to a quarter of a million entries made a 1 MB file take minutes; the
// layout now reads the table once into RvaLookup, which must keep every rule of the scan.
TEST(RvaLookupTest, AnswersAsRvaToFoaForTheUsualImage) {
  ExpectSameAnswers(test::TwoSectionPlan());
}

TEST(RvaLookupTest, AnswersAsRvaToFoaForOddSectionTables) {
  struct Case {
    const char* what;
    std::vector<SectionPlan> sections;
  };
  const Case cases[] = {
      {"no section", {}},
      {"sections in falling order: the first entry's address is the floor",
       {{".b", 0x2000, 0x200, 0xA00, 0x200}, {".a", 0x1000, 0x800, 0x400, 0x600}}},
      {"overlapping ranges: the first entry in table order wins",
       {{".a", 0x1000, 0x800, 0x400, 0x600},
        {".b", 0x1200, 0x800, 0xA00, 0x800},
        {".c", 0x1000, 0x100, 0x200, 0x1000}}},
      {"a later, wider range holds what the first leaves",
       {{".a", 0x1800, 0x100, 0x400, 0x100}, {".b", 0x1000, 0x100, 0x600, 0x2000}}},
      {"a range whose end wraps past 2^32 holds nothing",
       {{".a", 0x1000, 0x100, 0x400, 0x100}, {".w", 0xFFFFF000, 0x100, 0x500, 0x2000}}},
      {"a section of raw size 0 holds nothing",
       {{".a", 0x1000, 0x100, 0x400, 0}, {".b", 0x1000, 0x100, 0x400, 0x100}}},
      {"a section below the header area's end",
       {{".a", 0x100, 0x800, 0x400, 0x800}, {".b", 0x3000, 0x100, 0xC00, 0x100}}},
      {"the same range twice", {{".a", 0x1000, 0x100, 0x400, 0x100}, {".b", 0x1000, 0x100, 0x500, 0x100}}},
      {"raw data at file offset 0: placed at 0, not unplaced",
       {{".z", 0x1000, 0x100, 0, 0x100}, {".a", 0x2000, 0x100, 0x400, 0x100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImagePlan plan;
    plan.sections = c.sections;
    ExpectSameAnswers(plan);
  }
}

TEST(RvaLookupTest, AnswersAsRvaToFoaForAManySectionTable) {
  // 300 nested and shifted ranges in falling order, each starting 0x10 lower and ending 0x8 lower.
  ImagePlan plan;
  plan.sizeOfHeaders = 0x4000;
  for (std::uint32_t i = 0; i < 300; ++i)
    plan.sections.push_back({".s", 0x10000 - 0x10 * i, 0, 0x4000 + i, 0x100 + 0x8 * i});
  ExpectSameAnswers(plan);
}

TEST(RvaLookupTest, NoLayoutPlacesNothing) {
  const RvaLookup lookup{PeLayout()};
  EXPECT_EQ(lookup.Place(0x10), std::nullopt);
}

}  // namespace
}  // namespace morvane::pe
