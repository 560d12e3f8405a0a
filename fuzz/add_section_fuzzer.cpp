// Appends sections to arbitrary bytes that parse as an image, writing each result to a temporary
// folder, and checks what the appender promises: on success the output holds the old file plus
// the new section's bytes and becomes the loaded image; on failure the loaded image is unchanged.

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

#include "pe/loaded_image.h"
#include "pe/section_appender.h"
#include "views/header_tables.h"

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

void AddOnce(pe::LoadedImage& image, const Values& values) {
  const std::vector<std::uint8_t> before = image.view().bytes();
  const bool added =
      pe::AddSection(image, values.name, values.size, values.fill, values.characteristics, pe::DebugOutput());
  if (!added) {
    Check(image.view().bytes() == before, "a failed addition changed the loaded image");
    return;
  }
  Check(image.view().bytes().size() == before.size() + values.size,
        "the new image is not the old file plus the section");
  Check(ReadAll(image.outputPath()) == image.view().bytes(),
        "the output file differs from the new loaded image");
  Check(image.parsed(), "the new image does not parse");
  views::BuildFileHeaderTable(image);
  views::BuildOptionalHeaderTable(image);
  views::BuildSectionTable(image);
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
  pe::LoadedImage image;
  image.filePath() = g_folder / "input.exe";
  image.outputPath() = g_folder / "input_New.exe";
  image.AdoptBuffer(std::vector<std::uint8_t>(data, data + size));
  if (image.ParseImage() != pe::LoadFailure::None || image.Is64Bit()) return 0;
  const Values values = ValuesFrom(data, size);
  // A second addition builds on the first, as it does in the program.
  AddOnce(image, values);
  AddOnce(image, values);
  return 0;
}
