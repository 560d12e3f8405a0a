#pragma once
// Where the section appender writes: the input's name with "_New" before its extension.

#include <filesystem>

namespace morvane::pe {

// D:\tools\app.exe -> D:\tools\app_New.exe; app.tar.exe -> app.tar_New.exe. Only the file
// name's last '.' counts, never one in a folder name; a name without '.' gets "_New" at its end.
std::filesystem::path MakeOutputPath(const std::filesystem::path& filePath);

}  // namespace morvane::pe
