#pragma once
// The bytes of one file, shared by everything that reads them: the image, its layout and the
// viewers' inputs each hold the block, so none of them can outlive it. The bytes are never written
// once shared; an edit builds a new block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pe/byte_view.h"

namespace morvane::pe {

class SharedBlock {
 public:
  SharedBlock() = default;
  // Any owner of the bytes will do (a vector, a mapping): `data` keeps it alive.
  SharedBlock(std::shared_ptr<const std::uint8_t> data, std::size_t size)
      : data_(std::move(data)), size_(size) {}

  static SharedBlock FromBytes(std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const std::size_t size = owner->size();
    return SharedBlock(std::shared_ptr<const std::uint8_t>(owner, owner->data()), size);
  }

  ByteView view() const { return ByteView(data_.get(), size_); }
  std::size_t size() const { return size_; }
  bool held() const { return data_ != nullptr; }

 private:
  std::shared_ptr<const std::uint8_t> data_;
  std::size_t size_ = 0;
};

}  // namespace morvane::pe
