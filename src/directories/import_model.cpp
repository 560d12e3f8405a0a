/*
 * Reads the import directory at two levels: a list of DLLs with one row per descriptor, and the
 * thunk list of one chosen row. A row's number in the first list is its descriptor's index, which
 * BuildImportThunkTable uses to find the descriptor in the file again, so the DLL list must not
 * skip or reorder descriptors. NameOfThunk and BuildThunkTable take an address base for entries
 * that hold full addresses instead of RVAs.
 */
#include "directories/import_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

using pe::ImageImportDescriptor;

constexpr std::uint64_t kDescriptorSize = sizeof(ImageImportDescriptor);

// ReadDescriptor fills this by position, so the order of the members must match the order of its
// reads.
struct Descriptor {
  std::uint32_t originalFirstThunk, timeDateStamp, forwarderChain, name, firstThunk;
};

// The descriptor at `at`, or none when its 20 bytes are not all in the file.
std::optional<Descriptor> ReadDescriptor(pe::ByteView file, std::uint64_t at) {
  if (!file.canRead(at, kDescriptorSize)) return std::nullopt;
  const auto field = [&](std::uint64_t offset) { return *file.u32(at + offset); };
  return Descriptor{field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, OriginalFirstThunk)),
                    field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, TimeDateStamp)),
                    field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, ForwarderChain)),
                    field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, Name)),
                    field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, FirstThunk))};
}

}  // namespace

// IMAGE_IMPORT_DESCRIPTOR's fields, after the DLL name read at its Name (an RVA).
// " OriginalFirstThunk" keeps its leading blank, as the window has always shown it.
constexpr table::Column kDllColumns[] = {
    {"DllName", "DllName"},
    {"OriginalFirstThunk", " OriginalFirstThunk"},
    {"TimeDateStamp", "TimeDateStamp"},
    {"ForwarderChain", "ForwarderChain"},
    {"Name", "名称"},
    {"FirstThunk", "FirstThunk"},
};

// The titles are built once, on the first call, through the same SetColumns as the thunk tables,
// so the two cannot differ. The reference stays valid because the vector is static.
const std::vector<std::string>& ThunkColumns() {
  static const std::vector<std::string> titles = [] {
    table::TableModel table;
    table.SetColumns(kThunkColumns);
    return table.columns;
  }();
  return titles;
}

ImportDllList BuildImportDllTable(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildImportDllTable(input, budget);
}

ImportDllList BuildImportDllTable(const pe::DirectoryInput& input, OutputBudget& budget) {
  ImportDllList list;
  list.table.SetColumns(kDllColumns);
  if (!input.directory) return list;

  const pe::ByteView file = input.base;
  const RvaTranslator translate(input);
  // Every step moves 20 bytes on and the file bounds the walk, so it ends.
  for (std::uint64_t at = *input.directory;; at += kDescriptorSize) {
    // Counts from 1 and works because every descriptor passed so far has added a row: with 2 rows
    // listed, the one being read is number 3.
    const auto number = [&] { return std::to_string(list.table.rows.size() + 1); };
    const std::optional<Descriptor> d = ReadDescriptor(file, at);
    if (!d) {
      list.table.notes.push_back("import descriptor " + number() + " at " + HexNote(at) +
                                 " runs past the end of the file; the list ends here");
      break;
    }
    // Both fields must be 0 to end the list, since a descriptor with only a FirstThunk still has
    // an array to show. The other fields are not looked at. Only this exit sets endedAtTerminator,
    // which tells a complete list from one that stopped for another reason.
    if (d->originalFirstThunk == 0 && d->firstThunk == 0) {
      list.endedAtTerminator = true;
      break;
    }
    const std::optional<std::uint32_t> nameAt = translate.Field(d->name);
    if (!nameAt) {  // also a Name of 0: the rows before it stay
      list.table.notes.push_back("import descriptor " + number() + ": Name " + HexNote(d->name) +
                                 " is outside every section; the list ends here");
      // Stopping here, where skipping would also be possible, keeps row n on descriptor n.
      break;
    }
    if (!budget.TakeRow()) {
      list.table.rowsCut = true;
      break;
    }
    FileText dllName = ReadFileText(file, *nameAt, budget);
    // This runs before the row is added, so rows.size() is the new row's index; column 0 is the
    // DLL name.
    if (dllName.cut) list.table.cutCells.emplace_back(list.table.rows.size(), 0);
    list.table.rows.push_back({std::move(dllName.text), Hex8(d->originalFirstThunk), Hex8(d->timeDateStamp),
                               Hex8(d->forwarderChain), Hex8(d->name), Hex8(d->firstThunk)});
  }
  return list;
}

// Takes the base off a full address and leaves a smaller value as the RVA it already is: with base
// 0x400000, 0x402010 gives 0x2010, and 0x2010 stays 0x2010. A base of 0 changes nothing. A result
// above 32 bits cannot be an RVA and gives none.
std::optional<std::uint32_t> AddressRva(std::uint64_t value, std::uint64_t addressBase) {
  const std::uint64_t rva = value >= addressBase ? value - addressBase : value;
  if (rva > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(rva);
}

ThunkName NameOfThunk(pe::ByteView file, const RvaTranslator& translate, std::uint64_t value, bool wide,
                      std::uint64_t addressBase, OutputBudget& budget) {
  ThunkName name;
  // The flag is tested before anything is translated, because an entry that has it holds an
  // ordinal in its low 16 bits and no RVA: 0x80000010 in a PE32 image is ordinal 0x10.
  if (value & (wide ? pe::kOrdinalFlag64 : pe::kOrdinalFlag32)) {
    name.name = "Ordinal:" + HexPlain(value & 0xFFFF);
    return name;
  }
  const std::optional<std::uint32_t> rva = AddressRva(value, addressBase);
  const std::optional<std::uint32_t> byName = rva ? translate.Field(*rva) : std::nullopt;
  // An entry that leads nowhere in the file returns with hint and name both empty; the caller
  // still lists its value.
  if (!byName) return name;
  // The RVA leads to a 16-bit hint with the name right behind it, hence the 2 added below. When
  // the hint cannot be read, the name is not tried.
  if (const auto hint = file.u16(*byName)) {
    name.hint = Hex4(*hint);
    FileText text = ReadFileText(file, std::uint64_t{*byName} + 2, budget);
    name.name = std::move(text.text);
    name.cut = text.cut;
  }
  return name;
}

table::TableModel BuildThunkTable(const pe::DirectoryInput& input, std::uint32_t rva,
                                  const std::string& listName, OutputBudget& budget,
                                  std::uint64_t addressBase) {
  table::TableModel table;
  table.SetColumns(kThunkColumns);
  const pe::ByteView file = input.base;
  const RvaTranslator translate(input);
  const std::optional<std::uint32_t> first = translate.Field(rva);
  if (!first) {
    if (rva != 0)  // else there is no array, as in the terminating descriptor
      table.notes.push_back(listName + ": RVA " + HexNote(rva) + " is outside every section; no entries");
    return table;
  }

  // Entries follow one another in the file from the first one; later ones are not translated again.
  // A PE32+ image's entries are 8 bytes, with the ordinal flag in bit 63.
  const bool wide = input.layout.pe32Plus();
  const unsigned width = wide ? 8 : 4;
  // `rva` moves on only to be shown, while the file offset comes from `first` and `row`: at width
  // 8 the third entry is read 16 bytes after the first.
  for (std::uint32_t row = 0;; ++row, rva += width) {
    const std::uint64_t at = std::uint64_t{*first} + std::uint64_t{width} * row;
    const std::optional<std::uint64_t> value =
        wide ? file.u64(at) : std::optional<std::uint64_t>(file.u32(at));
    if (!value) {
      table.notes.push_back(listName + " runs past the end of the file at " + HexNote(at) + " (RVA " +
                            HexNote(rva) + ") before its zero entry; the list ends there");
      break;
    }
    // The zero entry is tested before the budget, so a list that ends just as the budget runs out
    // is not marked as cut.
    if (*value == 0) break;
    if (!budget.TakeRow()) {
      table.rowsCut = true;
      break;
    }
    ThunkName name = NameOfThunk(file, translate, *value, wide, addressBase, budget);
    // Column 4 is the name, the last cell of the row added next.
    if (name.cut) table.cutCells.emplace_back(table.rows.size(), 4);
    table.AddRow({Hex8(rva), Hex8(static_cast<std::uint32_t>(at)),
                  wide ? Hex16(*value) : Hex8(static_cast<std::uint32_t>(*value)), std::move(name.hint),
                  std::move(name.name)},
                 table::ByteRange{at, width});
  }
  return table;
}

// Each call starts with a fresh budget, so showing one DLL's list takes nothing from the next.
table::TableModel BuildImportThunkTable(const pe::DirectoryInput& input, int selectionMark) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildImportThunkTable(input, selectionMark, budget);
}

table::TableModel BuildImportThunkTable(const pe::DirectoryInput& input, int selectionMark,
                                        OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kThunkColumns);
  // A negative mark must be stopped before the cast below, which would turn -1 into a huge index.
  if (selectionMark < 0 || !input.directory) return table;

  const pe::ByteView file = input.base;
  // Row 2 reads the descriptor 40 bytes into the directory. The list of DLLs is not needed for
  // this, only its numbering.
  const std::optional<Descriptor> d =
      ReadDescriptor(file, *input.directory + kDescriptorSize * static_cast<std::uint64_t>(selectionMark));
  if (!d) return table;
  // The lookup table when there is one, else the address table as stored in the file.
  const std::uint32_t rva = d->originalFirstThunk != 0 ? d->originalFirstThunk : d->firstThunk;
  // The 64-bit 1 widens the sum, so the largest int cannot overflow when the row is numbered from
  // 1.
  return BuildThunkTable(input, rva, "thunk list of row " + std::to_string(selectionMark + std::int64_t{1}),
                         budget);
}

}  // namespace morvane::directories
