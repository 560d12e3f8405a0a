#pragma once
// Lays out a small PE32 or PE32+ image for a test, so the test shows exactly the bytes it is about.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvane::test {

struct SectionPlan {
  std::string name;  // up to 8 bytes are written
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  std::uint32_t pointerToRawData = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t characteristics = 0x60000020;
};

struct ImagePlan {
  std::uint32_t e_lfanew = 0x80;
  std::uint16_t machine = 0x014C;
  std::optional<std::uint16_t> numberOfSections;  // default: the number of sections below
  std::uint32_t timeDateStamp = 0x5F000000;
  std::uint16_t sizeOfOptionalHeader = 0xE0;
  std::uint16_t characteristics = 0x0102;
  std::uint16_t magic = 0x010B;
  std::uint8_t majorLinkerVersion = 14;
  std::uint8_t minorLinkerVersion = 0;
  std::uint32_t addressOfEntryPoint = 0x1000;
  std::uint32_t imageBase = 0x00400000;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t fileAlignment = 0x200;
  std::optional<std::uint32_t> sizeOfImage;  // default: end of the last section's virtual range
  std::uint32_t sizeOfHeaders = 0x400;
  std::uint16_t subsystem = 2;
  std::uint32_t numberOfRvaAndSizes = 16;
  std::array<std::pair<std::uint32_t, std::uint32_t>, 16> directories{};  // VirtualAddress, Size
  std::vector<SectionPlan> sections;
  std::optional<std::uint32_t> fileSize;  // default: the end of the furthest raw data or of the headers
  // The PE32+ layout: ImageBase and the stack and heap sizes of 8 bytes, the directories at 0x70.
  // Magic and SizeOfOptionalHeader stay as set above (Pe32PlusPlan sets both).
  bool pe32Plus = false;
  std::uint64_t imageBase64 = 0x140000000;
};

// The plan as a PE32+ image of x64: the layout, Magic 0x20B, SizeOfOptionalHeader 0xF0.
ImagePlan Pe32PlusPlan(ImagePlan plan);

// Little-endian writers that grow the block as needed.
void Put8(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint8_t value);
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void Put64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value);
void PutBytes(std::vector<std::uint8_t>& bytes, std::size_t at, const std::vector<std::uint8_t>& data);
// Writes text and its terminating zero byte.
void PutString(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text);

std::vector<std::uint8_t> BuildPe(const ImagePlan& plan);

// The fields of an export directory (IMAGE_EXPORT_DIRECTORY).
struct ExportDirectoryPlan {
  std::uint32_t characteristics = 0;
  std::uint32_t timeDateStamp = 0;
  std::uint16_t majorVersion = 0;
  std::uint16_t minorVersion = 0;
  std::uint32_t name = 0;
  std::uint32_t base = 1;
  std::uint32_t numberOfFunctions = 0;
  std::uint32_t numberOfNames = 0;
  std::uint32_t addressOfFunctions = 0;
  std::uint32_t addressOfNames = 0;
  std::uint32_t addressOfNameOrdinals = 0;
};
// Writes the 40-byte directory at file offset `at`.
void PutExportDirectory(std::vector<std::uint8_t>& bytes, std::size_t at,
                        const ExportDirectoryPlan& directory);

// One entry of a Rich header before it is XORed with the key.
struct RichEntry {
  std::uint32_t compId;  // product id in the high word, build in the low word
  std::uint32_t count;
};
// The checksum a linker writes as a Rich header's key, computed here on its own: `start` (the
// offset of "DanS"), each byte before it except e_lfanew's four rotated left by its offset, each
// entry's comp id rotated left by its count, modulo 2^32.
std::uint32_t RichChecksum(const std::vector<std::uint8_t>& bytes, std::size_t start,
                           const std::vector<RichEntry>& entries);
// Writes a Rich header into the DOS stub of a built image: "DanS" at `at`, three padding words and
// the entries, all XORed with the key, then "Rich" and the key. The key is the right checksum
// unless `key` gives another. Returns the key.
std::uint32_t PutRichHeader(std::vector<std::uint8_t>& bytes, std::size_t at,
                            const std::vector<RichEntry>& entries,
                            std::optional<std::uint32_t> key = std::nullopt);

// A .NET image's COR20 header and the metadata root it points to.
struct ClrStream {
  std::uint32_t offset, size;  // from the metadata root
  std::string name;
};
struct ClrPlan {
  std::uint16_t majorRuntimeVersion = 2, minorRuntimeVersion = 5;
  std::uint32_t metadataRva = 0, metadataSize = 0x100;
  std::uint32_t flags = 0x00000001;  // ILONLY
  std::uint32_t entryPoint = 0x06000001;
  std::uint32_t resourcesRva = 0, resourcesSize = 0;
  std::uint32_t strongNameRva = 0, strongNameSize = 0;
  std::string version = "v4.0.30319";  // written with its zero byte, padded to 4 bytes
  std::vector<ClrStream> streams = {{0x6C, 0x100, "#~"}, {0x16C, 0x40, "#Strings"}, {0x1AC, 0x10, "#GUID"}};
};
// Writes the 72-byte COR20 header at file offset `at` and the metadata root (signature "BSJB",
// version 1.1) at file offset `rootAt`, which must lie at plan.metadataRva.
void PutClrHeader(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t rootAt, const ClrPlan& plan);

// The usual two-section image: .text at RVA 0x1000 (raw 0x400, 0x600 bytes, VirtualSize 0x800) and
// .data at RVA 0x2000 (raw 0xA00, 0x200 bytes); SizeOfHeaders 0x400, e_lfanew 0x80.
ImagePlan TwoSectionPlan();

// A file in a fresh temporary folder that is removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

}  // namespace morvane::test
