#pragma once
// A run of bytes of the file: what a row of a list stands for, and what the byte view selects.

#include <cstdint>

namespace morvane::table {

// size bytes from offset in the file.
struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool operator==(const ByteRange&) const = default;
};

}  // namespace morvane::table
