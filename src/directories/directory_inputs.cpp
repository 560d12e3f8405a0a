/*
 * Builds, from a loaded image, the input a directory viewer starts from: where its data begins in
 * the file, the layout, the file's bytes and a size. The functions for ordinary data directories
 * differ only in the index they hand to directoryInput. The certificate table, the Rich marker and
 * the overlay have their start worked out here instead. An input whose `directory` is empty means
 * there is nothing to show.
 */
#include "directories/directory_inputs.h"

#include <cstdint>

#include "pe/pe_format.h"

namespace morvane::directories {

using pe::DataDirectoryIndex;

pe::DirectoryInput ExportInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Export);
}

pe::DirectoryInput ImportInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Import);
}

pe::DirectoryInput ResourceInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Resource);
}

pe::DirectoryInput ExceptionInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Exception);
}

pe::DirectoryInput RelocationInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::BaseRelocation);
}

pe::DirectoryInput DebugInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Debug);
}

pe::DirectoryInput TlsInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Tls);
}

pe::DirectoryInput LoadConfigInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::LoadConfig);
}

pe::DirectoryInput BoundImportInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::BoundImport);
}

pe::DirectoryInput IatInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Iat);
}

pe::DirectoryInput DelayImportInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::DelayImport);
}

pe::DirectoryInput ClrInput(const pe::LoadedImage& image) {
  return image.directoryInput(DataDirectoryIndex::Clr);
}

// The Security entry holds a file offset where other entries hold an RVA, so it is compared with
// the file size directly and not placed through the sections. Only the start is checked: the size
// may still reach past the end of the file. When the start is rejected, directorySize keeps the
// value of the field.
pe::DirectoryInput CertificateInput(const pe::LoadedImage& image) {
  pe::DirectoryInput input{std::nullopt, image.layout(), image.view(),
                           image.dataDirectoryField(DataDirectoryIndex::Security, true)};
  const std::uint32_t offset = image.dataDirectoryField(DataDirectoryIndex::Security, false);
  if (offset != 0 && input.directorySize != 0 && offset < image.fileSize()) input.directory = offset;
  return input;
}

pe::DirectoryInput RichInput(const pe::LoadedImage& image) {
  if (!image.parsed()) return {};
  // The marker is a DWORD of the stub, after the 64 bytes of the DOS header; its XOR key follows it
  // inside the stub. The linker writes it on a DWORD boundary.
  constexpr std::uint32_t kRich = 0x68636952;  // "Rich"
  const pe::ByteView file = image.view();
  const std::uint32_t end = image.ntHeaders();
  // Here directorySize carries the offset of the NT headers, the end of the area searched, and not
  // the length of a block.
  pe::DirectoryInput input{std::nullopt, image.layout(), file, end};
  // The 8 bytes are the marker and its key. The sum is made in 64 bits so that an `end` near 4 GiB
  // cannot wrap it. With `end` at 0x80 the last offset tried is 0x78.
  for (std::uint32_t at = sizeof(pe::ImageDosHeader); std::uint64_t{at} + 8 <= end; at += 4)
    if (file.u32(at) == kRich) {
      input.directory = at;
      break;
    }
  return input;
}

pe::DirectoryInput OverlayInput(const pe::LoadedImage& image) {
  const std::uint64_t start = image.rawDataEnd();
  // A start equal to the file size means that no bytes follow the sections' data.
  if (start == 0 || start >= image.fileSize()) return {std::nullopt, image.layout(), image.view(), 0};
  // With raw data ending at 0x600 in a file of 0x800 bytes, the overlay starts at 0x600 and has a
  // size of 0x200.
  return {static_cast<std::uint32_t>(start), image.layout(), image.view(),
          static_cast<std::uint32_t>(image.fileSize() - start)};
}

}  // namespace morvane::directories
