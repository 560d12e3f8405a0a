// The durable replacement's calls on Linux and other POSIX systems.

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "pe/durable_file.h"

namespace morvane::pe {

namespace {

class PosixFileCalls final : public FileCalls {
 public:
  std::string UnpredictableName() override {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[12];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      std::random_device device;  // the kernel's generator through another door
      for (unsigned char& byte : random) byte = static_cast<unsigned char>(device());
    }
    std::string name;
    for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
    return name;
  }

  Result<FileHandle, CreateFailure> CreateNew(const std::filesystem::path& path) override {
    // O_EXCL with O_CREAT fails on any existing name, a link included; O_NOFOLLOW says so twice.
    // Owner-only until the permissions are set, so that no one reads a half-written file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? CreateFailure::NameTaken : CreateFailure::Failed;
    return FileHandle{fd};
  }

  bool Write(FileHandle file, const std::uint8_t* bytes, std::size_t size) override {
    while (size > 0) {
      // One call writes at most about 2 GiB on Linux; ask for no more than that.
      const ssize_t written = ::write(static_cast<int>(file), bytes, std::min<std::size_t>(size, 1u << 30));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool SetPermissions(FileHandle file, std::filesystem::perms permissions) override {
    const auto bits = static_cast<mode_t>(permissions & std::filesystem::perms::all);
    return ::fchmod(static_cast<int>(file), bits) == 0;
  }

  bool FlushFile(FileHandle file) override { return ::fsync(static_cast<int>(file)) == 0; }

  bool Close(FileHandle file) override { return ::close(static_cast<int>(file)) == 0; }

  bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool FlushFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;  // a file system without it
    ::close(fd);
    return flushed;
  }

  void Remove(const std::filesystem::path& path) override { ::unlink(path.c_str()); }
};

}  // namespace

FileCalls& SystemFileCalls() {
  static PosixFileCalls calls;
  return calls;
}

}  // namespace morvane::pe
