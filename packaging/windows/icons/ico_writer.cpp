#include "ico_writer.h"

#include <cstddef>

namespace morvane::packaging {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Bytes of one row of the mask: one bit a pixel, rows padded to 4 bytes.
std::size_t MaskRowBytes(int size) {
  return (static_cast<std::size_t>(size) + 31) / 32 * 4;
}

// BITMAPINFOHEADER, then the colour rows and the mask rows, both from the bottom up. The height
// counts both halves, as the format asks.
std::vector<std::uint8_t> Bitmap(const IcoImage& image) {
  const auto size = static_cast<std::size_t>(image.size);
  const std::size_t maskRow = MaskRowBytes(image.size);
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskRow * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and palette: unused
  for (std::size_t row = size; row-- > 0;)
    for (std::size_t x = 0; x < size; ++x) Put32(out, image.argb[row * size + x]);  // B, G, R, A in the file
  for (std::size_t row = size; row-- > 0;) {
    std::vector<std::uint8_t> mask(maskRow, 0);
    for (std::size_t x = 0; x < size; ++x)
      if ((image.argb[row * size + x] >> 24) == 0) mask[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), mask.begin(), mask.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<IcoImage>& images) {
  std::vector<std::vector<std::uint8_t>> bitmaps;
  bitmaps.reserve(images.size());
  for (const IcoImage& image : images) bitmaps.push_back(Bitmap(image));

  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<std::uint32_t>(images.size()));
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto side = static_cast<std::uint8_t>(images[i].size == 256 ? 0 : images[i].size);  // 0 means 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    Put16(out, 1);     // planes
    Put16(out, 32);    // bits per pixel
    Put32(out, static_cast<std::uint32_t>(bitmaps[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(bitmaps[i].size());
  }
  for (const auto& bitmap : bitmaps) out.insert(out.end(), bitmap.begin(), bitmap.end());
  return out;
}

}  // namespace morvane::packaging
