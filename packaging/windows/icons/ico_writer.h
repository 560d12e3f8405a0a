#pragma once
// The Windows .ico file format: one picture at several sizes, each stored as a 32-bit bitmap with
// its 1-bit transparency mask, which every version of Explorer reads.

#include <cstdint>
#include <vector>

namespace morvane::packaging {

struct IcoImage {
  int size = 0;                     // width and height in pixels, 1 to 256
  std::vector<std::uint32_t> argb;  // size * size pixels, 0xAARRGGBB, row by row from the top
};

// The bytes of the .ico file holding these images in this order.
std::vector<std::uint8_t> EncodeIco(const std::vector<IcoImage>& images);

}  // namespace morvane::packaging
