#pragma once
// The one edit Morvane makes: a new section appended to a copy of the image, written beside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "pe/add_section_failure.h"
#include "pe/debug_output.h"
#include "pe/durable_file.h"
#include "pe/loaded_image.h"

namespace morvane::pe {

// Appends a section header after the last one and sectionSize bytes of fillByte after the end
// of the file, and writes the result to image.outputPath() with the permission bits of
// image.filePath() (which is only examined, never opened). sectionName holds 8-bit (GBK) bytes;
// at most its first 8 are used. On success the written image becomes the loaded image, so a
// second addition builds on the first. Answers None, or the refusal: then the loaded image is
// unchanged, any old output is left as it was, and the refusal's text goes to `debug`.
AddSectionFailure AddSection(LoadedImage& image, const std::string& sectionName, std::uint32_t sectionSize,
                             std::uint8_t fillByte, std::uint32_t sectionCharacteristics,
                             const DebugOutput& debug);

// The same edit placed as the Windows loader requires, written and adopted the same way:
// - VirtualAddress: the end of the furthest section's virtual range rounded up to SectionAlignment
//   (for an image the loader accepts, the last section's). A section spans VirtualSize, or
//   SizeOfRawData when VirtualSize is 0, as the loader counts it: the sections must follow one
//   another without a gap, so a larger SizeOfRawData does not move the next one.
// - PointerToRawData: the end of the furthest section's raw data (at least SizeOfHeaders) rounded
//   up to FileAlignment; SizeOfRawData: sectionSize rounded up to FileAlignment; VirtualSize:
//   sectionSize. The section's sectionSize bytes hold fillByte, its padding zero bytes.
// - SizeOfImage: the new section's end rounded up to SectionAlignment. SizeOfCode,
//   SizeOfInitializedData and SizeOfUninitializedData each grow by SizeOfRawData when the
//   characteristics carry IMAGE_SCN_CNT_CODE, _INITIALIZED_DATA or _UNINITIALIZED_DATA.
// - Data after the last section's raw data (an installer's payload, a certificate table) is kept
//   whole after the new section, moved by a multiple of max(FileAlignment, 8) so that every offset
//   in it keeps its alignment; the security directory and PointerToSymbolTable, which hold file
//   offsets, follow it when they point there. A signed file is no longer validly signed after any
//   edit: the certificate is kept, but its hash no longer matches.
// Refused (the same answer and texts as AddSection), with nothing changed: alignments that are 0, not powers
// of two, or a FileAlignment above SectionAlignment; a sectionSize of 0; no room for the header before
// SizeOfHeaders or before the first section's raw data; raw data past the end of the file; an image over 4
// GiB.
AddSectionFailure AddAlignedSection(LoadedImage& image, const std::string& sectionName,
                                    std::uint32_t sectionSize, std::uint8_t fillByte,
                                    std::uint32_t sectionCharacteristics, const DebugOutput& debug);

// Writes size bytes at block to path, afresh and durably (ReplaceFileDurably): path then holds
// either what it held before or the whole block, and a link at path is replaced, not followed.
// Answers None when the whole block was written, else the failure, whose text goes to `debug`.
WriteFailure MemoryToFile(const std::uint8_t* block, std::uint32_t size, const std::filesystem::path& path,
                          const DebugOutput& debug,
                          std::optional<std::filesystem::perms> permissions = std::nullopt,
                          FileCalls& calls = SystemFileCalls());

}  // namespace morvane::pe
