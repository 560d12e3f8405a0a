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

}  // namespace

int MemoryToFile(const std::uint8_t* block, std::uint32_t size, const std::filesystem::path& path,
                 const DebugOutput& debug, std::optional<std::filesystem::perms> permissions, FileCalls& calls) {
  if (block == nullptr) {
    Report(debug, "MemoryToFile 内存缓冲区指针无效!");
    return 0;
  }
  switch (ReplaceFileDurably(calls, path, block, size, permissions)) {
    case DurableWrite::Done:
      return 1;
    case DurableWrite::CannotCreate:
      Report(debug, "MemoryToFile 打开文件失败!");
      return 0;
    case DurableWrite::CannotWrite:
      break;
  }
  Report(debug, "MemoryToFile 写入文件失败!");
  return 0;
}

bool AddSection(LoadedImage& image, const std::string& sectionName, std::uint32_t sectionSize,
                std::uint8_t fillByte, std::uint32_t sectionCharacteristics, const DebugOutput& debug) {
  if (!image.parsed()) {
    Report(debug, "新增节失败:没有已载入的PE文件!");
    return false;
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
    Report(debug, "新增节失败:PE头的大小不足以放下一个节表的大小!");
    return false;
  }
  // A damaged file may claim a header area larger than itself.
  if (!view.canRead(newHeaderAt, sizeof(ImageSectionHeader))) {
    Report(debug, "新增节失败:文件太短,放不下新的节表!");
    return false;
  }
  // The new header's addresses continue from the last header; without one there is nothing to continue.
  if (count == 0) {
    Report(debug, "新增节失败:没有节表,无法确定新节的位置!");
    return false;
  }
  const std::uint64_t newSize = std::uint64_t{image.fileSize()} + sectionSize;
  if (newSize > std::numeric_limits<std::uint32_t>::max()) {
    Report(debug, "新增节失败:新节太大,文件将超过4GB!");
    return false;
  }

  // 2-4. The new image: the loaded file with the header changes, then sectionSize fill bytes.
  std::vector<std::uint8_t> block;
  try {
    block.resize(static_cast<std::size_t>(newSize));
  } catch (const std::bad_alloc&) {
    Report(debug, "新增节失败:申请空间失败!");
    return false;
  }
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
  std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(newHeaderAt), sizeof(ImageSectionHeader),
              std::uint8_t{0});
  std::memcpy(block.data() + newHeaderAt, sectionName.data(), std::min<std::size_t>(sectionName.size(), 8));
  Put32(block, newHeaderAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualSize), sectionSize);
  Put32(block, newHeaderAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, VirtualAddress),
        previousVa + previousRawSize);
  Put32(block, newHeaderAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, SizeOfRawData), sectionSize);
  Put32(block, newHeaderAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, PointerToRawData),
        previousRawPointer + previousRawSize);
  Put32(block, newHeaderAt + MORVANE_FIELD_OFFSET(ImageSectionHeader, Characteristics),
        sectionCharacteristics);

  // 5-6. Written afresh; the loaded image changes only once the output holds the new image.
  if (MemoryToFile(block.data(), static_cast<std::uint32_t>(newSize), image.outputPath(), debug,
                   PermissionsOf(image.filePath())) == 0) {
    Report(debug, "新增节失败: MemeryTOFile 失败!");
    return false;
  }
  image.AdoptBuffer(std::move(block));
  image.ParseImage();  // the same headers at the same places, so it parses as the old block did
  return true;
}

}  // namespace morvane::pe
