/*
 * Reads the COR20 header field by field, follows its MetaData address to the metadata root, and
 * from there walks the stream headers, filling one table at each stage. A stage runs only if the
 * one before gave it a position: a zero or untranslatable address, or a root without the BSJB
 * signature, leaves the later tables with no further rows. Header fields are listed even where the
 * file ends early, with empty values. The version text, stream names and stream rows draw on the
 * shared OutputBudget.
 */
#include "directories/clr_model.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "directories/model_support.h"
#include "header_tables/field_table.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

using header_tables::FieldRow;
using pe::ImageCor20Header;

// Decides how the EntryPointToken field is read: as an RVA when set, as a metadata token when
// clear.
constexpr std::uint32_t kNativeEntryPoint = 0x00000010;
// The file holds the bytes 42 53 4A 42, read here as one little-endian number.
constexpr std::uint32_t kBsjb = 0x424A5342;     // "BSJB"
constexpr std::uint64_t kStreamNameBytes = 32;  // the longest name, its zero byte included

// A stream header's number, name, Offset (from the metadata root) and Size, and where it lies.
constexpr table::Column kStreamColumns[] = {
    {"Index", "序号"}, {"Name", "名称"}, {"Offset", "Offset"}, {"Size", "Size"}, {"Foa", "FOA"},
};

// Name, offset from the header's start and width in bytes. BuildClrModel chooses its explanations
// by these names, the ending ".VirtualAddress" included, so renaming a field can silently drop its
// note.
constexpr FieldRow kHeaderFields[] = {
    {"cb", 0x00, 4},
    {"MajorRuntimeVersion", 0x04, 2},
    {"MinorRuntimeVersion", 0x06, 2},
    {"MetaData.VirtualAddress", 0x08, 4},
    {"MetaData.Size", 0x0C, 4},
    {"Flags", 0x10, 4},
    {"EntryPointToken", 0x14, 4},
    {"Resources.VirtualAddress", 0x18, 4},
    {"Resources.Size", 0x1C, 4},
    {"StrongNameSignature.VirtualAddress", 0x20, 4},
    {"StrongNameSignature.Size", 0x24, 4},
    {"CodeManagerTable.VirtualAddress", 0x28, 4},
    {"CodeManagerTable.Size", 0x2C, 4},
    {"VTableFixups.VirtualAddress", 0x30, 4},
    {"VTableFixups.Size", 0x34, 4},
    {"ExportAddressTableJumps.VirtualAddress", 0x38, 4},
    {"ExportAddressTableJumps.Size", 0x3C, 4},
    {"ManagedNativeHeader.VirtualAddress", 0x40, 4},
    {"ManagedNativeHeader.Size", 0x44, 4},
};
// The last field starts at 0x44 and is 4 bytes wide, so the list covers the header exactly to
// 0x48.
static_assert(sizeof(ImageCor20Header) == 0x48);

constexpr FlagName kClrFlags[] = {
    {0x00000001, "ILONLY"},
    {0x00000002, "32BITREQUIRED"},
    {0x00000004, "IL_LIBRARY"},
    {0x00000008, "STRONGNAMESIGNED"},
    {kNativeEntryPoint, "NATIVE_ENTRYPOINT"},
    {0x00010000, "TRACKDEBUGDATA"},
    {0x00020000, "32BITPREFERRED"},
};

// A metadata token: the table in its high byte, the row below.
std::string TokenText(std::uint32_t token) {
  // 0x06000001 has 0x06 in its high byte and 1 in the 24 bits below, giving "MethodDef #1".
  const std::uint32_t table = token >> 24;
  const std::string row = std::to_string(token & 0x00FFFFFF);
  if (table == 0x06) return "MethodDef #" + row;
  if (table == 0x26) return "File #" + row;
  // Other tables are shown by number: 0x01000002 becomes "table 01 #2".
  return "table " + table::Hex2(static_cast<std::uint8_t>(table)) + " #" + row;
}

// An address that does not translate gives an empty text, so the cell simply has no note.
std::string FoaText(const pe::DirectoryInput& input, std::uint32_t rva) {
  const std::optional<std::uint32_t> foa = TranslateRvaField(input, rva);
  return foa ? "FOA " + Hex8(*foa) : std::string();
}

// 5 becomes 8 and 8 stays 8. The 64-bit type matters for lengths read from the file: 0xFFFFFFFF
// rounds up to 0x100000000 rather than wrapping to 0.
std::uint64_t RoundUp4(std::uint64_t value) {
  return (value + 3) & ~std::uint64_t{3};
}

// Adds the row of the word of `width` bytes at `at`, with its note.
void AddWordRow(table::TableModel& rows, pe::ByteView file, std::uint64_t at, const char* name,
                unsigned width, std::string note = {}) {
  // The field's own offset is 0 because the position passed in is already that of the word.
  const FieldRow field{name, 0, width};
  std::vector<std::string> cells = header_tables::FieldCells(file, static_cast<std::uint32_t>(at), field);
  // The note is the last cell, under the meaning column that BuildClrModel adds after the field
  // columns.
  cells.push_back(std::move(note));
  rows.AddRow(std::move(cells), header_tables::FieldBytes(static_cast<std::uint32_t>(at), field));
}

// The stream headers after the root's Streams count, at `at`.
void ReadStreams(const pe::DirectoryInput& input, std::uint64_t root, std::uint64_t at, std::uint32_t count,
                 OutputBudget& budget, table::TableModel& streams) {
  const pe::ByteView file = input.base;
  for (std::uint32_t n = 0; n < count; ++n) {
    // Both reads may come back empty at the end of the file, so neither is used before the test
    // below.
    const auto offset = file.u32(at);
    const auto size = file.u32(at + 4);
    // The name ends at its zero byte within 32 bytes and the file.
    std::uint64_t length = 0;
    while (length < kStreamNameBytes && file.u8(at + 8 + length).value_or(0) != 0) ++length;
    // The name loop treats a byte past the file as zero and stops there, so the end byte is read
    // again to tell a real terminator from the file's end.
    if (!offset || !size || length == kStreamNameBytes || !file.u8(at + 8 + length)) {
      streams.notes.push_back("stream header " + std::to_string(n + 1) + " of " + std::to_string(count) +
                              " at " + HexNote(at) +
                              " is not whole in the file or its name has no end within 32 bytes");
      // The walk cannot skip a broken header, because the next one's position depends on this
      // name's length.
      return;
    }
    if (!budget.TakeRow()) {
      streams.rowsCut = true;
      return;
    }
    // Ends just before the name's zero byte but starts at the file's first byte, so file offsets
    // still work as positions in it.
    const pe::ByteView name(file.data(), static_cast<std::size_t>(at + 8 + length));
    // The sum is 64-bit, so a huge Offset lands past the file instead of wrapping. Such a stream
    // is still listed, with an empty FOA and no byte range.
    const std::uint64_t foa = root + *offset;
    const bool placed = foa < file.size();
    streams.AddRow({Hex8(n + 1), ReadFileText(name, at + 8, budget).text, Hex8(*offset), Hex8(*size),
                    placed ? Hex8(static_cast<std::uint32_t>(foa)) : std::string()},
                   placed ? std::optional(table::ByteRange{foa, *size}) : std::nullopt);
    // The name with its zero byte is padded to 4. "#~" takes 3 bytes, padded to 4, so the next
    // header is 12 bytes on; "#Strings" takes 9, padded to 12, so it is 20 bytes on.
    at += 8 + RoundUp4(length + 1);
  }
}

void ReadMetadataRoot(const pe::DirectoryInput& input, std::uint32_t root, OutputBudget& budget,
                      ClrModel& model) {
  const pe::ByteView file = input.base;
  table::TableModel& rows = model.metadata;
  const auto signature = file.u32(root);
  // Added before the test, so a wrong signature can still be seen beside the note.
  AddWordRow(rows, file, root, "Signature", 4, signature == kBsjb ? "BSJB" : "");
  // An empty read also differs from kBsjb, so a root too close to the file's end stops here as
  // well.
  if (signature != kBsjb) {
    rows.notes.push_back("the metadata root at " + HexNote(root) + " does not start with \"BSJB\"");
    return;
  }
  AddWordRow(rows, file, root + 4, "MajorVersion", 2);
  AddWordRow(rows, file, root + 6, "MinorVersion", 2);
  AddWordRow(rows, file, root + 8, "Reserved", 4);
  AddWordRow(rows, file, root + 12, "Length", 4);
  const std::uint64_t length = RoundUp4(file.u32(std::uint64_t{root} + 12).value_or(0));
  const std::uint64_t version = std::uint64_t{root} + 16;
  const std::uint64_t flags = version + length;
  // The 4 bytes are the Flags and Streams words after the version string; this test is what allows
  // Streams to be read below without another.
  if (flags + 4 > file.size()) {
    rows.notes.push_back("the metadata root's version string of " + std::to_string(length) + " bytes at " +
                         HexNote(version) + " runs past the end of the file");
    return;
  }
  // Cuts the view at the end of the version field, so a string without a zero byte cannot run on
  // into Flags.
  const pe::ByteView versionBytes(file.data(), static_cast<std::size_t>(flags));
  FileText text = ReadFileText(versionBytes, version, budget, TextEncoding::Utf8);
  // The index is that of the row added next, and 3 is its value cell.
  if (text.cut) rows.cutCells.emplace_back(rows.rows.size(), 3);
  // Built by hand because the field's width comes from the file.
  rows.AddRow({"Version", Hex8(static_cast<std::uint32_t>(version)), "Byte[" + std::to_string(length) + "]",
               std::move(text.text), ""},
              table::ByteRange{version, length});
  AddWordRow(rows, file, flags, "Flags", 2);
  AddWordRow(rows, file, flags + 2, "Streams", 2);
  // The stream headers follow directly on the 2-byte Streams word.
  ReadStreams(input, root, flags + 4, *file.u16(flags + 2), budget, model.streams);
}

}  // namespace

std::string ClrFlagsText(std::uint32_t flags) {
  // Bits without a name are not lost: 0x21 gives ILONLY, and the remaining 0x20 is passed on as
  // hexadecimal.
  const std::uint32_t unnamed = UnnamedBits(flags, kClrFlags);
  return FlagsText(flags, kClrFlags, unnamed != 0 ? Hex8(unnamed) : std::string());
}

ClrModel BuildClrModel(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildClrModel(input, budget);
}

ClrModel BuildClrModel(const pe::DirectoryInput& input, OutputBudget& budget) {
  ClrModel model;
  model.header.SetColumns(header_tables::kFieldColumns);
  model.header.AddColumn(header_tables::kMeaningColumn);
  model.metadata.SetColumns(header_tables::kFieldColumns);
  model.metadata.AddColumn(header_tables::kMeaningColumn);
  model.streams.SetColumns(kStreamColumns);
  if (!input.directory) return model;

  const pe::ByteView file = input.base;
  const std::uint32_t at = *input.directory;
  // Only a note: the loop below still lists all the fields.
  if (!file.canRead(at, sizeof(ImageCor20Header)))
    model.header.notes.push_back("the COR20 header at " + HexNote(at) + " is cut by the end of the file");
  // A field past the end of the file reads as 0, so a cut header counts as not native and, if
  // MetaData is missing, as having no metadata.
  const auto field = [&](std::uint64_t offset) { return file.u32(at + offset).value_or(0); };
  const std::uint32_t flags = field(MORVANE_FIELD_OFFSET(ImageCor20Header, Flags));
  const bool native = (flags & kNativeEntryPoint) != 0;
  for (const FieldRow& row : kHeaderFields) {
    const std::string_view name = row.name;
    // Only the copy is renamed; the tests below use the original name, so they still recognise
    // EntryPointToken.
    FieldRow shown = row;
    if (name == "EntryPointToken" && native) shown.name = "EntryPointRVA";
    std::vector<std::string> cells = header_tables::FieldCells(file, at, shown);
    const std::uint32_t value = static_cast<std::uint32_t>(
        header_tables::ReadWord(file, std::uint64_t{at} + row.offset, row.width).value_or(0));
    std::string note;
    if (cells[3].empty()) {
      // beyond the end of the file: no value to explain
    } else if (name == "MajorRuntimeVersion") {
      // The read at 0x06 takes 4 bytes and the mask keeps the lower 2, the minor version: 2 and 5
      // give "2.5".
      note = std::to_string(value) + "." + std::to_string(field(0x06) & 0xFFFF);
    } else if (name == "Flags") {
      note = ClrFlagsText(value);
    } else if (name == "EntryPointToken") {
      // A token of 0 refers to no row, so it gets no note.
      note = native ? FoaText(input, value) : value != 0 ? TokenText(value) : "";
    } else if (name.ends_with(".VirtualAddress")) {
      note = FoaText(input, value);
    }
    cells.push_back(std::move(note));
    model.header.AddRow(std::move(cells), header_tables::FieldBytes(at, row));
  }

  const std::uint32_t metadata = field(MORVANE_FIELD_OFFSET(ImageCor20Header, MetaData));
  // Zero means there is no metadata to follow, which is not worth a note; an address that fails to
  // translate is.
  if (metadata == 0) return model;
  const std::optional<std::uint32_t> root = TranslateRva(input, metadata);
  if (!root) {
    model.metadata.notes.push_back("MetaData.VirtualAddress " + HexNote(metadata) +
                                   " is outside every section");
    return model;
  }
  ReadMetadataRoot(input, *root, budget, model);
  return model;
}

}  // namespace morvane::directories
