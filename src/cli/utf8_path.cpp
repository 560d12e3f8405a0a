#include "cli/utf8_path.h"

namespace morvane::cli {

// On Linux both copy the bytes unchanged, so a name that is not UTF-8 still opens.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace morvane::cli
