/*
 * Reads the load configuration directory field by field and, for a PE32 image, the SafeSEH handler
 * table that two of those fields describe. The field pass has to come first: it lays out the
 * structure at the image's width, stops where the declared Size ends, and picks up the table's
 * address and count on its way. The handler pass then turns that address into a file offset and
 * lists the entries. Only handler rows are drawn from the budget. Truncated or unplaceable data
 * ends up as notes beside the rows that could be read.
 */
#include "directories/load_config_model.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "directories/model_support.h"
#include "header_tables/field_table.h"

namespace morvane::directories {

namespace {

using header_tables::FieldRow;

// IMAGE_LOAD_CONFIG_DIRECTORY32 and 64, field by field: name, offset in each, width in a PE32 image,
// and whether it is 8 bytes wide in a PE32+ image (an address, a size or a count).
struct Field {
  const char* name;
  std::uint32_t offset32, offset64;
  unsigned width;
  // Has no effect in a PE32 image, where `width` alone counts.
  bool wide = false;
};
// The builder below finds GuardFlags, SEHandlerTable and SEHandlerCount by comparing these names,
// so a changed spelling would silently lose the decoding or the handler list. Size has to stay at
// offset 0, which exempts it from the check against the declared size.
constexpr Field kFields[] = {
    {"Size", 0x00, 0x00, 4},
    {"TimeDateStamp", 0x04, 0x04, 4},
    {"MajorVersion", 0x08, 0x08, 2},
    {"MinorVersion", 0x0A, 0x0A, 2},
    {"GlobalFlagsClear", 0x0C, 0x0C, 4},
    {"GlobalFlagsSet", 0x10, 0x10, 4},
    {"CriticalSectionDefaultTimeout", 0x14, 0x14, 4},
    {"DeCommitFreeBlockThreshold", 0x18, 0x18, 4, true},
    {"DeCommitTotalFreeThreshold", 0x1C, 0x20, 4, true},
    {"LockPrefixTable", 0x20, 0x28, 4, true},
    {"MaximumAllocationSize", 0x24, 0x30, 4, true},
    {"VirtualMemoryThreshold", 0x28, 0x38, 4, true},
    {"ProcessHeapFlags", 0x2C, 0x48, 4},
    {"ProcessAffinityMask", 0x30, 0x40, 4, true},
    {"CSDVersion", 0x34, 0x4C, 2},
    {"DependentLoadFlags", 0x36, 0x4E, 2},
    {"EditList", 0x38, 0x50, 4, true},
    {"SecurityCookie", 0x3C, 0x58, 4, true},
    {"SEHandlerTable", 0x40, 0x60, 4, true},
    {"SEHandlerCount", 0x44, 0x68, 4, true},
    {"GuardCFCheckFunctionPointer", 0x48, 0x70, 4, true},
    {"GuardCFDispatchFunctionPointer", 0x4C, 0x78, 4, true},
    {"GuardCFFunctionTable", 0x50, 0x80, 4, true},
    {"GuardCFFunctionCount", 0x54, 0x88, 4, true},
    {"GuardFlags", 0x58, 0x90, 4},
    {"CodeIntegrity.Flags", 0x5C, 0x94, 2},
    {"CodeIntegrity.Catalog", 0x5E, 0x96, 2},
    {"CodeIntegrity.CatalogOffset", 0x60, 0x98, 4},
    {"CodeIntegrity.Reserved", 0x64, 0x9C, 4},
    {"GuardAddressTakenIatEntryTable", 0x68, 0xA0, 4, true},
    {"GuardAddressTakenIatEntryCount", 0x6C, 0xA8, 4, true},
    {"GuardLongJumpTargetTable", 0x70, 0xB0, 4, true},
    {"GuardLongJumpTargetCount", 0x74, 0xB8, 4, true},
    {"DynamicValueRelocTable", 0x78, 0xC0, 4, true},
    {"CHPEMetadataPointer", 0x7C, 0xC8, 4, true},
    {"GuardRFFailureRoutine", 0x80, 0xD0, 4, true},
    {"GuardRFFailureRoutineFunctionPointer", 0x84, 0xD8, 4, true},
    {"DynamicValueRelocTableOffset", 0x88, 0xE0, 4},
    {"DynamicValueRelocTableSection", 0x8C, 0xE4, 2},
    {"Reserved2", 0x8E, 0xE6, 2},
    {"GuardRFVerifyStackPointerFunctionPointer", 0x90, 0xE8, 4, true},
    {"HotPatchTableOffset", 0x94, 0xF0, 4},
    {"Reserved3", 0x98, 0xF4, 4},
    {"EnclaveConfigurationPointer", 0x9C, 0xF8, 4, true},
    {"VolatileMetadataPointer", 0xA0, 0x100, 4, true},
    {"GuardEHContinuationTable", 0xA4, 0x108, 4, true},
    {"GuardEHContinuationCount", 0xA8, 0x110, 4, true},
    {"GuardXFGCheckFunctionPointer", 0xAC, 0x118, 4, true},
    {"GuardXFGDispatchFunctionPointer", 0xB0, 0x120, 4, true},
    {"GuardXFGTableDispatchFunctionPointer", 0xB4, 0x128, 4, true},
    {"CastGuardOsDeterminedFailureMode", 0xB8, 0x130, 4, true},
    {"GuardMemcpyFunctionPointer", 0xBC, 0x138, 4, true},
};

// The top four bits have no entry because they hold a number, not flags. Any other set bit without
// an entry adds nothing to the text.
constexpr FlagName kGuardFlags[] = {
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
  // 0x10000500 gives "CF_INSTRUMENTED | CF_FUNCTION_TABLE_PRESENT | stride 1". A stride of 0
  // passes an empty rest, which FlagsText leaves out.
  return FlagsText(flags, kGuardFlags, flags >> 28 ? "stride " + std::to_string(flags >> 28) : std::string());
}

LoadConfigModel BuildLoadConfigModel(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildLoadConfigModel(input, budget);
}

// A SafeSEH handler's number, its RVA and the file offset of its entry in the table.
constexpr table::Column kHandlerColumns[] = {{"Index", "序号"}, {"Rva", "RVA"}, {"Foa", "FOA"}};

LoadConfigModel BuildLoadConfigModel(const pe::DirectoryInput& input, OutputBudget& budget) {
  LoadConfigModel model;
  model.fields.SetColumns(header_tables::kFieldColumns);
  model.fields.AddColumn(header_tables::kMeaningColumn);
  model.handlers.SetColumns(kHandlerColumns);
  // The columns are set before this return, so an image without the directory still gets both
  // tables with their headings and no rows.
  if (!input.directory) return model;

  const pe::ByteView file = input.base;
  const bool wide = input.layout.pe32Plus();
  // The fields at the image's width, in the order of their offsets (a PE32+ image puts
  // ProcessAffinityMask before ProcessHeapFlags).
  std::vector<FieldRow> layout;
  layout.reserve(std::size(kFields));
  for (const Field& field : kFields)
    layout.push_back(
        {field.name, wide ? field.offset64 : field.offset32, wide && field.wide ? 8 : field.width});
  // The loop below stops at the first field that does not fit, so the order matters. With a PE32+
  // Size of 0x48, the table's own order would reach ProcessHeapFlags (0x48 to 0x4C) first and lose
  // ProcessAffinityMask (0x40 to 0x48), which fits.
  std::stable_sort(layout.begin(), layout.end(),
                   [](const FieldRow& a, const FieldRow& b) { return a.offset < b.offset; });
  // The structure's own Size says which fields it has; Size itself is always shown.
  const std::uint32_t size = file.u32(*input.directory).value_or(0);
  // Both stay 0 when Size ends before their fields, and the zero count then skips the handler
  // table.
  std::uint64_t handlerTable = 0, handlerCount = 0;
  for (const FieldRow& row : layout) {
    // In a PE32 image with Size 0x48, SEHandlerCount (0x44 + 4) is the last field shown; the next
    // would end at 0x4C.
    if (row.offset != 0 && row.offset + row.width > size) break;
    std::vector<std::string> cells = header_tables::FieldCells(file, *input.directory, row);
    const std::string_view name = row.name;
    // Widening the directory's offset to 64 bits keeps the sum from wrapping. A field that cannot
    // be read counts as 0 here.
    const std::uint64_t value =
        header_tables::ReadWord(file, std::uint64_t{*input.directory} + row.offset, row.width).value_or(0);
    cells.push_back(name == "GuardFlags" ? GuardFlagsText(static_cast<std::uint32_t>(value)) : std::string());
    if (name == "SEHandlerTable") handlerTable = value;
    if (name == "SEHandlerCount") handlerCount = value;
    model.fields.AddRow(std::move(cells), header_tables::FieldBytes(*input.directory, row));
  }
  // Rows were added in layout order, so their number is the index of the first field left out. A
  // PE32 Size of 0x46 cuts SEHandlerCount (0x44 to 0x48) and gets the note; 0x44 ends on a
  // boundary and gets none.
  if (const std::size_t shown = model.fields.rows.size();
      shown < layout.size() && layout[shown].offset < size)
    model.fields.notes.push_back("the load configuration's Size " + HexNote(size) +
                                 " ends inside its field " + layout[shown].name);

  // The SafeSEH table: RVAs of 4 bytes, at a virtual address. x64 images keep their handlers in
  // the exception directory and leave these fields 0.
  const std::uint64_t base = input.layout.wideImageBase();
  // An address below ImageBase must leave here, since the unsigned subtraction that follows would
  // wrap.
  if (wide || handlerTable < base || handlerCount == 0) return model;
  const std::uint64_t tableRva = handlerTable - base;
  // SEHandlerTable 0x00403000 with ImageBase 0x00400000 gives RVA 0x3000. An address equal to
  // ImageBase gives RVA 0, which the Field translation treats as no table.
  const std::optional<std::uint32_t> tableAt =
      tableRva <= UINT32_MAX ? TranslateRvaField(input, static_cast<std::uint32_t>(tableRva)) : std::nullopt;
  if (!tableAt) {
    model.handlers.notes.push_back("SEHandlerTable " + HexNote(handlerTable) + " is outside every section");
    return model;
  }
  // Limiting the count to what the file holds is what allows the loop to dereference each read
  // unchecked. With 16 bytes left after the table's offset and a declared count of 10, four
  // entries are listed and a note gives both numbers.
  const std::uint64_t count = std::min(handlerCount, RecordsInFile(file, *tableAt, 4));
  if (count < handlerCount)
    model.handlers.notes.push_back("SEHandlerCount is " + std::to_string(handlerCount) + "; the file holds " +
                                   std::to_string(count) + " entries from " + HexNote(*tableAt));
  for (std::uint64_t k = 0; k < count; ++k) {
    // Rows already added stay when the budget runs out; rowsCut marks the list as incomplete.
    if (!budget.TakeRow()) {
      model.handlers.rowsCut = true;
      break;
    }
    const std::uint32_t handler = *file.u32(*tableAt + 4 * k);
    // Numbering starts at 1. A handler whose RVA cannot be placed keeps its row, with 0 as its
    // file offset.
    model.handlers.rows.push_back({Hex8(static_cast<std::uint32_t>(k + 1)), Hex8(handler),
                                   Hex8(TranslateRva(input, handler).value_or(0))});
  }
  return model;
}

}  // namespace morvane::directories
