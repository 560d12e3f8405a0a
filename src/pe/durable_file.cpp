/*
 * Builds the replacement under a temporary name and swaps it in by rename, with each system call
 * going through FileCalls so that the order of steps stays the same on every platform.
 */
#include "pe/durable_file.h"

namespace morvane::pe {

namespace {

// Enough tries that only a folder filled on purpose makes the creation fail.
constexpr int kCreateTries = 100;

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& output,
                                       const std::string& unpredictable) {
  // += joins text without a separator: output "out/a.exe" with "x7" gives "out/.a.exe.morvane-x7".
  // Staying in output's folder keeps the rename within one folder.
  std::filesystem::path name(".");
  name += output.filename();
  name += std::string(kTemporaryMark);
  name += unpredictable;
  return output.parent_path() / name;
}

std::string_view DurableWriteFailureText(DurableWriteFailure failure) {
  switch (failure) {
    case DurableWriteFailure::CannotCreate:
      return "the temporary file could not be created";
    case DurableWriteFailure::CannotWrite:
      return "the file could not be written, flushed or renamed";
    case DurableWriteFailure::None:
      break;
  }
  return {};
}

DurableWriteFailure ReplaceFileDurably(FileCalls& calls, const std::filesystem::path& path,
                                       const std::uint8_t* bytes, std::size_t size,
                                       std::optional<std::filesystem::perms> permissions) {
  std::filesystem::path temporary;
  // Starts as NameTaken so that the loop runs at least once; a Failed result ends it at once,
  // since another name would not help.
  Result<FileHandle, FileCalls::CreateFailure> created = FileCalls::CreateFailure::NameTaken;
  for (int i = 0; i < kCreateTries && created.failure() == FileCalls::CreateFailure::NameTaken; ++i) {
    temporary = TemporaryPathFor(path, calls.UnpredictableName());
    created = calls.CreateNew(temporary);
  }
  if (!created) return DurableWriteFailure::CannotCreate;
  const FileHandle file = *created;

  // The permissions are set before the flush, so that the flush keeps them too.
  const bool written = calls.Write(file, bytes, size) &&
                       (!permissions || calls.SetPermissions(file, *permissions)) && calls.FlushFile(file);
  // Closes even after a failed write, so the handle is not leaked, and before the rename, because
  // the Windows handle is opened without sharing.
  const bool closed = calls.Close(file);
  // The || stops at the first failure, so Replace is not reached unless the file was written and
  // closed.
  if (!written || !closed || !calls.Replace(temporary, path)) {
    calls.Remove(temporary);
    return DurableWriteFailure::CannotWrite;
  }
  // A bare name such as "a.exe" has an empty parent, which cannot be opened as a folder.
  const std::filesystem::path folder =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  return calls.FlushFolder(folder) ? DurableWriteFailure::None : DurableWriteFailure::CannotWrite;
}

}  // namespace morvane::pe
