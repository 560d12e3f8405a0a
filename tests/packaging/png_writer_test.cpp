// The PNG files of the icon, read back by Qt's decoder: every pixel and its alpha as written,
// including images whose data needs more than one stored deflate block.

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <cstdint>
#include <vector>

#include "icon_scale.h"
#include "png_writer.h"
#include "res/resources.h"

namespace morvane::packaging {
namespace {

using Pixels = std::vector<std::uint32_t>;

QImage Decode(const std::vector<std::uint8_t>& png) {
  return QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
}

void ExpectSamePixels(const QImage& decoded, int width, int height, const Pixels& argb) {
  ASSERT_FALSE(decoded.isNull());
  ASSERT_EQ(decoded.width(), width);
  ASSERT_EQ(decoded.height(), height);
  EXPECT_TRUE(decoded.hasAlphaChannel());
  const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(image.pixel(x, y), argb[static_cast<std::size_t>(y * width + x)]) << x << "," << y;
}

TEST(PngWriterTest, SmallImagesDecodeToTheSamePixelsAndAlpha) {
  struct Case {
    int width, height;
    Pixels argb;
  };
  const Case cases[] = {
      {1, 1, {0xFF2F6FD6}},
      {1, 1, {0x00000000}},
      // Not square, and alpha values between 0 and 255 with colours that must not be premultiplied.
      {3, 2, {0xFFFF0000, 0x80FF0000, 0x01FFFFFF, 0xFF000000, 0x7F123456, 0xC0ABCDEF}},
  };
  for (const Case& c : cases)
    ExpectSamePixels(Decode(EncodePng(c.width, c.height, c.argb)), c.width, c.height, c.argb);
}

TEST(PngWriterTest, TheIconAtEveryHicolorSizeDecodes) {
  // 256 x 256 RGBA rows are 262,400 bytes: five stored blocks, the last one short.
  for (const int size : {16, 32, 48, 256}) {
    const Pixels pixels = ScaleByArea(res::ApplicationIconPixels(), res::kIconSize, size);
    ExpectSamePixels(Decode(EncodePng(size, size, pixels)), size, size, pixels);
  }
}

TEST(PngWriterTest, ABlockOfExactlyTheStoredLimitDecodes) {
  // 65,535 bytes of rows fill one stored block exactly: 1 + 4 * 16383 bytes per row, one row.
  const int width = 16383;
  Pixels row(width);
  for (int x = 0; x < width; ++x)
    row[static_cast<std::size_t>(x)] = 0xFF000000u | static_cast<std::uint32_t>(x);
  ExpectSamePixels(Decode(EncodePng(width, 1, row)), width, 1, row);
}

}  // namespace
}  // namespace morvane::packaging
