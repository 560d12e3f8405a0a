#pragma once
// The bytes of one file, shared by everything that reads them: the image, its layout and the
// viewers' inputs each hold the block, so none of them can outlive it. The bytes are never written
// once shared; an edit builds a new block.

#include <atomic>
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

  // A block over a mapping of a file: `cutShort` is raised when the file was cut shorter while
  // mapped, so that some pages read as zeros rather than as the file's bytes.
  SharedBlock(std::shared_ptr<const std::uint8_t> data, std::size_t size,
              std::shared_ptr<const std::atomic<bool>> cutShort)
      : data_(std::move(data)), size_(size), cutShort_(std::move(cutShort)) {}

  static SharedBlock FromBytes(std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const std::size_t size = owner->size();
    return SharedBlock(std::shared_ptr<const std::uint8_t>(owner, owner->data()), size);
  }

  ByteView view() const { return ByteView(data_.get(), size_); }
  std::size_t size() const { return size_; }
  bool held() const { return data_ != nullptr; }
  // The file under a mapped block was cut shorter: what was read from it is not the file.
  bool cutShort() const { return cutShort_ && cutShort_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<const std::uint8_t> data_;
  std::size_t size_ = 0;
  std::shared_ptr<const std::atomic<bool>> cutShort_;
};

}  // namespace morvane::pe
