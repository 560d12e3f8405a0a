#pragma once
// What each directory viewer reads of the open image: where its structure lies in the file, with
// the layout and the block. Most are a data directory placed through the section table; the
// certificate table, the Rich header and the overlay are found by rules of their own.

#include "pe/loaded_image.h"

namespace morvane::directories {

// The data directories, each placed through the section table with its entry's Size (see
// LoadedImage::directoryInput): no directory when its VirtualAddress is 0 or cannot be placed.
pe::DirectoryInput ExportInput(const pe::LoadedImage& image);
pe::DirectoryInput ImportInput(const pe::LoadedImage& image);
pe::DirectoryInput ResourceInput(const pe::LoadedImage& image);
// The command line reads it in PE32+ images only.
pe::DirectoryInput ExceptionInput(const pe::LoadedImage& image);
pe::DirectoryInput RelocationInput(const pe::LoadedImage& image);
pe::DirectoryInput DebugInput(const pe::LoadedImage& image);
pe::DirectoryInput TlsInput(const pe::LoadedImage& image);
pe::DirectoryInput LoadConfigInput(const pe::LoadedImage& image);
pe::DirectoryInput BoundImportInput(const pe::LoadedImage& image);
pe::DirectoryInput IatInput(const pe::LoadedImage& image);
pe::DirectoryInput DelayImportInput(const pe::LoadedImage& image);
// The COR20 header of a .NET image.
pe::DirectoryInput ClrInput(const pe::LoadedImage& image);

// The certificate table with its Size. The Security entry's VirtualAddress is a file offset (the
// table is never mapped), kept when it and the Size are not 0 and it lies inside the file.
pe::DirectoryInput CertificateInput(const pe::LoadedImage& image);
// The Rich header between the DOS stub and the NT headers: `directory` is the file offset of its
// "Rich" marker (none when there is none), `directorySize` e_lfanew, where the search stopped.
pe::DirectoryInput RichInput(const pe::LoadedImage& image);
// The data past the end of the last section's raw data: `directory` is where it starts (none when
// the file ends there or earlier), `directorySize` how many bytes it holds.
pe::DirectoryInput OverlayInput(const pe::LoadedImage& image);

}  // namespace morvane::directories
