#pragma once
// A PNG encoder small enough to read in one sitting: 8-bit RGBA, no filtering, and the image data
// in stored (uncompressed) deflate blocks. Icons are a few hundred kilobytes at most, so the
// missing compression costs little and spares a dependency on zlib.

#include <cstdint>
#include <vector>

namespace morvane::packaging {

// The PNG file of a width x height image; `argb` holds 0xAARRGGBB pixels row by row from the top.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint32_t>& argb);

}  // namespace morvane::packaging
