#pragma once
// Small images with every directory a viewer decodes, and where their bytes lie.

#include <cstdint>
#include <vector>

#include "support/pe_builder.h"

namespace morvane::cli::testing {

// .text: RVA 0x1000 (VirtualSize 0x800) at file offset 0x400, 0x600 bytes.
// .rdata: RVA 0x2000 (VirtualSize 0x1000) at file offset 0xA00, 0x1000 bytes; the file is 0x1A00 long.
constexpr std::uint32_t RdataFoa(std::uint32_t rva) {
  return rva - 0x2000 + 0xA00;
}

constexpr std::uint32_t kExportRva = 0x2000;      // "rich.dll": ordinals 1 (Alpha) and 3 (Gamma); 2 is empty
constexpr std::uint32_t kImportRva = 0x2200;      // KERNEL32.dll (ExitProcess, ordinal 10), USER32.dll
constexpr std::uint32_t kRelocationRva = 0x2400;  // two blocks, 0x1C bytes
constexpr std::uint32_t kRelocationSize = 0x1C;
constexpr std::uint32_t kTlsRva = 0x2500;
constexpr std::uint32_t kResourceRva = 0x2800;  // types 3 (icon, ID 1) and 24 ("MAN", data in no section)
constexpr std::uint32_t kIconDataRva = 0x2900;
constexpr std::uint32_t kExceptionRva = 0x2700;      // PE32+ only: two RUNTIME_FUNCTION entries
constexpr std::uint32_t kDebugRva = 0x2780;          // a CodeView entry naming rich64.pdb (rich32.pdb)
constexpr std::uint32_t kDelayImportRva = 0x2A00;    // dbghelp.dll loaded late
constexpr std::uint32_t kBoundImportOffset = 0x300;  // in the headers, KERNEL32.dll bound
constexpr std::uint32_t kLoadConfigRva = 0x2C00;     // a load configuration up to GuardFlags

// Two sections, no directories.
test::ImagePlan PlainPlan();
// PlainPlan with all five directories filled in; `plan` may change the headers first.
std::vector<std::uint8_t> BuildRichImage(test::ImagePlan plan = PlainPlan());
// BuildRichImage with the debug (rich32.pdb), load configuration (a SafeSEH table of two
// handlers), bound import, IAT (KERNEL32.dll's two slots) and delay-load (dbghelp.dll) directories
// as the PE32+ image has them, in their 32-bit forms.
std::vector<std::uint8_t> BuildRichImageWithEveryDirectory();
// The same directories in a PE32+ image (ImageBase 0x140000000): 8-byte thunks and TLS addresses,
// one relocation block of a DIR64 entry (RVA 0x2008) and ABSOLUTE padding, an exception directory
// a debug directory, a delay-load directory and a load configuration.
std::vector<std::uint8_t> BuildRich64Image();
// PlainPlan with its NT headers at 0x100, a Rich header at 0x80 (three entries, the right
// checksum), a .NET header at RVA 0x2000 with its metadata root at RVA 0x2050 (three streams), and
// 0x30 bytes past the sections at 0x1A00: a certificate table of 0x20 bytes (one X.509 entry) and
// 0x10 more.
std::vector<std::uint8_t> BuildDotNetImage();
// Rewrites DataDirectory[index] of an image whose e_lfanew is 0x80.
void SetDirectory(std::vector<std::uint8_t>& image, std::size_t index, std::uint32_t rva, std::uint32_t size);

// One section, .text at RVA 0x1000 and file offset 0x400, running to the end of the file.
test::ImagePlan OneSectionPlan(std::uint32_t fileSize);
constexpr std::uint32_t OneSectionFoa(std::uint32_t rva) {
  return rva - 0x1000 + 0x400;
}
// `descriptors` import descriptors (below 2^16), each with its own start in one array of by-name
// thunk entries that runs on to the end of the section, every entry naming one 300-byte name:
// clicking every row walks the array again, and every entry would copy the name.
std::vector<std::uint8_t> SharedThunksImage(std::uint32_t fileSize, std::uint32_t descriptors);
// A DLL of 16 KiB that exports one function by a name of `length` bytes ('a' to 'z' over and
// over); its own name is "long.dll", or that many such bytes when `dllNameLength` is not 0.
std::vector<std::uint8_t> LongExportNameImage(std::size_t length, std::size_t dllNameLength = 0);

}  // namespace morvane::cli::testing
