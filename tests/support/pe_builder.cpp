/*
 * Builds PE images in memory from plans and writes them to temporary folders. BuildPe lays out the
 * headers and the section table over a zero-filled buffer, and the export, Rich and CLR writers
 * then overwrite parts of such a buffer at file offsets the caller picks. The number writers all
 * end in Put8 and the string writer in PutBytes, and these two grow the buffer when a write passes
 * its end. A Rich header's default key is computed from the bytes before it, so those have to be
 * final before it is written.
 */
#include "support/pe_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace morvane::test {

// Growth fills any gap with zeros, and the buffer never shrinks here.
void Put8(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint8_t value) {
  if (bytes.size() < at + 1) bytes.resize(at + 1);
  bytes[at] = value;
}

// The low byte goes first: 0x5A4D is stored as 4D 5A. Put32 and Put64 build on this by writing
// their low half first.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  Put8(bytes, at, static_cast<std::uint8_t>(value));
  Put8(bytes, at + 1, static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void Put64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  Put32(bytes, at, static_cast<std::uint32_t>(value));
  Put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint32_t RichChecksum(const std::vector<std::uint8_t>& bytes, std::size_t start,
                           const std::vector<RichEntry>& entries) {
  const auto rotateLeft = [](std::uint32_t value, std::uint32_t by) {
    by %= 32;
    // A shift by 32 bits is undefined in C++, so a rotation by 0 is handled apart. Counts wrap as
    // well: an entry with count 33 is rotated by 1.
    return by == 0 ? value : (value << by) | (value >> (32 - by));
  };
  auto sum = static_cast<std::uint32_t>(start);
  // For example, the byte 0x90 at offset 2 adds 0x90 << 2 = 0x240. `at` throws if `start` lies
  // beyond the buffer.
  for (std::size_t k = 0; k < start; ++k)
    if (k < 0x3C || k >= 0x40) sum += rotateLeft(bytes.at(k), static_cast<std::uint32_t>(k));
  for (const RichEntry& entry : entries) sum += rotateLeft(entry.compId, entry.count);
  return sum;
}

std::uint32_t PutRichHeader(std::vector<std::uint8_t>& bytes, std::size_t at,
                            const std::vector<RichEntry>& entries, std::optional<std::uint32_t> key) {
  // The argument of value_or is evaluated even when a key is given, so `at` must lie within the
  // buffer in both cases.
  const std::uint32_t k = key.value_or(RichChecksum(bytes, at, entries));
  Put32(bytes, at, 0x536E6144 ^ k);  // "DanS"
  // The padding words are zero before encoding, and zero XORed with the key is the key itself.
  for (std::size_t pad = 1; pad < 4; ++pad) Put32(bytes, at + 4 * pad, k);
  std::size_t next = at + 16;
  for (const RichEntry& entry : entries) {
    Put32(bytes, next, entry.compId ^ k);
    Put32(bytes, next + 4, entry.count ^ k);
    next += 8;
  }
  // This marker and the key stay unencoded, so a reader can find them and decode backwards. With n
  // entries the header takes 24 + 8n bytes, or 40 for two.
  Put32(bytes, next, 0x68636952);  // "Rich"
  Put32(bytes, next + 4, k);
  return k;
}

void PutClrHeader(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t rootAt, const ClrPlan& plan) {
  // The header's own size. The fields from 0x28 up to 72 aren't written and keep what the buffer
  // holds.
  Put32(bytes, at, 72);
  Put16(bytes, at + 0x04, plan.majorRuntimeVersion);
  Put16(bytes, at + 0x06, plan.minorRuntimeVersion);
  Put32(bytes, at + 0x08, plan.metadataRva);
  Put32(bytes, at + 0x0C, plan.metadataSize);
  Put32(bytes, at + 0x10, plan.flags);
  Put32(bytes, at + 0x14, plan.entryPoint);
  Put32(bytes, at + 0x18, plan.resourcesRva);
  Put32(bytes, at + 0x1C, plan.resourcesSize);
  Put32(bytes, at + 0x20, plan.strongNameRva);
  Put32(bytes, at + 0x24, plan.strongNameSize);

  Put32(bytes, rootAt, 0x424A5342);  // "BSJB"
  Put16(bytes, rootAt + 4, 1);
  Put16(bytes, rootAt + 6, 1);
  // Counts the terminating zero and rounds up to 4: "v4.0.30319" has 10 characters, 11 with the
  // zero, and so takes 12 bytes.
  const auto length = static_cast<std::uint32_t>((plan.version.size() + 1 + 3) / 4 * 4);
  Put32(bytes, rootAt + 12, length);
  PutString(bytes, rootAt + 16, plan.version);
  std::size_t next = rootAt + 16 + length;
  Put16(bytes, next, 0);
  Put16(bytes, next + 2, static_cast<std::uint16_t>(plan.streams.size()));
  next += 4;
  for (const ClrStream& stream : plan.streams) {
    Put32(bytes, next, stream.offset);
    Put32(bytes, next + 4, stream.size);
    PutString(bytes, next + 8, stream.name);
    // Names are padded in the same way: "#Strings" needs 9 bytes and takes 12, so the next stream
    // header starts 20 bytes later.
    next += 8 + (stream.name.size() + 1 + 3) / 4 * 4;
  }
}

ImagePlan Pe32PlusPlan(ImagePlan plan) {
  plan.pe32Plus = true;
  plan.magic = 0x020B;
  plan.machine = 0x8664;
  plan.characteristics = 0x0022;
  // 0x70 bytes of fixed fields plus 16 directories of 8 bytes.
  plan.sizeOfOptionalHeader = 0xF0;
  return plan;
}

void PutBytes(std::vector<std::uint8_t>& bytes, std::size_t at, const std::vector<std::uint8_t>& data) {
  // The copy needs its whole target range to exist, so the buffer is grown first.
  if (bytes.size() < at + data.size()) bytes.resize(at + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutString(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  PutBytes(bytes, at, data);
}

std::vector<std::uint8_t> BuildPe(const ImagePlan& plan) {
  std::size_t end = plan.sizeOfHeaders;
  std::uint32_t imageEnd = plan.sizeOfHeaders;
  for (const auto& s : plan.sections) {
    // The maximum is taken over all sections, so they may be listed in any order. The offset is
    // widened before the addition so that, with a 64-bit size_t, the sum can't wrap at 32 bits.
    end = std::max<std::size_t>(end, std::size_t{s.pointerToRawData} + s.sizeOfRawData);
    imageEnd = std::max(imageEnd, s.virtualAddress + std::max(s.virtualSize, s.sizeOfRawData));
  }
  std::vector<std::uint8_t> b(end, 0);

  Put16(b, 0x00, 0x5A4D);
  Put16(b, 0x02, 0x0090);
  Put16(b, 0x04, 0x0003);
  Put16(b, 0x08, 0x0004);
  Put16(b, 0x0C, 0xFFFF);
  Put16(b, 0x10, 0x00B8);
  Put16(b, 0x18, 0x0040);
  Put32(b, 0x3C, plan.e_lfanew);

  const std::size_t nt = plan.e_lfanew;
  Put32(b, nt, 0x00004550);
  const std::size_t fh = nt + 4;
  Put16(b, fh + 0x00, plan.machine);
  // An explicit count may differ from the number of headers written below, which lets a test state
  // a wrong one.
  Put16(b, fh + 0x02, plan.numberOfSections.value_or(static_cast<std::uint16_t>(plan.sections.size())));
  Put32(b, fh + 0x04, plan.timeDateStamp);
  Put16(b, fh + 0x10, plan.sizeOfOptionalHeader);
  Put16(b, fh + 0x12, plan.characteristics);
  // The 4-byte signature and the 20-byte file header come first.
  const std::size_t oh = nt + 24;
  Put16(b, oh + 0x00, plan.magic);
  Put8(b, oh + 0x02, plan.majorLinkerVersion);
  Put8(b, oh + 0x03, plan.minorLinkerVersion);
  Put32(b, oh + 0x10, plan.addressOfEntryPoint);
  if (plan.pe32Plus)
    Put64(b, oh + 0x18, plan.imageBase64);
  else
    Put32(b, oh + 0x1C, plan.imageBase);
  Put32(b, oh + 0x20, plan.sectionAlignment);
  Put32(b, oh + 0x24, plan.fileAlignment);
  Put16(b, oh + 0x28, 4);
  Put16(b, oh + 0x30, 4);
  Put32(b, oh + 0x38, plan.sizeOfImage.value_or(imageEnd));
  Put32(b, oh + 0x3C, plan.sizeOfHeaders);
  Put16(b, oh + 0x44, plan.subsystem);
  // The stack and heap sizes, 4 or 8 bytes each, then LoaderFlags, NumberOfRvaAndSizes and the directories.
  const std::size_t wordSize = plan.pe32Plus ? 8 : 4;
  const std::uint32_t stackAndHeap[] = {0x100000, 0x1000, 0x100000, 0x1000};
  for (std::size_t k = 0; k < 4; ++k) {
    if (plan.pe32Plus)
      Put64(b, oh + 0x48 + wordSize * k, stackAndHeap[k]);
    else
      Put32(b, oh + 0x48 + wordSize * k, stackAndHeap[k]);
  }
  // The 8 bytes are LoaderFlags, left zero, and NumberOfRvaAndSizes. The directories thus start at
  // 0x48 + 16 + 8 = 0x60 for PE32 and at 0x48 + 32 + 8 = 0x70 for PE32+.
  const std::size_t directories = oh + 0x48 + 4 * wordSize + 8;
  Put32(b, directories - 4, plan.numberOfRvaAndSizes);
  // All 16 pairs are written, whatever numberOfRvaAndSizes says.
  for (std::size_t i = 0; i < 16; ++i) {
    Put32(b, directories + 8 * i, plan.directories[i].first);
    Put32(b, directories + 4 + 8 * i, plan.directories[i].second);
  }
  // The table's place follows from the planned header size: 0x80 + 24 + 0xE0 = 0x178 by default.
  // With a smaller size the section headers overwrite directory entries written above.
  std::size_t sh = oh + plan.sizeOfOptionalHeader;
  for (const auto& s : plan.sections) {
    // Shorter names are padded with zeros; a name of 8 bytes has no terminator.
    for (std::size_t k = 0; k < 8; ++k)
      Put8(b, sh + k, k < s.name.size() ? static_cast<std::uint8_t>(s.name[k]) : 0);
    Put32(b, sh + 8, s.virtualSize);
    Put32(b, sh + 12, s.virtualAddress);
    Put32(b, sh + 16, s.sizeOfRawData);
    Put32(b, sh + 20, s.pointerToRawData);
    Put32(b, sh + 36, s.characteristics);
    sh += 40;
  }
  // Done last, so that it can cut off bytes already laid out or append zeros.
  if (plan.fileSize) b.resize(*plan.fileSize);
  return b;
}

void PutExportDirectory(std::vector<std::uint8_t>& b, std::size_t at, const ExportDirectoryPlan& d) {
  Put32(b, at + 0, d.characteristics);
  Put32(b, at + 4, d.timeDateStamp);
  Put16(b, at + 8, d.majorVersion);
  Put16(b, at + 10, d.minorVersion);
  Put32(b, at + 12, d.name);
  Put32(b, at + 16, d.base);
  Put32(b, at + 20, d.numberOfFunctions);
  Put32(b, at + 24, d.numberOfNames);
  Put32(b, at + 28, d.addressOfFunctions);
  Put32(b, at + 32, d.addressOfNames);
  Put32(b, at + 36, d.addressOfNameOrdinals);
}

// BuildPe turns this plan into a file of 0xC00 bytes with a SizeOfImage of 0x2200, which isn't
// rounded up to the section alignment.
ImagePlan TwoSectionPlan() {
  ImagePlan plan;
  plan.sections = {
      {".text", 0x1000, 0x800, 0x400, 0x600, 0x60000020},
      {".data", 0x2000, 0x200, 0xA00, 0x200, 0xC0000040},
  };
  return plan;
}

TempDir::TempDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("morvane-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload with an error code doesn't throw on a failed removal; an exception leaving a
  // destructor would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  // Viewing the name as char8_t makes the path read it as UTF-8, whatever the system's code page.
  auto file = path_ / std::filesystem::path(reinterpret_cast<const char8_t*>(name.c_str()));
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// A file that can't be opened gives an empty vector and no error.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace morvane::test
