// Appends sections to arbitrary bytes that parse as an image, writing each result to a temporary
// folder, and checks what the appender promises: on success the output holds the old file plus
// the new section's bytes (placed on the loader's boundaries with --aligned) and becomes the loaded
// image; on failure the loaded image is unchanged.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "header_tables/header_tables.h"
#include "pe/loaded_image.h"
#include "pe/section_appender.h"

namespace {

using namespace morvane;

std::filesystem::path g_folder;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "add-section fuzzer: %s\n", what);
    std::abort();
  }
}

std::uint32_t Get32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<std::uint32_t>(at[3])
                                                                            << 24;
}

// The four values of the command, taken from the input's last 16 bytes (an overlay after the
// image's sections, which parsing does not look at): 8 name bytes cut at their first zero, a size
// below 64 KiB, a fill byte and the characteristics.
struct Values {
  std::string name;
  std::uint32_t size = 0x1000;
  std::uint8_t fill = 0;
  std::uint32_t characteristics = 0x600000E0;
};

Values ValuesFrom(const std::uint8_t* data, std::size_t size) {
  Values values;
  values.name = ".Vek";
  if (size < 16) return values;
  const std::uint8_t* tail = data + size - 16;
  values.name.assign(reinterpret_cast<const char*>(tail), 8);
  values.name.resize(values.name.find('\0') == std::string::npos ? 8 : values.name.find('\0'));
  values.size = Get32(tail + 8) & 0xFFFF;
  values.fill = tail[12];
  values.characteristics = Get32(tail + 12);
  return values;
}

std::uint32_t Field32(const pe::LoadedImage& image, std::uint64_t at) {
  return image.view().u32(at).value_or(0);
}

void AddOnce(pe::LoadedImage& image, const Values& values, bool aligned) {
  const std::vector<std::uint8_t> before = image.view().bytes();
  const auto add = aligned ? pe::AddAlignedSection : pe::AddSection;
  const pe::AddSectionFailure failure =
      add(image, values.name, values.size, values.fill, values.characteristics, pe::DebugOutput());
  if (failure != pe::AddSectionFailure::None) {
    Check(image.view().bytes() == before, "a failed addition changed the loaded image");
    return;
  }
  if (aligned) {
    // The new header sits on the loader's boundaries.
    const std::uint64_t optional = image.optionalHeader();
    const std::uint32_t sa = Field32(image, optional + 32), fa = Field32(image, optional + 36);
    const std::uint64_t header = image.sectionTable() + 40ull * (image.layout().numberOfSections() - 1u);
    Check(Field32(image, header + 12) % sa == 0, "VirtualAddress is not on SectionAlignment");
    Check(Field32(image, header + 16) % fa == 0, "SizeOfRawData is not on FileAlignment");
    Check(Field32(image, header + 20) % fa == 0, "PointerToRawData is not on FileAlignment");
    Check(Field32(image, optional + 56) % sa == 0, "SizeOfImage is not on SectionAlignment");
    Check(Field32(image, optional + 56) >= Field32(image, header + 12) + values.size,
          "SizeOfImage is too small");
    Check(std::uint64_t{Field32(image, header + 20)} + Field32(image, header + 16) <= image.fileSize(),
          "the new section's raw data is not in the file");
  } else {
    Check(image.view().bytes().size() == before.size() + values.size,
          "the new image is not the old file plus the section");
  }
  Check(ReadAll(image.outputPath()) == image.view().bytes(),
        "the output file differs from the new loaded image");
  Check(image.parsed(), "the new image does not parse");
  header_tables::BuildFileHeaderTable(image);
  header_tables::BuildOptionalHeaderTable(image);
  header_tables::BuildSectionTable(image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_folder = pattern;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Opened from a file as the program opens one, so that the output goes beside it.
  const std::filesystem::path input = g_folder / "input.exe";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  pe::LoadedImage image;
  if (image.Load(input) != pe::LoadFailure::None) return 0;  // not an image, or a 64-bit one
  const Values values = ValuesFrom(data, size);
  const pe::LoadedImage original = image;  // shares the block, which is never written
  // A second addition builds on the first, as it does in the program; each placement in turn.
  for (const bool aligned : {false, true}) {
    image = original;
    AddOnce(image, values, aligned);
    AddOnce(image, values, aligned);
  }
  return 0;
}
