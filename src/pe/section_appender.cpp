#include "pe/section_appender.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "pe/pe_format.h"

namespace morvane::pe {

namespace {

void Report(const DebugOutput& debug, std::string_view text) {
  if (debug) debug(text);
}

// Writes the refusal's text to the debugger output and answers it.
AddSectionFailure Refuse(const DebugOutput& debug, AddSectionFailure failure) {
  Report(debug, AddSectionFailureText(failure));
  return failure;
}

void Put16(std::vector<std::uint8_t>& block, std::uint64_t at, std::uint16_t value) {
  const auto index = static_cast<std::size_t>(at);  // inside the block: it was sized to hold the header
  block[index] = static_cast<std::uint8_t>(value);
  block[index + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& block, std::uint64_t at, std::uint32_t value) {
  const auto index = static_cast<std::size_t>(at);  // inside the block: it was sized to hold the header
  for (std::size_t i = 0; i < 4; ++i) block[index + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The input's read, write and execute bits, read without opening it; none when it is gone.
std::optional<std::filesystem::perms> PermissionsOf(const std::filesystem::path& input) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(input, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
  return status.permissions() & std::filesystem::perms::all;
}

struct NewHeader {
  std::uint32_t virtualSize, virtualAddress, sizeOfRawData, pointerToRawData, characteristics;
};

// Table entry `at`: all 40 bytes zero, then the name's first (at most 8) bytes and the fields.
void WriteNewHeader(std::vector<std::uint8_t>& block, std::uint64_t at, const std::string& sectionName,
                    const NewHeader& header) {
  std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at), sizeof(ImageSectionHeader), std::uint8_t{0});
  std::memcpy(block.data() + at, sectionName.data(), std::min<std::size_t>(sectionName.size(), 8));
  Put32(block, at + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualSize), header.virtualSize);
  Put32(block, at + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualAddress), header.virtualAddress);
  Put32(block, at + MORVANE_FIELD_OFFSET(ImageSectionHeader, SizeOfRawData), header.sizeOfRawData);
  Put32(block, at + MORVANE_FIELD_OFFSET(ImageSectionHeader, PointerToRawData), header.pointerToRawData);
  Put32(block, at + MORVANE_FIELD_OFFSET(ImageSectionHeader, Characteristics), header.characteristics);
}

// Writes the new image afresh; the loaded image changes only once the output holds it.
AddSectionFailure WriteAndAdopt(LoadedImage& image, std::vector<std::uint8_t> block,
                                const DebugOutput& debug) {
  if (MemoryToFile(block.data(), static_cast<std::uint32_t>(block.size()), image.outputPath(), debug,
                   PermissionsOf(image.filePath())) != WriteFailure::None)
    return Refuse(debug, AddSectionFailure::WriteFailed);
  image.AdoptBuffer(std::move(block));
  image.ParseImage();  // the same headers at the same places, so it parses as the old block did
  return AddSectionFailure::None;
}

// A new block of `size` bytes, or none when there is no memory for it.
std::optional<std::vector<std::uint8_t>> NewBlock(std::uint64_t size) {
  std::vector<std::uint8_t> block;
  try {
    block.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return block;
}

}  // namespace

WriteFailure MemoryToFile(const std::uint8_t* block, std::uint32_t size, const std::filesystem::path& path,
                          const DebugOutput& debug, std::optional<std::filesystem::perms> permissions,
                          FileCalls& calls) {
  WriteFailure failure = WriteFailure::NullBlock;
  if (block != nullptr) {
    switch (ReplaceFileDurably(calls, path, block, size, permissions)) {
      case DurableWriteFailure::None:
        return WriteFailure::None;
      case DurableWriteFailure::CannotCreate:
        failure = WriteFailure::CannotOpen;
        break;
      case DurableWriteFailure::CannotWrite:
        failure = WriteFailure::CannotWrite;
        break;
    }
  }
  Report(debug, WriteFailureText(failure));
  return failure;
}

AddSectionFailure AddSection(LoadedImage& image, const std::string& sectionName, std::uint32_t sectionSize,
                             std::uint8_t fillByte, std::uint32_t sectionCharacteristics,
                             const DebugOutput& debug) {
  if (!image.parsed()) {
    return Refuse(debug, AddSectionFailure::NoImage);
  }
  const ByteView view = image.view();
  const std::uint64_t fileHeaderAt = image.fileHeader();
  const std::uint64_t optionalAt = image.optionalHeader();
  const std::uint16_t count =
      view.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections)).value_or(0);
  const std::uint32_t sizeOfHeaders =
      view.u32(optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfHeaders)).value_or(0);
  const std::uint64_t tableEnd =
      std::uint64_t{image.sectionTable()} + std::uint64_t{count} * sizeof(ImageSectionHeader);
  const std::uint64_t newHeaderAt = tableEnd;

  // 1. Room for one more header inside the header area (exactly 40 free bytes suffice).
  if (tableEnd + sizeof(ImageSectionHeader) > sizeOfHeaders) {
    return Refuse(debug, AddSectionFailure::NoRoomForHeader);
  }
  // A damaged file may claim a header area larger than itself.
  if (!view.canRead(newHeaderAt, sizeof(ImageSectionHeader))) {
    return Refuse(debug, AddSectionFailure::FileTooShortForHeader);
  }
  // The new header's addresses continue from the last header; without one there is nothing to continue.
  if (count == 0) {
    return Refuse(debug, AddSectionFailure::NoSectionTable);
  }
  const std::uint64_t newSize = std::uint64_t{image.fileSize()} + sectionSize;
  if (newSize > std::numeric_limits<std::uint32_t>::max()) {
    return Refuse(debug, AddSectionFailure::FileOver4GiB);
  }

  // 2-4. The new image: the loaded file with the header changes, then sectionSize fill bytes.
  std::optional<std::vector<std::uint8_t>> allocated = NewBlock(newSize);
  if (!allocated) return Refuse(debug, AddSectionFailure::AllocationFailed);
  std::vector<std::uint8_t>& block = *allocated;
  const auto fileEnd = static_cast<std::ptrdiff_t>(image.fileSize());
  std::copy(image.view().data(), image.view().data() + fileEnd, block.begin());
  std::fill(block.begin() + fileEnd, block.end(), fillByte);

  const std::uint64_t previousAt = newHeaderAt - sizeof(ImageSectionHeader);
  const std::uint32_t previousVa =
      *view.u32(previousAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualAddress));
  const std::uint32_t previousRawSize =
      *view.u32(previousAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, SizeOfRawData));
  const std::uint32_t previousRawPointer =
      *view.u32(previousAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, PointerToRawData));
  const std::uint32_t sizeOfImage =
      *view.u32(optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfImage));

  Put16(block, fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections),
        static_cast<std::uint16_t>(count + 1));
  Put32(block, optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfImage),
        sizeOfImage + sectionSize);
  WriteNewHeader(block, newHeaderAt, sectionName,
                 {sectionSize, previousVa + previousRawSize, sectionSize,
                  previousRawPointer + previousRawSize, sectionCharacteristics});

  // 5-6.
  return WriteAndAdopt(image, std::move(block), debug);
}

namespace {

bool IsPowerOfTwo(std::uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// value rounded up to a multiple of `alignment` (a power of two), in 64 bits so that it cannot wrap.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

// Where the existing sections end, as the loader and as the file see them.
struct SectionExtent {
  std::uint64_t virtualEnd = 0;                                        // rounded up to SectionAlignment
  std::uint64_t rawEnd = 0;                                            // at least SizeOfHeaders
  std::uint64_t firstRaw = std::numeric_limits<std::uint64_t>::max();  // the lowest PointerToRawData
};

SectionExtent MeasureSections(const ByteView& view, std::uint64_t table, std::uint16_t count,
                              std::uint32_t sizeOfHeaders, std::uint32_t sectionAlignment) {
  // The headers take the first pages of the image and the first bytes of the file.
  SectionExtent extent{AlignUp(sizeOfHeaders, sectionAlignment), sizeOfHeaders};
  for (std::uint64_t at = table; at < table + std::uint64_t{count} * sizeof(ImageSectionHeader);
       at += sizeof(ImageSectionHeader)) {
    const std::uint32_t virtualSize =
        view.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualSize)).value_or(0);
    const std::uint32_t virtualAddress =
        view.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualAddress)).value_or(0);
    const std::uint32_t rawSize =
        view.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, SizeOfRawData)).value_or(0);
    const std::uint32_t rawPointer =
        view.u32(at + MORVANE_FIELD_OFFSET(ImageSectionHeader, PointerToRawData)).value_or(0);
    // The loader's span of a section: VirtualSize, or SizeOfRawData when VirtualSize is 0.
    const std::uint32_t span = virtualSize != 0 ? virtualSize : rawSize;
    extent.virtualEnd =
        std::max(extent.virtualEnd, AlignUp(std::uint64_t{virtualAddress} + span, sectionAlignment));
    if (rawSize != 0) {
      extent.rawEnd = std::max(extent.rawEnd, std::uint64_t{rawPointer} + rawSize);
      extent.firstRaw = std::min<std::uint64_t>(extent.firstRaw, rawPointer);
    }
  }
  return extent;
}

void Add32(std::vector<std::uint8_t>& block, std::uint64_t at, std::uint32_t amount) {
  const ByteView view(block.data(), block.size());
  Put32(block, at, view.u32(at).value_or(0) + amount);  // modulo 2^32, as the field is
}

}  // namespace

AddSectionFailure AddAlignedSection(LoadedImage& image, const std::string& sectionName,
                                    std::uint32_t sectionSize, std::uint8_t fillByte,
                                    std::uint32_t sectionCharacteristics, const DebugOutput& debug) {
  if (!image.parsed()) {
    return Refuse(debug, AddSectionFailure::NoImage);
  }
  const ByteView view = image.view();
  const std::uint64_t fileHeaderAt = image.fileHeader();
  const std::uint64_t optionalAt = image.optionalHeader();
  const auto optional32 = [&](std::uint64_t field) { return view.u32(optionalAt + field).value_or(0); };
  const std::uint16_t count =
      view.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections)).value_or(0);
  const std::uint32_t sizeOfHeaders = optional32(MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfHeaders));
  const std::uint32_t sectionAlignment =
      optional32(MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SectionAlignment));
  const std::uint32_t fileAlignment = optional32(MORVANE_FIELD_OFFSET(ImageOptionalHeader32, FileAlignment));
  const std::uint64_t newHeaderAt =
      std::uint64_t{image.sectionTable()} + std::uint64_t{count} * sizeof(ImageSectionHeader);

  if (!IsPowerOfTwo(sectionAlignment) || !IsPowerOfTwo(fileAlignment)) {
    return Refuse(debug, AddSectionFailure::AlignmentNotPowerOfTwo);
  }
  if (fileAlignment > sectionAlignment) {
    return Refuse(debug, AddSectionFailure::FileAlignmentAboveSectionAlignment);
  }
  if (sectionSize == 0) {
    // VirtualSize 0 would make the loader take SizeOfRawData, itself 0: no section at all.
    return Refuse(debug, AddSectionFailure::EmptySection);
  }
  if (newHeaderAt + sizeof(ImageSectionHeader) > sizeOfHeaders) {
    return Refuse(debug, AddSectionFailure::NoRoomForHeader);
  }
  if (!view.canRead(newHeaderAt, sizeof(ImageSectionHeader))) {
    return Refuse(debug, AddSectionFailure::FileTooShortForHeader);
  }
  // A file may declare a short optional header so that its section table lies over fields the
  // loader still reads; a new entry there would overwrite them.
  // NumberOfRvaAndSizes is the field just before the directories in PE32 and PE32+ alike.
  const std::uint32_t directories = std::min<std::uint32_t>(
      view.u32(std::uint64_t{image.dataDirectory()} - sizeof(std::uint32_t)).value_or(0),
      kNumberOfDirectoryEntries);
  if (newHeaderAt < image.dataDirectory() + std::uint64_t{directories} * sizeof(ImageDataDirectory)) {
    return Refuse(debug, AddSectionFailure::HeaderOverOptionalHeader);
  }
  const SectionExtent extent =
      MeasureSections(view, image.sectionTable(), count, sizeOfHeaders, sectionAlignment);
  if (newHeaderAt + sizeof(ImageSectionHeader) > extent.firstRaw) {
    return Refuse(debug, AddSectionFailure::HeaderOverSectionData);
  }
  if (extent.rawEnd > image.fileSize()) {
    return Refuse(debug, AddSectionFailure::RawDataPastEndOfFile);
  }

  const std::uint64_t virtualAddress = extent.virtualEnd;
  const std::uint64_t sizeOfImage = AlignUp(virtualAddress + sectionSize, sectionAlignment);
  const std::uint64_t rawPointer = AlignUp(extent.rawEnd, fileAlignment);
  const std::uint64_t rawSize = AlignUp(sectionSize, fileAlignment);
  // Trailing data moves by a multiple of `unit`, so its offsets keep their alignment (8 for a
  // certificate table, FileAlignment for a payload that its reader looks for at such offsets).
  const std::uint64_t overlayAt = extent.rawEnd;
  const std::uint64_t overlaySize = image.fileSize() - overlayAt;
  const std::uint64_t unit = std::max<std::uint64_t>(fileAlignment, 8);
  const std::uint64_t sectionEnd = rawPointer + rawSize;
  const std::uint64_t newOverlayAt =
      overlaySize == 0 ? sectionEnd : AlignUp(sectionEnd, unit) + overlayAt % unit;
  const std::uint64_t shift = newOverlayAt - overlayAt;
  const std::uint64_t newSize = newOverlayAt + overlaySize;
  if (sizeOfImage > std::numeric_limits<std::uint32_t>::max()) {
    return Refuse(debug, AddSectionFailure::ImageOver4GiB);
  }
  if (newSize > std::numeric_limits<std::uint32_t>::max()) {
    return Refuse(debug, AddSectionFailure::FileOver4GiB);
  }

  std::optional<std::vector<std::uint8_t>> allocated = NewBlock(newSize);
  if (!allocated) return Refuse(debug, AddSectionFailure::AllocationFailed);
  std::vector<std::uint8_t>& block = *allocated;  // zero bytes wherever nothing is copied or filled
  const std::uint8_t* input = view.data();
  std::copy(input, input + overlayAt, block.begin());
  std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(rawPointer), sectionSize, fillByte);
  std::copy(input + overlayAt, input + overlayAt + overlaySize,
            block.begin() + static_cast<std::ptrdiff_t>(newOverlayAt));

  Put16(block, fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections),
        static_cast<std::uint16_t>(count + 1));
  Put32(block, optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfImage),
        static_cast<std::uint32_t>(sizeOfImage));
  const auto raw32 = static_cast<std::uint32_t>(rawSize);
  if (sectionCharacteristics & kScnCntCode)
    Add32(block, optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfCode), raw32);
  if (sectionCharacteristics & kScnCntInitializedData)
    Add32(block, optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfInitializedData), raw32);
  if (sectionCharacteristics & kScnCntUninitializedData)
    Add32(block, optionalAt + MORVANE_FIELD_OFFSET(ImageOptionalHeader32, SizeOfUninitializedData), raw32);

  // File offsets that point into the moved trailing data follow it.
  const auto follow = [&](std::uint64_t at) {
    const std::uint32_t offset = view.u32(at).value_or(0);
    if (offset != 0 && offset >= overlayAt) Put32(block, at, static_cast<std::uint32_t>(offset + shift));
  };
  follow(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, PointerToSymbolTable));
  const auto security = static_cast<std::uint32_t>(DataDirectoryIndex::Security);
  if (directories > security && image.dataDirectoryField(DataDirectoryIndex::Security, true) != 0)
    follow(std::uint64_t{image.dataDirectory()} + std::uint64_t{security} * sizeof(ImageDataDirectory));

  WriteNewHeader(block, newHeaderAt, sectionName,
                 {sectionSize, static_cast<std::uint32_t>(virtualAddress), raw32,
                  static_cast<std::uint32_t>(rawPointer), sectionCharacteristics});
  return WriteAndAdopt(image, std::move(block), debug);
}

}  // namespace morvane::pe
