#include "directories/bound_import_model.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "directories/model_support.h"

namespace morvane::directories {

namespace {

constexpr std::uint64_t kRecordSize = 8;  // a descriptor and a forwarder reference alike

struct Record {
  std::uint32_t timeDateStamp;
  std::uint16_t offsetModuleName, count;  // the count is Reserved in a forwarder reference
};

}  // namespace

table::TableModel BuildBoundImportTable(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildBoundImportTable(input, budget);
}

// A row's number and file offset, the descriptor's (or forwarder reference's) fields, the module
// name read at OffsetModuleName, and on a reference's row the module of the descriptor it belongs to.
constexpr table::Column kColumns[] = {
    {"Index", "序号"},
    {"Foa", "FOA"},
    {"TimeDateStamp", "TimeDateStamp"},
    {"OffsetModuleName", "OffsetModuleName"},
    {"ModuleName", "ModuleName"},
    {"NumberOfModuleForwarderRefs", "NumberOfModuleForwarderRefs"},
    {"ForwardedFrom", "转发自"},
};

table::TableModel BuildBoundImportTable(const pe::DirectoryInput& input, OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kColumns);
  if (!input.directory || input.directorySize == 0) return table;
  const std::uint64_t directory = *input.directory;
  const pe::ByteView file = input.base;
  // Records lie within the directory's Size and the file; the walk reads each once.
  const std::uint64_t records =
      std::min<std::uint64_t>(input.directorySize / kRecordSize, RecordsInFile(file, directory, kRecordSize));
  const auto read = [&](std::uint64_t k) {
    const std::uint64_t at = directory + k * kRecordSize;
    return Record{*file.u32(at), *file.u16(at + 4), *file.u16(at + 6)};
  };
  const auto name = [&](std::uint16_t offset, std::size_t column) {
    FileText text = ReadFileText(file, directory + offset, budget);
    if (text.cut) table.cutCells.emplace_back(table.rows.size(), column);
    return std::move(text.text);
  };
  std::uint64_t k = 0;
  for (std::uint32_t number = 1;; ++number) {
    if (k >= records) {
      table.notes.push_back("the bound import directory at " + HexNote(directory) +
                            " ends before its zero descriptor (its Size or the end of the file)");
      break;
    }
    const Record descriptor = read(k);
    if (descriptor.timeDateStamp == 0 && descriptor.offsetModuleName == 0 && descriptor.count == 0) break;
    if (!budget.TakeRow()) {
      table.rowsCut = true;
      break;
    }
    const auto at = static_cast<std::uint32_t>(directory + k * kRecordSize);
    std::string module = name(descriptor.offsetModuleName, 4);
    table.AddRow({Hex8(number), Hex8(at), Hex8(descriptor.timeDateStamp), Hex4(descriptor.offsetModuleName),
                  module, Hex4(descriptor.count), ""},
                 table::ByteRange{at, kRecordSize});
    ++k;
    const std::uint64_t refs = std::min<std::uint64_t>(descriptor.count, records - k);
    if (refs < descriptor.count)
      table.notes.push_back("bound import descriptor " + std::to_string(number) + " declares " +
                            std::to_string(descriptor.count) + " forwarder references; the directory holds " +
                            std::to_string(refs));
    for (std::uint64_t r = 0; r < refs; ++r, ++k) {
      if (!budget.TakeRow()) {
        table.rowsCut = true;
        return table;
      }
      const Record ref = read(k);
      const auto refAt = static_cast<std::uint32_t>(directory + k * kRecordSize);
      std::string forwarder = name(ref.offsetModuleName, 4);
      // The descriptor's module name, read and spent once, is held again by every reference's row.
      FileText from = CopyText(module, budget);
      if (from.cut) table.cutCells.emplace_back(table.rows.size(), 6);
      table.AddRow({"", Hex8(refAt), Hex8(ref.timeDateStamp), Hex4(ref.offsetModuleName),
                    std::move(forwarder), "", std::move(from.text)},
                   table::ByteRange{refAt, kRecordSize});
    }
  }
  return table;
}

}  // namespace morvane::directories
