#pragma once
// Paths cross the command line as UTF-8 text; on Windows the narrow std::filesystem::path
// conversions would use the ANSI code page instead, and lose what it cannot hold.

#include <filesystem>
#include <string>
#include <string_view>

namespace morvane::cli {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace morvane::cli
