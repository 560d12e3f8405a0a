#pragma once
// Replacing a file so that, whatever happens and whenever the machine stops, its path holds either
// the old file whole or the new one whole, and no link planted beside it is ever followed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pe/result.h"

namespace morvane::pe {

// An open file: a descriptor on POSIX systems, a HANDLE on Windows.
using FileHandle = std::intptr_t;

// The operating-system calls a durable replacement is made of. The real ones are
// SystemFileCalls(); tests put a recorder (or a fault) in between.
class FileCalls {
 public:
  // Why no new file was created.
  enum class CreateFailure { None, NameTaken, Failed };

  virtual ~FileCalls() = default;
  // Letters and digits that nobody can guess in advance.
  virtual std::string UnpredictableName() = 0;
  // Creates path as a new, empty file open for writing, only if nothing (not even a dangling
  // link) has that name; the handle is not inherited by child processes.
  virtual Result<FileHandle, CreateFailure> CreateNew(const std::filesystem::path& path) = 0;
  virtual bool Write(FileHandle file, const std::uint8_t* bytes, std::size_t size) = 0;
  // Read, write and execute bits (Windows keeps no such bits: there it does nothing).
  virtual bool SetPermissions(FileHandle file, std::filesystem::perms permissions) = 0;
  // The file's data and size are on the disk when this returns.
  virtual bool FlushFile(FileHandle file) = 0;
  virtual bool Close(FileHandle file) = 0;
  // Renames from over to in one step; a link at `to` is replaced itself, never written through.
  virtual bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // The folder's entries (the rename) are on the disk when this returns.
  virtual bool FlushFolder(const std::filesystem::path& folder) = 0;
  virtual void Remove(const std::filesystem::path& path) = 0;
};

FileCalls& SystemFileCalls();

// Where a temporary file for output lives while it is written: in output's folder, named
// ".NAME.morvane-" and then `unpredictable`, so that a leftover is recognisably ours, hidden, and
// never ends like an output.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& output, const std::string& unpredictable);
inline constexpr std::string_view kTemporaryMark = ".morvane-";

// Why a durable replacement failed; None when path holds the new file and its rename is on the disk.
enum class DurableWriteFailure {
  None,
  CannotCreate,  // no temporary file could be created beside path
  CannotWrite,   // writing, flushing or renaming the temporary file failed, or flushing the folder
};
// A short English line for each failure; empty for None.
std::string_view DurableWriteFailureText(DurableWriteFailure failure);

// Writes size bytes to a new temporary file beside path, gives it `permissions` (when known;
// otherwise it stays readable and writable by its owner only), flushes it, renames it over path
// and flushes the folder. On a failure before the rename the temporary file is removed and path is
// untouched; when only the folder's flush fails, path holds the new file whole, but the rename may
// not survive a crash, and the result is CannotWrite.
DurableWriteFailure ReplaceFileDurably(FileCalls& calls, const std::filesystem::path& path,
                                       const std::uint8_t* bytes, std::size_t size,
                                       std::optional<std::filesystem::perms> permissions);

}  // namespace morvane::pe
