#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "pe/file_block.h"

namespace morvane::pe {

Result<SharedBlock, LoadFailure> ReadFileBlock(const std::filesystem::path& path) {
  std::error_code ec;
  // A folder cannot be opened as a file (the open itself fails; this says so for every system).
  if (std::filesystem::is_directory(path, ec)) return LoadFailure::OpenFailed;
  std::ifstream file(path, std::ios::binary);
  if (!file) return LoadFailure::OpenFailed;
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  // The size is held in 32 bits: an empty file, an unknown size or one beyond 4 GiB cannot be read whole.
  if (end <= 0 || static_cast<std::uint64_t>(end) > std::numeric_limits<std::uint32_t>::max())
    return LoadFailure::ReadFailed;
  const auto size = static_cast<std::size_t>(end);
  std::shared_ptr<std::uint8_t[]> storage;
  try {
    storage = std::make_unique_for_overwrite<std::uint8_t[]>(size);  // filled by the read alone
  } catch (const std::bad_alloc&) {
    return LoadFailure::AllocationFailed;
  }
  file.read(reinterpret_cast<char*>(storage.get()), static_cast<std::streamsize>(size));
  if (file.gcount() != static_cast<std::streamsize>(size)) return LoadFailure::ReadFailed;
  return SharedBlock(std::shared_ptr<const std::uint8_t>(storage, storage.get()), size);
}

// Windows keeps a mapped file from being cut shorter, but a file on a share can still fail a page
// in; reading it whole keeps one behaviour for every file.
Result<SharedBlock, LoadFailure> MapFileBlock(const std::filesystem::path& path) {
  return ReadFileBlock(path);
}

}  // namespace morvane::pe
