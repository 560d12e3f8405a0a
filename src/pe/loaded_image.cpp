/*
 * Turns a file or a byte vector into a block plus the 32-bit offsets of its headers and
 * directories. Load drops the old state, fills the block and has ParseImage derive the offsets and
 * the layout from it; after a direct AdoptBuffer or ReadFileToBuffer the caller must run
 * ParseImage itself. Offsets belong to the block held now, so taking a new block clears them, and
 * parsed_ stays false until the headers have been checked.
 */
#include "pe/loaded_image.h"

#include <algorithm>
#include <utility>

#include "pe/file_block.h"
#include "pe/header_fault.h"
#include "pe/output_path.h"
#include "pe/pe_format.h"

namespace morvane::pe {

LoadedImage::LoadedImage(LoadedImage&& other) noexcept {
  *this = std::move(other);
}

// Every member, as the copy takes them; the paths and the block are moved, the rest copied.
LoadedImage& LoadedImage::operator=(LoadedImage&& other) noexcept {
  // Without this test a self-move would end in Release and drop its own block.
  if (this != &other) {
    filePath_ = std::move(other.filePath_);
    outputPath_ = std::move(other.outputPath_);
    block_ = std::move(other.block_);
    dosHeader_ = other.dosHeader_;
    ntHeaders_ = other.ntHeaders_;
    fileHeader_ = other.fileHeader_;
    optionalHeader_ = other.optionalHeader_;
    dataDirectory_ = other.dataDirectory_;
    sectionTable_ = other.sectionTable_;
    exportDirectory_ = other.exportDirectory_;
    importDirectory_ = other.importDirectory_;
    relocDirectory_ = other.relocDirectory_;
    tlsDirectory_ = other.tlsDirectory_;
    resourceDirectory_ = other.resourceDirectory_;
    layout_ = std::move(other.layout_);
    parsed_ = other.parsed_;
    other.Release();
  }
  return *this;
}

LoadFailure LoadedImage::Load(const std::filesystem::path& path, FileAccess access, ImageWidths widths) {
  // Released first, so a failed read leaves the new paths with no block rather than the old file's
  // bytes.
  Release();
  filePath_ = path;
  outputPath_ = MakeOutputPath(path);
  if (const LoadFailure failure = ReadFileToBuffer(path, access); failure != LoadFailure::None)
    return failure;
  if (const LoadFailure failure = ParseImage(); failure != LoadFailure::None) return failure;
  // The width is tested after parsing, so a refused 64-bit image still leaves its block and
  // positions set and parsed() true.
  return Is64Bit() && widths == ImageWidths::Pe32 ? LoadFailure::Image64Bit : LoadFailure::None;
}

LoadFailure LoadedImage::ReadFileToBuffer(const std::filesystem::path& path, FileAccess access) {
  Result<SharedBlock, LoadFailure> read =
      access == FileAccess::Map ? MapFileBlock(path) : ReadFileBlock(path);
  // A failed read returns before anything is replaced: called directly, this keeps the former
  // block and positions.
  if (!read) return read.failure();
  block_ = std::move(*read);
  clearPositions();
  return LoadFailure::None;
}

void LoadedImage::AdoptBuffer(std::vector<std::uint8_t> bytes) {
  block_ = SharedBlock::FromBytes(std::move(bytes));
  clearPositions();
}

void LoadedImage::Release() {
  block_ = SharedBlock();
  clearPositions();
}

void LoadedImage::clearPositions() {
  dosHeader_ = ntHeaders_ = fileHeader_ = optionalHeader_ = dataDirectory_ = sectionTable_ = 0;
  exportDirectory_ = importDirectory_ = relocDirectory_ = tlsDirectory_ = resourceDirectory_ = 0;
  // The layout holds the block as well, so it must be reset for the old bytes to be let go.
  layout_ = PeLayout();
  parsed_ = false;
}

LoadFailure LoadedImage::ParseImage() {
  clearPositions();
  const ByteView block = view();
  if (FindHeaderFault(block) != HeaderFault::None) return LoadFailure::NotValidPe;

  // FindHeaderFault has checked that every header read here lies in the block.
  const std::uint32_t lfanew = *block.u32(MORVANE_FIELD_OFFSET(ImageDosHeader, e_lfanew));
  const std::uint64_t fileHeaderAt = std::uint64_t{lfanew} + offsetof(ImageNtHeaders32, FileHeader);
  const std::uint64_t optionalAt = std::uint64_t{lfanew} + offsetof(ImageNtHeaders32, OptionalHeader);
  const std::uint16_t sizeOfOptional =
      *block.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, SizeOfOptionalHeader));
  const std::uint64_t sectionTableAt = optionalAt + sizeOfOptional;

  // Every position now lies inside a block of at most 4 GiB, so it fits 32 bits.
  dosHeader_ = 0;
  ntHeaders_ = lfanew;
  fileHeader_ = static_cast<std::uint32_t>(fileHeaderAt);
  optionalHeader_ = static_cast<std::uint32_t>(optionalAt);
  // Any other Magic is laid out as PE32. With e_lfanew 128 the optional header is at 152, so the
  // directories start at 248 for PE32 and at 264 for PE32+.
  const bool pe32Plus = *block.u16(optionalAt) == kOptionalHeader64Magic;
  dataDirectory_ =
      static_cast<std::uint32_t>(optionalAt + (pe32Plus ? offsetof(ImageOptionalHeader64, DataDirectory)
                                                        : offsetof(ImageOptionalHeader32, DataDirectory)));
  sectionTable_ = static_cast<std::uint32_t>(sectionTableAt);
  layout_ = PeLayout(block_, fileHeader_, optionalHeader_, sectionTable_);
  // Must be set before the directories are placed: dataDirectoryField answers 0 while it is false,
  // and the lambda below also needs the new layout.
  parsed_ = true;

  auto place = [&](DataDirectoryIndex index) { return layout_.RvaToFoa(dataDirectoryField(index, false)); };
  exportDirectory_ = place(DataDirectoryIndex::Export);
  importDirectory_ = place(DataDirectoryIndex::Import);
  relocDirectory_ = place(DataDirectoryIndex::BaseRelocation);
  tlsDirectory_ = place(DataDirectoryIndex::Tls);
  resourceDirectory_ = place(DataDirectoryIndex::Resource);
  return LoadFailure::None;
}

std::uint32_t LoadedImage::dataDirectoryField(DataDirectoryIndex index, bool size) const {
  const auto entry = static_cast<std::uint32_t>(index);
  if (!parsed_ || entry >= kNumberOfDirectoryEntries) return 0;
  // With the directories at 248, Import (entry 1) has its VirtualAddress at 256 and its Size at
  // 260.
  const std::uint64_t at =
      std::uint64_t{dataDirectory_} + std::uint64_t{entry} * sizeof(ImageDataDirectory) +
      (size ? offsetof(ImageDataDirectory, Size) : offsetof(ImageDataDirectory, VirtualAddress));
  // The header check covers only the 248 bytes of the 32-bit NT headers; entries 14 and 15 of a
  // PE32+ image lie beyond them and read as 0 if the file ends first.
  return view().u32(at).value_or(0);
}

// Placed afresh as an optional, so a missing directory is told apart from an offset, unlike the
// stored positions where 0 means none.
DirectoryInput LoadedImage::directoryInput(DataDirectoryIndex index) const {
  return {layout_.PlaceDirectory(static_cast<std::uint32_t>(index)), layout_, view(),
          dataDirectoryField(index, true)};
}

std::uint64_t LoadedImage::rawDataEnd() const {
  if (!parsed_) return 0;
  // No rounding to FileAlignment: bytes past a section's declared SizeOfRawData belong to no
  // section, even where a loader reads a whole aligned block.
  std::uint64_t end = layout_.sizeOfHeaders();
  const ByteView file = view();
  const std::uint64_t count = layout_.numberOfSections();
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t at = std::uint64_t{sectionTable_} + k * sizeof(ImageSectionHeader);
    const auto size = file.u32(at + offsetof(ImageSectionHeader, SizeOfRawData));
    const auto pointer = file.u32(at + offsetof(ImageSectionHeader, PointerToRawData));
    if (!size || !pointer) break;  // the table runs past the end of the file
    // A section without raw data is skipped, so its pointer cannot move the end. The sum is 64-bit
    // and cannot wrap: 0x600 + 0x1000 gives 0x1600, and two values near 4 GiB still add up
    // correctly.
    if (*size != 0) end = std::max(end, std::uint64_t{*pointer} + *size);
  }
  return end;
}

bool LoadedImage::Is64Bit() const {
  return parsed_ && layout_.pe32Plus();
}

}  // namespace morvane::pe
