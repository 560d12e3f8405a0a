#include "icon_scale.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morvane::packaging {

namespace {

// How much of old pixel `i` lies under new pixel `j` along one axis, on a grid where old pixel i
// spans [i*to, (i+1)*to) and new pixel j spans [j*from, (j+1)*from).
long long Overlap(int i, int j, int from, int to) {
  const long long lo = std::max(static_cast<long long>(i) * to, static_cast<long long>(j) * from);
  const long long hi = std::min(static_cast<long long>(i + 1) * to, static_cast<long long>(j + 1) * from);
  return hi > lo ? hi - lo : 0;
}

}  // namespace

std::vector<std::uint32_t> ScaleByArea(const std::vector<std::uint32_t>& argb, int from, int to) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(to) * static_cast<std::size_t>(to));
  // A new pixel covers from*from units of the common grid in each direction.
  const long long area = static_cast<long long>(from) * from;
  for (int y = 0; y < to; ++y) {
    for (int x = 0; x < to; ++x) {
      std::array<long long, 4> sum{};  // premultiplied R, G, B, then A, each times its weight
      // Only the old pixels near the new one can overlap it.
      const int y0 = y * from / to, y1 = std::min(from - 1, ((y + 1) * from - 1) / to);
      const int x0 = x * from / to, x1 = std::min(from - 1, ((x + 1) * from - 1) / to);
      for (int sy = y0; sy <= y1; ++sy) {
        for (int sx = x0; sx <= x1; ++sx) {
          const long long weight = Overlap(sy, y, from, to) * Overlap(sx, x, from, to);
          const std::uint32_t p = argb[static_cast<std::size_t>(sy) * static_cast<std::size_t>(from) +
                                       static_cast<std::size_t>(sx)];
          const long long alpha = p >> 24;
          sum[0] += weight * alpha * ((p >> 16) & 0xFF);
          sum[1] += weight * alpha * ((p >> 8) & 0xFF);
          sum[2] += weight * alpha * (p & 0xFF);
          sum[3] += weight * alpha;
        }
      }
      std::uint32_t pixel = 0;
      if (sum[3] != 0) {
        const long long alpha = (sum[3] + area / 2) / area;
        // Un-premultiply: colour = sum(alpha * colour) / sum(alpha), rounded.
        const auto channel = [&](long long s) {
          return static_cast<std::uint32_t>((s + sum[3] / 2) / sum[3]);
        };
        pixel = static_cast<std::uint32_t>(alpha) << 24 | channel(sum[0]) << 16 | channel(sum[1]) << 8 |
                channel(sum[2]);
      }
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(to) + static_cast<std::size_t>(x)] = pixel;
    }
  }
  return out;
}

}  // namespace morvane::packaging
