#pragma once
// Resizes the application icon to the sizes of the hicolor theme.

#include <cstdint>
#include <vector>

namespace morvane::packaging {

// The square `from` x `from` image `argb` (0xAARRGGBB, rows from the top) resampled to `to` x `to`
// by area: each new pixel is the mean of the old pixels it covers, weighted by how much of it each
// covers, in premultiplied alpha so that transparent pixels lend no colour. At a whole multiple this
// repeats every pixel exactly (no blur on the icon's hard edges); elsewhere only the pixels that
// straddle a boundary are blended.
std::vector<std::uint32_t> ScaleByArea(const std::vector<std::uint32_t>& argb, int from, int to);

}  // namespace morvane::packaging
