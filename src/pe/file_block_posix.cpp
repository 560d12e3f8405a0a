#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "pe/file_block.h"

namespace morvane::pe {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Below this, the C++ allocator's memory is as quick as a mapping of our own.
constexpr std::size_t kLargeBlock = 2 * 1024 * 1024;

// Uninitialised memory for `size` bytes. A large block is an anonymous mapping that may use huge
// pages: a 24 MB file then costs a dozen page faults instead of six thousand, which otherwise take
// most of the load's time.
std::shared_ptr<std::uint8_t> NewStorage(std::size_t size) {
  if (size < kLargeBlock) {
    std::shared_ptr<std::uint8_t[]> owner = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    return {owner, owner.get()};
  }
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(at, size, MADV_HUGEPAGE);  // a hint; without it the block works all the same
#endif
  return {static_cast<std::uint8_t*>(at), [size](std::uint8_t* p) { ::munmap(p, size); }};
}

}  // namespace

LoadFailure ReadFileBlock(const std::filesystem::path& path, SharedBlock& block) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return LoadFailure::OpenFailed;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return LoadFailure::ReadFailed;
  // A folder opens for reading here, but not on Windows: it is a file that cannot be opened.
  if (S_ISDIR(status.st_mode)) return LoadFailure::OpenFailed;
  // The size is held in 32 bits: an empty file, a size the system does not know (a pipe) or one
  // beyond 4 GiB cannot be read whole.
  if (!S_ISREG(status.st_mode) || status.st_size <= 0 ||
      static_cast<std::uint64_t>(status.st_size) > std::numeric_limits<std::uint32_t>::max())
    return LoadFailure::ReadFailed;
  const auto size = static_cast<std::size_t>(status.st_size);

  std::shared_ptr<std::uint8_t> storage;
  try {
    storage = NewStorage(size);
  } catch (const std::bad_alloc&) {
    return LoadFailure::AllocationFailed;
  }
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::read(file.get(), storage.get() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return LoadFailure::ReadFailed;  // an error, or the file shrank while we read it
    done += static_cast<std::size_t>(got);
  }
  block = SharedBlock(std::shared_ptr<const std::uint8_t>(std::move(storage)), size);
  return LoadFailure::None;
}

}  // namespace morvane::pe
