#pragma once
// What the viewer models share: the number texts of the lists and boxes, the names of a flags
// field's bits, texts read from the file, and RVA translation through a viewer's input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "directories/output_budget.h"
#include "pe/byte_view.h"
#include "pe/loaded_image.h"
#include "table/number_text.h"

namespace morvane::directories {

using table::Decimal;
using table::Hex16;
using table::Hex4;
using table::Hex8;
using table::HexPlain;

// The most bytes a text read from the file (a DLL or function name) may take: the longest
// decorated name the Windows compilers write (4,096 characters). Longer runs of non-zero bytes are
// cut there; the budget keeps many entries naming one long run linear in the file.
constexpr std::size_t kLongestFileText = 4096;

// A text read from the file, decoded from GBK to UTF-8, and whether it was cut short: at
// kLongestFileText bytes, or where the budget had no more room. A text that ends at the end of the
// file is whole.
struct FileText {
  std::string text;
  bool cut = false;
};

// How a text is stored in the file: in the ANSI code page (GBK, decoded), or in UTF-8 (kept as it is).
enum class TextEncoding { Gbk, Utf8 };

// The 8-bit text at offset up to its zero byte, the end of the file, kLongestFileText bytes or the
// budget's room, whichever comes first; its bytes are spent from the budget.
FileText ReadFileText(pe::ByteView file, std::uint64_t offset, OutputBudget& budget,
                      TextEncoding encoding = TextEncoding::Gbk);

// A copy of a text already read (and spent) for another row: its bytes are spent again, since the
// output holds them again. When the budget has too little room the copy is empty and cut.
FileText CopyText(const std::string& text, OutputBudget& budget);

// The file offset of rva through the input's layout; none when it cannot be placed (or there is no
// layout). RVA 0 lies in the headers, at offset 0. The layout reads its section table once, so a
// walk may translate an address per row.
std::optional<std::uint32_t> TranslateRva(const pe::DirectoryInput& input, std::uint32_t rva);
// The same for an RVA that a field of a structure holds, where 0 names nothing (no name, no table):
// none for 0 as for an RVA that cannot be placed.
std::optional<std::uint32_t> TranslateRvaField(const pe::DirectoryInput& input, std::uint32_t rva);

// The same translations as a function object, for the walks that pass it on; as cheap to make as a
// copy of the layout.
class RvaTranslator {
 public:
  explicit RvaTranslator(const pe::DirectoryInput& input) : layout_(input.layout) {}
  std::optional<std::uint32_t> operator()(std::uint32_t rva) const { return layout_.PlaceRva(rva); }
  std::optional<std::uint32_t> Field(std::uint32_t rva) const {
    if (rva == 0) return std::nullopt;
    return layout_.PlaceRva(rva);
  }

 private:
  pe::PeLayout layout_;
};

// A bit of a flags field and the name the PE/COFF format gives it.
struct FlagName {
  std::uint32_t bit;
  const char* name;
};
// The names of the bits of `flags` that `names` names, in the table's order, then `rest` (what the
// field holds beside them) when it is not empty; all joined by " | ".
std::string FlagsText(std::uint32_t flags, std::span<const FlagName> names, const std::string& rest = {});
// The bits of `flags` that `names` does not name.
std::uint32_t UnnamedBits(std::uint32_t flags, std::span<const FlagName> names);

// "0x" and at least eight hexadecimal digits: an offset or RVA in a note.
std::string HexNote(std::uint64_t value);

// How many whole records of recordSize bytes the file holds from offset on.
std::uint64_t RecordsInFile(pe::ByteView file, std::uint64_t offset, std::uint64_t recordSize);

// The entries of `entrySize` bytes that a directory's Size declares and the file holds whole (none
// when the directory is not there). When the file holds fewer, a note says so: "the NAME at OFFSET declares N
// ENTRIES; the file holds M".
std::uint64_t DirectoryEntries(const pe::DirectoryInput& input, std::uint64_t entrySize,
                               std::string_view name, std::string_view entries,
                               std::vector<std::string>& notes);

}  // namespace morvane::directories
