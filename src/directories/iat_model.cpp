/*
 * Lists the slots of the import address table with the DLL and function each belongs to. NameSlots
 * first walks the import descriptors and fills a map from slot number to names; BuildIatTable then
 * walks the slots in order and takes the names out of the map. Both passes draw on the same
 * budget, naming first, so what the names use up is no longer there for the rows.
 */
#include "directories/iat_model.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "directories/import_model.h"
#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

using pe::ImageImportDescriptor;

struct SlotName {
  std::string dll, function;
  bool dllCut = false;  // the copy of the DLL name found the budget spent
};

// Names the slots (of `slots`) that each import descriptor's FirstThunk array covers.
std::unordered_map<std::uint64_t, SlotName> NameSlots(const pe::DirectoryInput& imports, std::uint32_t iatRva,
                                                      unsigned width, std::uint64_t slots,
                                                      OutputBudget& budget) {
  std::unordered_map<std::uint64_t, SlotName> names;
  if (!imports.directory) return names;
  const pe::ByteView file = imports.base;
  const RvaTranslator translate(imports);
  const bool wide = width == 8;
  const auto read = [&](std::uint64_t at) {
    // Converting the 32-bit optional gives both widths one type and keeps a failed read empty
    // instead of turning it into 0.
    return wide ? file.u64(at) : std::optional<std::uint64_t>(file.u32(at));
  };
  // canRead bounds the walk: each step moves one descriptor on, so a directory without a
  // terminator stops at the end of the file.
  for (std::uint64_t at = *imports.directory; file.canRead(at, sizeof(ImageImportDescriptor));
       at += sizeof(ImageImportDescriptor)) {
    const auto field = [&](std::uint64_t offset) { return *file.u32(at + offset); };
    const std::uint32_t lookup = field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, OriginalFirstThunk));
    const std::uint32_t first = field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, FirstThunk));
    if (lookup == 0 && first == 0) break;
    // An array that starts below the table or between two slots is passed over whole. With iatRva
    // 0x2000 and width 4, a FirstThunk of 0x2010 starts at slot 4, while 0x2012 is skipped. The
    // first test must come first, as the unsigned difference would wrap.
    if (first < iatRva || (first - iatRva) % width != 0) continue;
    const auto nameAt = translate.Field(field(MORVANE_FIELD_OFFSET(ImageImportDescriptor, Name)));
    const std::string dll = nameAt ? ReadFileText(file, *nameAt, budget).text : std::string();
    const std::optional<std::uint32_t> entriesAt = translate.Field(lookup != 0 ? lookup : first);
    if (!entriesAt) continue;
    for (std::uint64_t slot = (first - iatRva) / width, k = 0; slot < slots; ++slot, ++k) {
      const auto value = read(*entriesAt + k * width);
      // TakeRow is tested last, so the zero entry that ends an array uses no row.
      if (!value || *value == 0 || !budget.TakeRow()) break;
      // The name was spent once when read; every further slot's row holds it again.
      FileText copy = k == 0 ? FileText{dll, false} : CopyText(dll, budget);
      // When two descriptors cover the same slot, the later one's names replace the earlier one's.
      // The address base of 0 means that entries are taken as RVAs as they stand.
      names[slot] = {std::move(copy.text), NameOfThunk(file, translate, *value, wide, 0, budget).name,
                     copy.cut};
    }
  }
  return names;
}

}  // namespace

table::TableModel BuildIatTable(const pe::DirectoryInput& iat) {
  OutputBudget budget = OutputBudget::ForFile(iat.base.size());
  return BuildIatTable(iat, budget);
}

// A slot's RVA, file offset and value, and the DLL and function it belongs to.
constexpr table::Column kColumns[] = {
    {"Rva", "RVA"}, {"Foa", "FOA"}, {"Value", "Value"}, {"DllName", "DllName"}, {"ApiName", "ApiName"},
};

table::TableModel BuildIatTable(const pe::DirectoryInput& iat, OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kColumns);
  if (!iat.directory || iat.directorySize == 0) return table;
  const bool wide = iat.layout.pe32Plus();
  const unsigned width = wide ? 8 : 4;
  const pe::ByteView file = iat.base;
  const std::uint64_t count = DirectoryEntries(iat, width, "import address table", "slots", table.notes);
  const auto index = [](pe::DataDirectoryIndex entry) { return static_cast<std::uint32_t>(entry); };
  const std::uint32_t iatRva = iat.layout.directoryRva(index(pe::DataDirectoryIndex::Iat));
  // The copy shares the file and layout and changes only `directory`. Its directorySize is still
  // that of the address table, so NameSlots must not use it as the import directory's size.
  pe::DirectoryInput imports = iat;
  imports.directory = iat.layout.PlaceDirectory(index(pe::DataDirectoryIndex::Import));
  std::unordered_map<std::uint64_t, SlotName> names = NameSlots(imports, iatRva, width, count, budget);
  for (std::uint64_t k = 0; k < count; ++k) {
    if (!budget.TakeRow()) {
      table.rowsCut = true;
      break;
    }
    const std::uint64_t at = *iat.directory + k * width;
    // Both dereferences rely on `count` covering only slots that lie whole in the file.
    const std::uint64_t value = wide ? *file.u64(at) : *file.u32(at);
    SlotName name;
    // Moving the names out of the map is fine because each k is looked up once.
    if (const auto found = names.find(k); found != names.end()) name = std::move(found->second);
    if (name.dllCut) table.cutCells.emplace_back(table.rows.size(), 3);
    table.AddRow({Hex8(static_cast<std::uint32_t>(iatRva + k * width)), Hex8(static_cast<std::uint32_t>(at)),
                  wide ? Hex16(value) : Hex8(static_cast<std::uint32_t>(value)), std::move(name.dll),
                  std::move(name.function)},
                 table::ByteRange{at, width});
  }
  return table;
}

}  // namespace morvane::directories
