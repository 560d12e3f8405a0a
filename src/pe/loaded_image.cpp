#include "pe/loaded_image.h"

#include <fstream>
#include <limits>
#include <new>
#include <system_error>

#include "pe/pe_format.h"

namespace morvane::pe {

std::uint32_t LoadedImage::ReadFileToBuffer(const std::filesystem::path& path, LoadFailure& failure) {
  failure = LoadFailure::None;
  std::error_code ec;
  // A folder cannot be opened as a file (on Windows the open itself fails).
  if (std::filesystem::is_directory(path, ec)) {
    failure = LoadFailure::OpenFailed;
    return 0;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    failure = LoadFailure::OpenFailed;
    return 0;
  }
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  // The size is held in 32 bits: an empty file, an unknown size or one beyond 4 GiB cannot be read whole.
  if (end <= 0 || static_cast<std::uint64_t>(end) > std::numeric_limits<std::uint32_t>::max()) {
    failure = LoadFailure::ReadFailed;
    return 0;
  }
  const auto size = static_cast<std::uint32_t>(end);
  std::vector<std::uint8_t> block;
  try {
    block.resize(size);
  } catch (const std::bad_alloc&) {
    failure = LoadFailure::AllocationFailed;
    return 0;
  }
  file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(size));
  if (file.gcount() != static_cast<std::streamsize>(size)) {
    failure = LoadFailure::ReadFailed;
    return 0;
  }
  AdoptBuffer(std::move(block));
  return size;
}

void LoadedImage::AdoptBuffer(std::vector<std::uint8_t> bytes) {
  buffer = std::move(bytes);
  holdsBuffer = true;
  fileSize = static_cast<std::uint32_t>(buffer.size());
  clearPositions();
}

void LoadedImage::Release() {
  buffer.clear();
  buffer.shrink_to_fit();
  holdsBuffer = false;
  clearPositions();
}

void LoadedImage::clearPositions() {
  dosHeader = ntHeaders = fileHeader = optionalHeader = dataDirectory = sectionTable = 0;
  exportDirectory = importDirectory = relocDirectory = tlsDirectory = resourceDirectory = 0;
  layout = PeLayout();
  parsed = false;
}

bool LoadedImage::ParseImage(LoadFailure& failure) {
  failure = LoadFailure::None;
  clearPositions();
  if (!holdsBuffer) return false;
  const ByteView block = view();
  failure = LoadFailure::NotValidPe;

  if (!block.canRead(0, sizeof(ImageDosHeader)) || *block.u16(0) != kDosSignature) return false;
  const std::uint32_t lfanew = *block.u32(MORVANE_FIELD_OFFSET(ImageDosHeader, e_lfanew));
  if (block.u32(lfanew).value_or(0) != kNtSignature) return false;

  const std::uint64_t fileHeaderAt = std::uint64_t{lfanew} + offsetof(ImageNtHeaders32, FileHeader);
  const std::uint64_t optionalAt = std::uint64_t{lfanew} + offsetof(ImageNtHeaders32, OptionalHeader);
  if (!block.canRead(lfanew, sizeof(ImageNtHeaders32))) return false;
  const std::uint16_t sizeOfOptional =
      *block.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, SizeOfOptionalHeader));
  const std::uint16_t sections = *block.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections));
  const std::uint64_t sectionTableAt = optionalAt + sizeOfOptional;
  if (!block.canRead(sectionTableAt, std::uint64_t{sections} * sizeof(ImageSectionHeader))) return false;

  // Every position now lies inside a block of at most 4 GiB, so it fits 32 bits.
  dosHeader = 0;
  ntHeaders = lfanew;
  fileHeader = static_cast<std::uint32_t>(fileHeaderAt);
  optionalHeader = static_cast<std::uint32_t>(optionalAt);
  dataDirectory = static_cast<std::uint32_t>(optionalAt + offsetof(ImageOptionalHeader32, DataDirectory));
  sectionTable = static_cast<std::uint32_t>(sectionTableAt);
  layout = PeLayout(block, fileHeader, optionalHeader, sectionTable);
  parsed = true;

  exportDirectory = layout.RvaToFoa(dataDirectoryField(0, false));
  importDirectory = layout.RvaToFoa(dataDirectoryField(1, false));
  relocDirectory = layout.RvaToFoa(dataDirectoryField(5, false));
  tlsDirectory = layout.RvaToFoa(dataDirectoryField(9, false));
  resourceDirectory = layout.RvaToFoa(dataDirectoryField(2, false));
  failure = LoadFailure::None;
  return true;
}

std::uint32_t LoadedImage::dataDirectoryField(std::uint32_t index, bool size) const {
  if (!parsed || index >= kNumberOfDirectoryEntries) return 0;
  const std::uint64_t at = std::uint64_t{dataDirectory} + std::uint64_t{index} * sizeof(ImageDataDirectory) +
                           (size ? offsetof(ImageDataDirectory, Size) : offsetof(ImageDataDirectory, VirtualAddress));
  return view().u32(at).value_or(0);
}

bool LoadedImage::Is64Bit() const {
  return parsed && view().u16(optionalHeader).value_or(0) == kOptionalHeader64Magic;
}

}  // namespace morvane::pe
