#include "directories/delay_import_model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "directories/import_model.h"
#include "directories/model_support.h"

namespace morvane::directories {

namespace {

constexpr std::uint64_t kDescriptorSize = 32;
constexpr std::uint32_t kRvaBased = 1;  // Attributes bit 0: the fields are RVAs

// The eight fields in their order: Attributes, DllNameRVA, ModuleHandleRVA, ImportAddressTableRVA,
// ImportNameTableRVA, BoundImportAddressTableRVA, UnloadInformationTableRVA, TimeDateStamp.
using Descriptor = std::array<std::uint32_t, 8>;
constexpr std::size_t kAttributes = 0, kDllName = 1, kNameTable = 4;

std::optional<Descriptor> ReadDescriptor(pe::ByteView file, std::uint64_t at) {
  if (!file.canRead(at, kDescriptorSize)) return std::nullopt;
  Descriptor d{};
  for (std::size_t k = 0; k < d.size(); ++k) d[k] = *file.u32(at + 4 * k);
  return d;
}

// What the old form's addresses are taken from: ImageBase; the RVA form's are RVAs already.
std::uint64_t AddressBase(const pe::DirectoryInput& input, const Descriptor& d) {
  return (d[kAttributes] & kRvaBased) ? 0 : input.layout.wideImageBase();
}

// The RVA that a field names, placed as the name table's entries are (AddressRva): in the old form a
// virtual address less ImageBase, or below ImageBase an RVA as it stands; none when it fits neither.
std::optional<std::uint32_t> FieldRva(const pe::DirectoryInput& input, const Descriptor& d,
                                      std::uint32_t value) {
  return AddressRva(value, AddressBase(input, d));
}

// The DLL name read at DllNameRVA, then the descriptor's fields by their names in the format.
constexpr table::Column kDllColumns[] = {
    {"DllName", "DllName"},
    {"Attributes", "Attributes"},
    {"DllNameRVA", "DllNameRVA"},
    {"ModuleHandleRVA", "ModuleHandleRVA"},
    {"ImportAddressTableRVA", "ImportAddressTableRVA"},
    {"ImportNameTableRVA", "ImportNameTableRVA"},
    {"BoundImportAddressTableRVA", "BoundImportAddressTableRVA"},
    {"UnloadInformationTableRVA", "UnloadInformationTableRVA"},
    {"TimeDateStamp", "TimeDateStamp"},
};

}  // namespace

table::TableModel BuildDelayDllTable(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildDelayDllTable(input, budget);
}

table::TableModel BuildDelayDllTable(const pe::DirectoryInput& input, OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kDllColumns);
  if (!input.directory) return table;
  const pe::ByteView file = input.base;
  const RvaTranslator translate(input);
  // Every step moves 32 bytes on and the file bounds the walk, so it ends.
  for (std::uint64_t at = *input.directory;; at += kDescriptorSize) {
    const auto number = [&] { return std::to_string(table.rows.size() + 1); };
    const std::optional<Descriptor> d = ReadDescriptor(file, at);
    if (!d) {
      table.notes.push_back("delay-load descriptor " + number() + " at " + HexNote(at) +
                            " runs past the end of the file; the list ends here");
      break;
    }
    if ((*d)[kDllName] == 0) break;
    const std::optional<std::uint32_t> nameRva = FieldRva(input, *d, (*d)[kDllName]);
    const std::optional<std::uint32_t> nameAt = nameRva ? translate.Field(*nameRva) : std::nullopt;
    if (!nameAt) {
      table.notes.push_back("delay-load descriptor " + number() + ": DllNameRVA " + HexNote((*d)[kDllName]) +
                            " is outside every section; the list ends here");
      break;
    }
    FileText name = ReadFileText(file, *nameAt, budget);
    if (name.cut) table.cutCells.emplace_back(table.rows.size(), 0);
    std::vector<std::string> row = {std::move(name.text)};
    for (const std::uint32_t field : *d) row.push_back(Hex8(field));
    table.rows.push_back(std::move(row));
  }
  return table;
}

table::TableModel BuildDelayThunkTable(const pe::DirectoryInput& input, int row) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildDelayThunkTable(input, row, budget);
}

table::TableModel BuildDelayThunkTable(const pe::DirectoryInput& input, int row, OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kThunkColumns);
  if (row < 0 || !input.directory) return table;
  const std::optional<Descriptor> d =
      ReadDescriptor(input.base, *input.directory + kDescriptorSize * static_cast<std::uint64_t>(row));
  if (!d) return table;
  const std::optional<std::uint32_t> nameTable = FieldRva(input, *d, (*d)[kNameTable]);
  if (!nameTable) return table;
  // Each entry is placed as the DLL name is: the old form's virtual addresses lose ImageBase.
  return BuildThunkTable(input, *nameTable,
                         "delay-load name table of row " + std::to_string(row + std::int64_t{1}), budget,
                         AddressBase(input, *d));
}

}  // namespace morvane::directories
