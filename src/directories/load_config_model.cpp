#include "directories/load_config_model.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "directories/model_support.h"
#include "header_tables/field_table.h"

namespace morvane::directories {

namespace {

using header_tables::FieldRow;

// IMAGE_LOAD_CONFIG_DIRECTORY32 and 64, field by field: name, offset, width.
constexpr FieldRow kFields32[] = {
    {"Size", 0x00, 4},
    {"TimeDateStamp", 0x04, 4},
    {"MajorVersion", 0x08, 2},
    {"MinorVersion", 0x0A, 2},
    {"GlobalFlagsClear", 0x0C, 4},
    {"GlobalFlagsSet", 0x10, 4},
    {"CriticalSectionDefaultTimeout", 0x14, 4},
    {"DeCommitFreeBlockThreshold", 0x18, 4},
    {"DeCommitTotalFreeThreshold", 0x1C, 4},
    {"LockPrefixTable", 0x20, 4},
    {"MaximumAllocationSize", 0x24, 4},
    {"VirtualMemoryThreshold", 0x28, 4},
    {"ProcessHeapFlags", 0x2C, 4},
    {"ProcessAffinityMask", 0x30, 4},
    {"CSDVersion", 0x34, 2},
    {"DependentLoadFlags", 0x36, 2},
    {"EditList", 0x38, 4},
    {"SecurityCookie", 0x3C, 4},
    {"SEHandlerTable", 0x40, 4},
    {"SEHandlerCount", 0x44, 4},
    {"GuardCFCheckFunctionPointer", 0x48, 4},
    {"GuardCFDispatchFunctionPointer", 0x4C, 4},
    {"GuardCFFunctionTable", 0x50, 4},
    {"GuardCFFunctionCount", 0x54, 4},
    {"GuardFlags", 0x58, 4},
    {"CodeIntegrity.Flags", 0x5C, 2},
    {"CodeIntegrity.Catalog", 0x5E, 2},
    {"CodeIntegrity.CatalogOffset", 0x60, 4},
    {"CodeIntegrity.Reserved", 0x64, 4},
    {"GuardAddressTakenIatEntryTable", 0x68, 4},
    {"GuardAddressTakenIatEntryCount", 0x6C, 4},
    {"GuardLongJumpTargetTable", 0x70, 4},
    {"GuardLongJumpTargetCount", 0x74, 4},
    {"DynamicValueRelocTable", 0x78, 4},
    {"CHPEMetadataPointer", 0x7C, 4},
    {"GuardRFFailureRoutine", 0x80, 4},
    {"GuardRFFailureRoutineFunctionPointer", 0x84, 4},
    {"DynamicValueRelocTableOffset", 0x88, 4},
    {"DynamicValueRelocTableSection", 0x8C, 2},
    {"Reserved2", 0x8E, 2},
    {"GuardRFVerifyStackPointerFunctionPointer", 0x90, 4},
    {"HotPatchTableOffset", 0x94, 4},
    {"Reserved3", 0x98, 4},
    {"EnclaveConfigurationPointer", 0x9C, 4},
    {"VolatileMetadataPointer", 0xA0, 4},
    {"GuardEHContinuationTable", 0xA4, 4},
    {"GuardEHContinuationCount", 0xA8, 4},
    {"GuardXFGCheckFunctionPointer", 0xAC, 4},
    {"GuardXFGDispatchFunctionPointer", 0xB0, 4},
    {"GuardXFGTableDispatchFunctionPointer", 0xB4, 4},
    {"CastGuardOsDeterminedFailureMode", 0xB8, 4},
    {"GuardMemcpyFunctionPointer", 0xBC, 4},
};

constexpr FieldRow kFields64[] = {
    {"Size", 0x00, 4},
    {"TimeDateStamp", 0x04, 4},
    {"MajorVersion", 0x08, 2},
    {"MinorVersion", 0x0A, 2},
    {"GlobalFlagsClear", 0x0C, 4},
    {"GlobalFlagsSet", 0x10, 4},
    {"CriticalSectionDefaultTimeout", 0x14, 4},
    {"DeCommitFreeBlockThreshold", 0x18, 8},
    {"DeCommitTotalFreeThreshold", 0x20, 8},
    {"LockPrefixTable", 0x28, 8},
    {"MaximumAllocationSize", 0x30, 8},
    {"VirtualMemoryThreshold", 0x38, 8},
    {"ProcessAffinityMask", 0x40, 8},
    {"ProcessHeapFlags", 0x48, 4},
    {"CSDVersion", 0x4C, 2},
    {"DependentLoadFlags", 0x4E, 2},
    {"EditList", 0x50, 8},
    {"SecurityCookie", 0x58, 8},
    {"SEHandlerTable", 0x60, 8},
    {"SEHandlerCount", 0x68, 8},
    {"GuardCFCheckFunctionPointer", 0x70, 8},
    {"GuardCFDispatchFunctionPointer", 0x78, 8},
    {"GuardCFFunctionTable", 0x80, 8},
    {"GuardCFFunctionCount", 0x88, 8},
    {"GuardFlags", 0x90, 4},
    {"CodeIntegrity.Flags", 0x94, 2},
    {"CodeIntegrity.Catalog", 0x96, 2},
    {"CodeIntegrity.CatalogOffset", 0x98, 4},
    {"CodeIntegrity.Reserved", 0x9C, 4},
    {"GuardAddressTakenIatEntryTable", 0xA0, 8},
    {"GuardAddressTakenIatEntryCount", 0xA8, 8},
    {"GuardLongJumpTargetTable", 0xB0, 8},
    {"GuardLongJumpTargetCount", 0xB8, 8},
    {"DynamicValueRelocTable", 0xC0, 8},
    {"CHPEMetadataPointer", 0xC8, 8},
    {"GuardRFFailureRoutine", 0xD0, 8},
    {"GuardRFFailureRoutineFunctionPointer", 0xD8, 8},
    {"DynamicValueRelocTableOffset", 0xE0, 4},
    {"DynamicValueRelocTableSection", 0xE4, 2},
    {"Reserved2", 0xE6, 2},
    {"GuardRFVerifyStackPointerFunctionPointer", 0xE8, 8},
    {"HotPatchTableOffset", 0xF0, 4},
    {"Reserved3", 0xF4, 4},
    {"EnclaveConfigurationPointer", 0xF8, 8},
    {"VolatileMetadataPointer", 0x100, 8},
    {"GuardEHContinuationTable", 0x108, 8},
    {"GuardEHContinuationCount", 0x110, 8},
    {"GuardXFGCheckFunctionPointer", 0x118, 8},
    {"GuardXFGDispatchFunctionPointer", 0x120, 8},
    {"GuardXFGTableDispatchFunctionPointer", 0x128, 8},
    {"CastGuardOsDeterminedFailureMode", 0x130, 8},
    {"GuardMemcpyFunctionPointer", 0x138, 8},
};

struct GuardFlag {
  std::uint32_t bit;
  const char* name;
};
constexpr GuardFlag kGuardFlags[] = {
    {0x00000100, "CF_INSTRUMENTED"},
    {0x00000200, "CFW_INSTRUMENTED"},
    {0x00000400, "CF_FUNCTION_TABLE_PRESENT"},
    {0x00000800, "SECURITY_COOKIE_UNUSED"},
    {0x00001000, "PROTECT_DELAYLOAD_IAT"},
    {0x00002000, "DELAYLOAD_IAT_IN_ITS_OWN_SECTION"},
    {0x00004000, "CF_EXPORT_SUPPRESSION_INFO_PRESENT"},
    {0x00008000, "CF_ENABLE_EXPORT_SUPPRESSION"},
    {0x00010000, "CF_LONGJUMP_TABLE_PRESENT"},
    {0x00020000, "RF_INSTRUMENTED"},
    {0x00040000, "RF_ENABLE"},
    {0x00080000, "RF_STRICT"},
    {0x00100000, "RETPOLINE_PRESENT"},
    {0x00400000, "EH_CONTINUATION_TABLE_PRESENT"},
    {0x00800000, "XFG_ENABLED"},
    {0x01000000, "CASTGUARD_PRESENT"},
    {0x02000000, "MEMCPY_PRESENT"},
};

}  // namespace

std::string GuardFlagsText(std::uint32_t flags) {
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += " | ";
    text += part;
  };
  for (const GuardFlag& flag : kGuardFlags)
    if (flags & flag.bit) add(flag.name);
  if (flags >> 28) add("stride " + std::to_string(flags >> 28));
  return text;
}

LoadConfigModel BuildLoadConfigModel(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildLoadConfigModel(input, budget);
}

LoadConfigModel BuildLoadConfigModel(const pe::DirectoryInput& input, OutputBudget& budget) {
  LoadConfigModel model;
  model.fields.columns = header_tables::FieldColumns();
  model.fields.columns.emplace_back("说明");
  model.handlers.columns = {"序号", "RVA", "FOA"};
  if (input.directory == 0) return model;

  const pe::ByteView file = input.base;
  const bool wide = input.layout.pe32Plus();
  const std::span<const FieldRow> layout = wide ? std::span<const FieldRow>(kFields64) : kFields32;
  // The structure's own Size says which fields it has; Size itself is always shown.
  const std::uint32_t size = file.u32(input.directory).value_or(0);
  std::uint64_t handlerTable = 0, handlerCount = 0;
  for (const FieldRow& row : layout) {
    if (row.offset != 0 && row.offset + row.width > size) break;
    std::vector<std::string> cells = header_tables::FieldCells(file, input.directory, row);
    const std::string_view name = row.name;
    const std::uint64_t value =
        header_tables::ReadWord(file, std::uint64_t{input.directory} + row.offset, row.width).value_or(0);
    cells.push_back(name == "GuardFlags" ? GuardFlagsText(static_cast<std::uint32_t>(value)) : std::string());
    if (name == "SEHandlerTable") handlerTable = value;
    if (name == "SEHandlerCount") handlerCount = value;
    model.fields.AddRow(std::move(cells), header_tables::FieldBytes(input.directory, row));
  }
  if (const std::size_t shown = model.fields.rows.size();
      shown < layout.size() && layout[shown].offset < size)
    model.fields.notes.push_back("the load configuration's Size " + HexNote(size) +
                                 " ends inside its field " + layout[shown].name);

  // The SafeSEH table: RVAs of 4 bytes, at a virtual address. x64 images keep their handlers in
  // the exception directory and leave these fields 0.
  const std::uint64_t base = input.layout.wideImageBase();
  if (wide || handlerTable < base || handlerCount == 0) return model;
  const std::uint64_t tableRva = handlerTable - base;
  const std::uint32_t tableAt =
      tableRva <= UINT32_MAX ? TranslateRva(input, static_cast<std::uint32_t>(tableRva)) : 0;
  if (tableAt == 0) {
    model.handlers.notes.push_back("SEHandlerTable " + HexNote(handlerTable) + " is outside every section");
    return model;
  }
  const std::uint64_t count = std::min(handlerCount, RecordsInFile(file, tableAt, 4));
  if (count < handlerCount)
    model.handlers.notes.push_back("SEHandlerCount is " + std::to_string(handlerCount) + "; the file holds " +
                                   std::to_string(count) + " entries from " + HexNote(tableAt));
  for (std::uint64_t k = 0; k < count; ++k) {
    if (!budget.TakeRow()) {
      model.handlers.rowsCut = true;
      break;
    }
    const std::uint32_t handler = *file.u32(tableAt + 4 * k);
    model.handlers.rows.push_back(
        {Hex8(static_cast<std::uint32_t>(k + 1)), Hex8(handler), Hex8(TranslateRva(input, handler))});
  }
  return model;
}

}  // namespace morvane::directories
