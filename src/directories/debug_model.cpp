/*
 * Lists the debug directory's entries, one row each, and for CodeView entries follows the data
 * pointer to the record that names the PDB. DirectoryEntries settles how many entries are read,
 * BuildDebugTable reads their fields, and ReadCodeView decodes a record within both its declared
 * size and the file. A CodeView record that cannot be read costs only a note; its entry keeps its
 * row. Rows and path texts spend from one OutputBudget.
 */
#include "directories/debug_model.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

using pe::ImageDebugDirectory;

// The bytes 52 53 44 53 in file order, read as a little-endian number; the next constant is formed
// the same way.
constexpr std::uint32_t kRsds = 0x53445352;  // "RSDS"
constexpr std::uint32_t kNb10 = 0x3031424E;  // "NB10"

// For RSDS, id holds the GUID; for NB10, the 32-bit value at offset 8 in hexadecimal.
struct CodeView {
  std::string signature, id, age, path;
  bool pathCut = false;
};

// {Data1-Data2-Data3-Data4[0..1]-Data4[2..7]}, the first three fields little-endian.
std::string GuidText(pe::ByteView file, std::uint64_t at) {
  // Appended piece by piece: "{" + a temporary string trips MinGW GCC 12's false -Wrestrict at -O3.
  std::string text = "{";
  // The reads here are not tested: the caller must have made sure that 16 bytes are readable at
  // this position.
  text += Hex8(*file.u32(at));
  text += '-';
  text += Hex4(*file.u16(at + 4));
  text += '-';
  text += Hex4(*file.u16(at + 6));
  text += '-';
  // The last 8 bytes are written in file order, with a dash after the first two of them.
  for (std::uint64_t k = 8; k < 16; ++k) {
    if (k == 10) text += '-';
    text += table::Hex2(*file.u8(at + k));
  }
  return text + "}";
}

// The CodeView record of `size` bytes at file offset `at`, or none when its header is not whole in
// the file and in the record; the path ends at the record's end as well as at its zero byte.
std::optional<CodeView> ReadCodeView(pe::ByteView file, std::uint64_t at, std::uint32_t size,
                                     OutputBudget& budget) {
  const auto signature = file.u32(at);
  if (!signature) return std::nullopt;
  // The smaller end wins, so neither an oversized SizeOfData nor a record at the file's tail lets
  // the path run on.
  const std::uint64_t end = std::min<std::uint64_t>(file.size(), at + size);
  // The view starts at the file's first byte, not the record's, so file offsets stay valid in it
  // and canRead tests against the record's end.
  const pe::ByteView record(file.data(), static_cast<std::size_t>(end));
  CodeView view;
  std::uint64_t pathAt = 0;
  // Holds for NB10; the RSDS branch switches its path to UTF-8.
  TextEncoding encoding = TextEncoding::Gbk;
  // 24 bytes are the signature (4), the GUID (16) and the age (4); the path follows them.
  if (*signature == kRsds && record.canRead(at, 24)) {
    view = {"RSDS", GuidText(record, at + 4), Decimal(*record.u32(at + 20)), {}};
    pathAt = at + 24;
    encoding = TextEncoding::Utf8;
  } else if (*signature == kNb10 && record.canRead(at, 16)) {
    // The word at offset 4 is skipped; the id is at 8, the age at 12 and the path starts at 16.
    view = {"NB10", Hex8(*record.u32(at + 8)), Decimal(*record.u32(at + 12)), {}};
    pathAt = at + 16;
  } else {
    // Also taken by a known signature whose record is too short, such as RSDS with a size of 20.
    return std::nullopt;
  }
  FileText path = ReadFileText(record, pathAt, budget, encoding);
  view.path = std::move(path.text);
  view.pathCut = path.cut;
  return view;
}

}  // namespace

// The number is the index: 2 gives CODEVIEW, while 18 and anything above 20 give an empty text.
const char* DebugTypeName(std::uint32_t type) {
  static constexpr std::array<const char*, 21> kNames = {
      "UNKNOWN",    "COFF",        "CODEVIEW",
      "FPO",        "MISC",        "EXCEPTION",
      "FIXUP",      "OMAP_TO_SRC", "OMAP_FROM_SRC",
      "BORLAND",    "RESERVED10",  "CLSID",
      "VC_FEATURE", "POGO",        "ILTCG",
      "MPX",        "REPRO",       "EMBEDDED_PORTABLE_PDB",
      "",           "PDBCHECKSUM", "EX_DLLCHARACTERISTICS"};
  return type < kNames.size() ? kNames[type] : "";
}

table::TableModel BuildDebugTable(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildDebugTable(input, budget);
}

// An entry's number and file offset, IMAGE_DEBUG_DIRECTORY's fields (Version its two halves) with
// the Type's name after it, and a CodeView record's signature, GUID, age and PDB path.
constexpr table::Column kColumns[] = {
    {"Index", "序号"},
    {"Foa", "FOA"},
    {"Characteristics", "Characteristics"},
    {"TimeDateStamp", "TimeDateStamp"},
    {"Version", "Version"},
    {"Type", "Type"},
    {"TypeName", "类型"},
    {"SizeOfData", "SizeOfData"},
    {"AddressOfRawData", "AddressOfRawData"},
    {"PointerToRawData", "PointerToRawData"},
    {"CodeView", "CodeView"},
    {"Guid", "GUID"},
    {"Age", "Age"},
    {"PdbPath", "PdbPath"},
};

table::TableModel BuildDebugTable(const pe::DirectoryInput& input, OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kColumns);
  if (!input.directory || input.directorySize == 0) return table;

  constexpr std::uint64_t kEntrySize = sizeof(ImageDebugDirectory);
  const pe::ByteView file = input.base;
  // The field reads in the loop are not tested one by one, so they depend on this count covering
  // only entries that lie whole in the file.
  const std::uint64_t count = DirectoryEntries(input, kEntrySize, "debug directory", "entries", table.notes);
  for (std::uint64_t n = 0; n < count; ++n) {
    if (!budget.TakeRow()) {
      table.rowsCut = true;
      break;
    }
    const std::uint64_t at = *input.directory + n * kEntrySize;
    const auto field = [&](std::uint64_t offset) { return *file.u32(at + offset); };
    const std::uint32_t type = field(MORVANE_FIELD_OFFSET(ImageDebugDirectory, Type));
    const std::uint32_t size = field(MORVANE_FIELD_OFFSET(ImageDebugDirectory, SizeOfData));
    const std::uint32_t address = field(MORVANE_FIELD_OFFSET(ImageDebugDirectory, AddressOfRawData));
    const std::uint32_t pointer = field(MORVANE_FIELD_OFFSET(ImageDebugDirectory, PointerToRawData));
    // Two 4-digit hexadecimal halves: versions 1 and 2 give "0001.0002".
    const std::string version =
        Hex4(*file.u16(at + MORVANE_FIELD_OFFSET(ImageDebugDirectory, MajorVersion))) + "." +
        Hex4(*file.u16(at + MORVANE_FIELD_OFFSET(ImageDebugDirectory, MinorVersion)));
    // The last four cells stay empty unless a CodeView record fills them below.
    std::vector<std::string> row = {Hex8(static_cast<std::uint32_t>(n + 1)),
                                    Hex8(static_cast<std::uint32_t>(at)),
                                    Hex8(field(MORVANE_FIELD_OFFSET(ImageDebugDirectory, Characteristics))),
                                    Hex8(field(MORVANE_FIELD_OFFSET(ImageDebugDirectory, TimeDateStamp))),
                                    version,
                                    Hex8(type),
                                    DebugTypeName(type),
                                    Hex8(size),
                                    Hex8(address),
                                    Hex8(pointer),
                                    "",
                                    "",
                                    "",
                                    ""};
    // Type 2 is CODEVIEW. With a size of 0 there is no record to read, so the cells stay empty
    // without a note.
    if (type == 2 && size != 0) {
      // The file offset comes first; the RVA is translated only when the offset is 0.
      const std::optional<std::uint32_t> dataAt = pointer != 0 ? pointer : TranslateRvaField(input, address);
      if (const auto view = dataAt ? ReadCodeView(file, *dataAt, size, budget) : std::nullopt) {
        // The row is added at the end of the loop body, so the current row count is its index; 13
        // is the PdbPath column.
        if (view->pathCut) table.cutCells.emplace_back(table.rows.size(), 13);
        row[10] = view->signature;
        row[11] = view->id;
        row[12] = view->age;
        row[13] = view->path;
      } else {
        // When no position was found at all, the note gives it as 0.
        table.notes.push_back("debug entry " + std::to_string(n + 1) + ": its CodeView data at " +
                              HexNote(dataAt.value_or(0)) + " are not an RSDS or NB10 record in the file");
      }
    }
    table.AddRow(std::move(row), table::ByteRange{at, kEntrySize});
  }
  return table;
}

}  // namespace morvane::directories
