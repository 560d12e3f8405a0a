#pragma once
// The one edit Morvane makes: a new section appended to a copy of the image, written beside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "pe/debug_output.h"
#include "pe/durable_file.h"
#include "pe/loaded_image.h"

namespace morvane::pe {

// Appends a section header after the last one and sectionSize bytes of fillByte after the end
// of the file, and writes the result to image.outputPath() with the permission bits of
// image.filePath() (which is only examined, never opened). sectionName holds 8-bit (GBK) bytes;
// at most its first 8 are used. On success the written image becomes the loaded image, so a
// second addition builds on the first. On failure the loaded image is unchanged, any old output
// is left as it was, and the reason goes to `debug`.
bool AddSection(LoadedImage& image, const std::string& sectionName, std::uint32_t sectionSize,
                std::uint8_t fillByte, std::uint32_t sectionCharacteristics, const DebugOutput& debug);

// Writes size bytes at block to path, afresh and durably (ReplaceFileDurably): path then holds
// either what it held before or the whole block, and a link at path is replaced, not followed.
// Returns 1 when the whole block was written, else 0.
int MemoryToFile(const std::uint8_t* block, std::uint32_t size, const std::filesystem::path& path,
                 const DebugOutput& debug, std::optional<std::filesystem::perms> permissions = std::nullopt,
                 FileCalls& calls = SystemFileCalls());

}  // namespace morvane::pe
