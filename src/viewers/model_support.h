#pragma once
// What the viewer models share: the number texts of the lists and boxes, texts read from the
// file, and RVA translation through a viewer's input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pe/byte_view.h"
#include "pe/loaded_image.h"
#include "pe/rva_lookup.h"
#include "table/number_text.h"

namespace morvane::viewers {

using table::Decimal;
using table::Hex4;
using table::Hex8;
using table::HexPlain;

// The most bytes a text read from the file (a DLL or function name) may take: about what a
// list-view cell shows (259 characters), and far more than names in sound images need. Without a
// limit, a table whose entries all point at one long run of non-zero bytes would copy that run
// once per entry: work and memory would grow with the square of the file's size.
constexpr std::size_t kLongestFileText = 256;

// The 8-bit text at offset up to its zero byte, the end of the file or kLongestFileText bytes,
// decoded from GBK to UTF-8.
std::string FileText(pe::ByteView file, std::uint64_t offset);

// RvaToFoa through the input's layout; 0 (cannot be placed) when there is no layout.
std::uint32_t TranslateRva(const pe::DirectoryInput& input, std::uint32_t rva);

// The same translation for a walk that translates an address per entry: the section table is
// read once, so that a table of many sections does not multiply the walk's work.
class RvaTranslator {
 public:
  explicit RvaTranslator(const pe::DirectoryInput& input);
  std::uint32_t operator()(std::uint32_t rva) const { return lookup_ ? lookup_->RvaToFoa(rva) : 0; }

 private:
  std::optional<pe::RvaLookup> lookup_;
};

// How many whole records of recordSize bytes the file holds from offset on.
std::uint64_t RecordsInFile(pe::ByteView file, std::uint64_t offset, std::uint64_t recordSize);

}  // namespace morvane::viewers
