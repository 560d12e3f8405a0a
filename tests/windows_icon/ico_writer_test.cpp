#include "ico_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane::packaging {
namespace {

std::uint32_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

// A picture whose every pixel differs: its top-left pixel is transparent, the rest opaque.
IcoImage Picture(int size) {
  IcoImage image{size, {}};
  for (int i = 0; i < size * size; ++i) image.argb.push_back(0xFF000000u | static_cast<std::uint32_t>(i));
  image.argb[0] = 0x00123456;
  return image;
}

TEST(IcoWriterTest, DirectoryPointsAtOneBitmapASizeInOrder) {
  const std::vector<IcoImage> images{Picture(16), Picture(32), Picture(48)};
  const std::vector<std::uint8_t> ico = EncodeIco(images);
  EXPECT_EQ(Get16(ico, 0), 0u);
  EXPECT_EQ(Get16(ico, 2), 1u) << "an icon";
  ASSERT_EQ(Get16(ico, 4), 3u);
  std::uint32_t expectedOffset = 6 + 3 * 16;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const auto size = static_cast<std::uint32_t>(images[i].size);
    EXPECT_EQ(ico[entry], size);
    EXPECT_EQ(ico[entry + 1], size);
    EXPECT_EQ(Get16(ico, entry + 4), 1u) << "planes";
    EXPECT_EQ(Get16(ico, entry + 6), 32u) << "bits per pixel";
    // 40-byte header, 4 bytes a pixel, a mask row of 4 bytes a 32 pixels (rounded up).
    const std::uint32_t bytes = 40 + size * size * 4 + (size + 31) / 32 * 4 * size;
    EXPECT_EQ(Get32(ico, entry + 8), bytes) << size;
    EXPECT_EQ(Get32(ico, entry + 12), expectedOffset) << size;
    const std::size_t bitmap = expectedOffset;
    EXPECT_EQ(Get32(ico, bitmap), 40u);
    EXPECT_EQ(Get32(ico, bitmap + 4), size);
    EXPECT_EQ(Get32(ico, bitmap + 8), 2 * size) << "colour and mask halves";
    EXPECT_EQ(Get16(ico, bitmap + 14), 32u);
    expectedOffset += bytes;
  }
  EXPECT_EQ(ico.size(), expectedOffset);
}

TEST(IcoWriterTest, RowsRunFromTheBottomAndTheMaskMarksTransparentPixels) {
  const IcoImage image = Picture(16);
  const std::vector<std::uint8_t> ico = EncodeIco({image});
  const std::size_t pixels = 6 + 16 + 40;
  // The file's first row is the picture's last one; each pixel is B, G, R, A.
  EXPECT_EQ(Get32(ico, pixels), image.argb[15 * 16]);
  EXPECT_EQ(Get32(ico, pixels + 4 * 5), image.argb[15 * 16 + 5]);
  // The picture's first row, with the transparent pixel, is the file's last colour row.
  const std::size_t topRow = pixels + 15 * 16 * 4;
  EXPECT_EQ(ico[topRow], 0x56);
  EXPECT_EQ(ico[topRow + 3], 0x00) << "alpha";
  const std::size_t mask = pixels + 16 * 16 * 4;
  for (std::size_t row = 0; row < 15; ++row)
    EXPECT_EQ(Get32(ico, mask + 4 * row), 0u) << "opaque row " << row;
  EXPECT_EQ(ico[mask + 4 * 15], 0x80) << "the top-left pixel is transparent";
  EXPECT_EQ(ico[mask + 4 * 15 + 1], 0x00);
}

TEST(IcoWriterTest, A256PixelPictureIsSizedZeroInTheDirectory) {
  IcoImage image{256, std::vector<std::uint32_t>(256 * 256, 0xFF000000)};
  const std::vector<std::uint8_t> ico = EncodeIco({image});
  EXPECT_EQ(ico[6], 0);
  EXPECT_EQ(ico[7], 0);
  EXPECT_EQ(Get32(ico, 6 + 16 + 4), 256u);
}

}  // namespace
}  // namespace morvane::packaging
