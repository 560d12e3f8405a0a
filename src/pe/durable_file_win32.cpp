// The durable replacement's calls on Windows.

#define _CRT_RAND_S  // rand_s: the system's cryptographic generator, through the C run-time
#include <stdlib.h>
#include <windows.h>

#include <algorithm>

#include "pe/durable_file.h"

namespace morvane::pe {

namespace {

HANDLE AsHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

class Win32FileCalls final : public FileCalls {
 public:
  std::string UnpredictableName() override {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";  // names ignore case here
    std::string name;
    for (int i = 0; i < 14; ++i) {
      unsigned int random = 0;
      // rand_s does not fail on a working system; should it, CREATE_NEW still keeps the name safe.
      if (rand_s(&random) != 0)
        random = static_cast<unsigned int>(GetTickCount()) ^ static_cast<unsigned int>(i * 7919);
      name += kLetters[random % (sizeof kLetters - 1)];
    }
    return name;
  }

  Result<FileHandle, CreateFailure> CreateNew(const std::filesystem::path& path) override {
    // CREATE_NEW fails on any existing name, a link included; the handle is not inherited and
    // nobody else may open the file while it is written.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateFailure::NameTaken
                                                                         : CreateFailure::Failed;
    }
    return reinterpret_cast<FileHandle>(handle);
  }

  bool Write(FileHandle file, const std::uint8_t* bytes, std::size_t size) override {
    while (size > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(AsHandle(file), bytes, chunk, &written, nullptr) || written == 0) return false;
      bytes += written;
      size -= written;
    }
    return true;
  }

  // Windows keeps no read, write and execute bits: an executable stays executable by its name.
  bool SetPermissions(FileHandle, std::filesystem::perms) override { return true; }

  bool FlushFile(FileHandle file) override { return FlushFileBuffers(AsHandle(file)) != 0; }

  bool Close(FileHandle file) override { return CloseHandle(AsHandle(file)) != 0; }

  // Write-through: the call returns only once the rename is on the disk.
  bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  // The write-through rename has flushed the folder already.
  bool FlushFolder(const std::filesystem::path&) override { return true; }

  void Remove(const std::filesystem::path& path) override { DeleteFileW(path.c_str()); }
};

}  // namespace

FileCalls& SystemFileCalls() {
  static Win32FileCalls calls;
  return calls;
}

}  // namespace morvane::pe
