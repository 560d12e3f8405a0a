// Resizing the application icon for the hicolor theme: exact at whole multiples, weighted by area
// elsewhere, and never letting transparent pixels darken the edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "icon_scale.h"
#include "res/resources.h"

namespace morvane::packaging {
namespace {

using Pixels = std::vector<std::uint32_t>;

std::uint32_t At(const Pixels& image, int size, int x, int y) {
  return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
}

TEST(IconScaleTest, AWholeMultipleRepeatsEveryPixelOfTheIcon) {
  const Pixels& icon = res::ApplicationIconPixels();
  const int from = res::kIconSize;
  for (const int to : {32, 64, 128, 256}) {
    const Pixels scaled = ScaleByArea(icon, from, to);
    ASSERT_EQ(scaled.size(), static_cast<std::size_t>(to * to));
    for (int y = 0; y < to; ++y)
      for (int x = 0; x < to; ++x)
        ASSERT_EQ(At(scaled, to, x, y), At(icon, from, x * from / to, y * from / to))
            << to << ": " << x << "," << y;
  }
}

TEST(IconScaleTest, AFractionalScaleBlendsOnlyThePixelsThatStraddleABoundary) {
  // Two columns, black and white, to three: the middle column is half of each.
  const Pixels twoByTwo{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
  const Pixels scaled = ScaleByArea(twoByTwo, 2, 3);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(At(scaled, 3, 0, y), 0xFF000000u) << y;
    EXPECT_EQ(At(scaled, 3, 1, y), 0xFF808080u) << y;  // 127.5 rounds up
    EXPECT_EQ(At(scaled, 3, 2, y), 0xFFFFFFFFu) << y;
  }
}

TEST(IconScaleTest, TransparentPixelsLendNoColourWhenShrinking) {
  // Opaque red beside fully transparent black, two to one: half as opaque, still pure red.
  const Pixels image{0xFFFF0000, 0x00000000, 0xFFFF0000, 0x00000000};
  EXPECT_EQ(ScaleByArea(image, 2, 1), Pixels{0x80FF0000});
  // Nothing opaque at all stays fully transparent.
  EXPECT_EQ(ScaleByArea(Pixels(4, 0x00123456), 2, 1), Pixels{0x00000000});
}

TEST(IconScaleTest, EverySizeKeepsTheIconsCoverage) {
  // Averaging by area neither grows nor shrinks what is opaque: the mean alpha over the whole icon
  // stays within the rounding of one pixel value.
  const Pixels& icon = res::ApplicationIconPixels();
  const auto meanAlpha = [](const Pixels& image) {
    double sum = 0;
    for (const std::uint32_t pixel : image) sum += pixel >> 24;
    return sum / static_cast<double>(image.size());
  };
  for (const int to : {16, 24, 48, 64, 128, 256})
    EXPECT_NEAR(meanAlpha(ScaleByArea(icon, res::kIconSize, to)), meanAlpha(icon), 0.5) << to;
}

}  // namespace
}  // namespace morvane::packaging
