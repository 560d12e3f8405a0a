#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "pe/bus_error_guard.h"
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
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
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

struct OpenFile {
  FileDescriptor file;
  std::size_t size;
};

// The file open for reading, with its size; or why it cannot be read whole.
Result<OpenFile, LoadFailure> OpenWhole(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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
  return OpenFile{std::move(file), static_cast<std::size_t>(status.st_size)};
}

Result<SharedBlock, LoadFailure> ReadWhole(const OpenFile& open) {
  const std::size_t size = open.size;
  std::shared_ptr<std::uint8_t> storage;
  try {
    storage = NewStorage(size);
  } catch (const std::bad_alloc&) {
    return LoadFailure::AllocationFailed;
  }
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::read(open.file.get(), storage.get() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return LoadFailure::ReadFailed;  // an error, or the file shrank while we read it
    done += static_cast<std::size_t>(got);
  }
  return SharedBlock(std::shared_ptr<const std::uint8_t>(std::move(storage)), size);
}

// A read-only mapping whose pages past the file's end read as zeros once the file is cut shorter.
class GuardedMapping {
 public:
  GuardedMapping(void* at, std::size_t size)
      : at_(at), size_(size), slot_(GuardMappedRange(at, size, &cutShort_)) {}
  ~GuardedMapping() {
    ReleaseGuardedRange(slot_);
    ::munmap(at_, size_);
  }
  GuardedMapping(const GuardedMapping&) = delete;
  GuardedMapping& operator=(const GuardedMapping&) = delete;

  bool guarded() const { return slot_ >= 0; }
  const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(at_); }
  const std::atomic<bool>* cutShort() const { return &cutShort_; }

 private:
  void* at_;
  std::size_t size_;
  std::atomic<bool> cutShort_{false};
  int slot_;
};

}  // namespace

Result<SharedBlock, LoadFailure> ReadFileBlock(const std::filesystem::path& path) {
  const Result<OpenFile, LoadFailure> open = OpenWhole(path);
  if (!open) return open.failure();
  return ReadWhole(*open);
}

Result<SharedBlock, LoadFailure> MapFileBlock(const std::filesystem::path& path) {
  const Result<OpenFile, LoadFailure> open = OpenWhole(path);
  if (!open) return open.failure();
  const std::size_t size = open->size;
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, open->file.get(), 0);
  if (at == MAP_FAILED) return ReadWhole(*open);
  std::shared_ptr<GuardedMapping> mapping;
  try {
    mapping = std::make_shared<GuardedMapping>(at, size);
  } catch (const std::bad_alloc&) {
    ::munmap(at, size);
    return LoadFailure::AllocationFailed;
  }
  if (!mapping->guarded()) return ReadWhole(*open);  // the mapping goes with `mapping`
  return SharedBlock(std::shared_ptr<const std::uint8_t>(mapping, mapping->bytes()), size,
                     std::shared_ptr<const std::atomic<bool>>(mapping, mapping->cutShort()));
}

}  // namespace morvane::pe
