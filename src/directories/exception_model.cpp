/*
 * Lists the RUNTIME_FUNCTION entries of an x64 image as table rows. The machine in the file header
 * is checked first; DirectoryEntries then gives the number of entries to read and may add its own
 * notes to the table, and the loop turns each entry into a row that carries its byte range.
 */
#include "directories/exception_model.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

// An entry's number and file offset, and RUNTIME_FUNCTION's three fields.
constexpr table::Column kColumns[] = {
    {"Index", "序号"},
    {"Foa", "FOA"},
    {"BeginAddress", "BeginAddress"},
    {"EndAddress", "EndAddress"},
    {"UnwindInfoAddress", "UnwindInfoAddress"},
};

table::TableModel BuildExceptionTable(const pe::DirectoryInput& input) {
  using pe::ImageRuntimeFunctionEntry;
  table::TableModel table;
  table.SetColumns(kColumns);
  // The columns are set before this return, so an image without the directory still gets the
  // headings.
  if (!input.directory || input.directorySize == 0) return table;
  // The entries are x64 RUNTIME_FUNCTIONs only in an x64 image: ARM64's are 8 bytes of another
  // shape, and read as x64 entries they would be a list of wrong addresses.
  const std::uint16_t machine =
      input.base
          .u16(std::uint64_t{input.layout.fileHeader()} + MORVANE_FIELD_OFFSET(pe::ImageFileHeader, Machine))
          .value_or(0);
  // A Machine field that cannot be read counts as 0, so it ends here with a note as well.
  if (machine != pe::kMachineAmd64) {
    table.notes.push_back("exception directory: machine " + HexNote(machine) + " is not x64 (" +
                          HexNote(pe::kMachineAmd64) + "); its entries are not listed");
    return table;
  }

  constexpr std::uint64_t kEntrySize = sizeof(ImageRuntimeFunctionEntry);
  const pe::ByteView file = input.base;
  const std::uint64_t count =
      DirectoryEntries(input, kEntrySize, "exception directory", "entries", table.notes);
  table.rows.reserve(static_cast<std::size_t>(count));
  table.rowBytes.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t n = 0; n < count; ++n) {
    // Entry n starts 12 * n bytes into the directory: with the directory at 0x400, n = 2 is read
    // at 0x418 and numbered 3.
    const std::uint64_t at = *input.directory + n * kEntrySize;
    // The dereference has no check of its own: it relies on `count` covering only entries that lie
    // whole in the file.
    const auto field = [&](std::uint64_t offset) { return Hex8(*file.u32(at + offset)); };
    table.AddRow({Hex8(static_cast<std::uint32_t>(n + 1)), Hex8(static_cast<std::uint32_t>(at)),
                  field(MORVANE_FIELD_OFFSET(ImageRuntimeFunctionEntry, BeginAddress)),
                  field(MORVANE_FIELD_OFFSET(ImageRuntimeFunctionEntry, EndAddress)),
                  field(MORVANE_FIELD_OFFSET(ImageRuntimeFunctionEntry, UnwindInfoAddress))},
                 table::ByteRange{at, kEntrySize});
  }
  return table;
}

}  // namespace morvane::directories
