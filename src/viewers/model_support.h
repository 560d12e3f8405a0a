#pragma once
// What the viewer models share: the number texts of the lists and boxes, texts read from the
// file, and RVA translation through a viewer's input.

#include <cstdint>
#include <string>

#include "pe/byte_view.h"
#include "pe/loaded_image.h"

namespace morvane::viewers {

// "%08X": upper-case hexadecimal padded with zeros to eight digits.
std::string Hex8(std::uint32_t value);
// "%04X": upper-case hexadecimal padded to at least four digits.
std::string Hex4(std::uint32_t value);
// "%X": upper-case hexadecimal without leading zeros.
std::string HexPlain(std::uint32_t value);
// "%d": signed decimal.
std::string Decimal(std::int64_t value);

// The 8-bit text at offset up to its zero byte or the end of the file, decoded from GBK to UTF-8.
std::string FileText(pe::ByteView file, std::uint64_t offset);

// RvaToFoa through the input's layout; 0 (cannot be placed) when there is no layout.
std::uint32_t TranslateRva(const pe::DirectoryInput& input, std::uint32_t rva);

// How many whole records of recordSize bytes the file holds from offset on.
std::uint64_t RecordsInFile(pe::ByteView file, std::uint64_t offset, std::uint64_t recordSize);

}  // namespace morvane::viewers
