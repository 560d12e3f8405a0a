/*
 * Packs paths into one movable global block, a DROPFILES header followed by the wide path list,
 * and returns its handle.
 */
#include "ui/win32/drop_handle.h"

#include <shlobj.h>

#include <cstring>
#include <string>

namespace morvane::ui::win32 {

HDROP MakeDropHandle(const std::vector<std::filesystem::path>& files, POINT point) {
  // The paths follow the header, each ended by a zero, and the list by another.
  std::wstring paths;
  for (const auto& file : files) {
    paths += file.wstring();
    paths += L'\0';
  }
  // Paths "a" and "b" give a, 0, b, 0, 0: five characters, ten bytes after the header.
  paths += L'\0';
  const std::size_t size = sizeof(DROPFILES) + paths.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!memory) return nullptr;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  if (!drop) {
    GlobalFree(memory);
    return nullptr;
  }
  // The list's offset from the block's start, which must match the copy's destination below.
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<std::uint8_t*>(drop) + sizeof(DROPFILES), paths.data(),
              paths.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

}  // namespace morvane::ui::win32
