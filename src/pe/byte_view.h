#pragma once
// A non-owning view over the file block with checked little-endian reads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace morvane::pe {

class ByteView {
 public:
  ByteView() = default;
  ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::vector<std::uint8_t> bytes() const { return {data_, data_ + size_}; }

  // True when [offset, offset + length) lies inside the block. Computed in 64 bits so nothing wraps.
  bool canRead(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  std::optional<std::uint8_t> u8(std::uint64_t offset) const {
    if (!canRead(offset, 1)) return std::nullopt;
    return data_[offset];
  }
  std::optional<std::uint16_t> u16(std::uint64_t offset) const {
    if (!canRead(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  std::optional<std::uint32_t> u32(std::uint64_t offset) const {
    if (!canRead(offset, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(data_[offset]) | (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
  }

  std::optional<std::uint64_t> u64(std::uint64_t offset) const {
    const auto low = u32(offset), high = canRead(offset, 8) ? u32(offset + 4) : std::nullopt;
    if (!low || !high) return std::nullopt;
    return *low | (std::uint64_t{*high} << 32);
  }

  // Unsigned little-endian value of 1, 2 or 4 bytes.
  std::optional<std::uint32_t> uint(std::uint64_t offset, unsigned width) const {
    switch (width) {
      case 1:
        return u8(offset);
      case 2:
        return u16(offset);
      case 4:
        return u32(offset);
      default:
        return std::nullopt;
    }
  }

  // The bytes from offset up to the first zero byte, the end of the block or maxLength bytes,
  // whichever comes first. An offset outside the block gives an empty text.
  std::string cstring(std::uint64_t offset, std::size_t maxLength = SIZE_MAX) const {
    if (offset >= size_) return {};
    std::size_t available = size_ - static_cast<std::size_t>(offset);
    std::size_t limit = available < maxLength ? available : maxLength;
    const auto* start = data_ + offset;
    const void* zero = std::memchr(start, 0, limit);
    std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - start) : limit;
    return std::string(reinterpret_cast<const char*>(start), length);
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace morvane::pe
