/*
 * Turns an export directory into the texts of the viewer's boxes and its function list. The fields
 * are read one by one as optionals, so a directory cut by the end of the file still fills the
 * boxes it can. The list walks the address table, and each index finds its name through a lookup
 * built beforehand from the ordinal table. Texts and rows draw on one budget; a list that ends
 * early leaves a note or rowsCut.
 */
#include "directories/export_model.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

using pe::ImageExportDirectory;

// Ordinal-table entries are 16 bits, so no index at or above this can be given a name.
constexpr std::uint64_t kNameableIndexes = 0x10000;
// No real j can equal this value: the name count is a 32-bit number, so the last j is at most
// 0xFFFFFFFE.
constexpr std::uint32_t kNoName = std::numeric_limits<std::uint32_t>::max();

// Keeps a field that could not be read (empty text) apart from one that holds 0 (shown as zeros).
std::string BoxText(std::optional<std::uint32_t> value) {
  return value ? Hex8(*value) : std::string();
}

// For every index that can be named, the smallest j whose ordinal-table entry equals it (kNoName
// when none does): one pass over the table instead of a search per function.
std::vector<std::uint32_t> FirstNameIndex(pe::ByteView file, std::uint32_t ordinalsAt,
                                          std::uint64_t nameCount, std::uint64_t functionCount) {
  // The cap keeps a huge function count from sizing the vector: 3 functions give 3 slots, 0x20000
  // give 0x10000.
  std::vector<std::uint32_t> first(static_cast<std::size_t>(std::min(functionCount, kNameableIndexes)),
                                   kNoName);
  for (std::uint64_t j = 0; j < nameCount; ++j) {
    const std::uint16_t index = *file.u16(ordinalsAt + 2 * j);  // nameCount is clamped to the file
    // A filled slot is not overwritten, so the smallest j wins, and an entry at or past the
    // function count is dropped. Ordinal entries 2, 0, 2 with 3 functions give {1, kNoName, 0}.
    if (index < first.size() && first[index] == kNoName) first[index] = static_cast<std::uint32_t>(j);
  }
  return first;
}

// A function's ordinal, its RVA from AddressOfFunctions, the file offset that translates to, and
// its name when one names it.
constexpr table::Column kFunctionColumns[] = {
    {"Ordinal", "Ordinal"},
    {"Rva", "RVA"},
    {"Foa", "Offset"},
    {"Name", "Function Name"},
};

}  // namespace

ExportModel BuildExportModel(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildExportModel(input, budget);
}

ExportModel BuildExportModel(const pe::DirectoryInput& input, OutputBudget& budget) {
  ExportModel model;
  if (!input.directory) return model;
  model.present = true;

  const pe::ByteView file = input.base;
  const RvaTranslator translate(input);
  // The sum is 64 bits wide, so a directory offset near 4 GB cannot wrap round to the start of the
  // file.
  auto field = [&](std::uint64_t offset) { return file.u32(std::uint64_t{*input.directory} + offset); };
  const auto characteristics = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, Characteristics));
  const auto name = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, Name));
  const auto base = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, Base));
  const auto numberOfFunctions = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, NumberOfFunctions));
  const auto numberOfNames = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, NumberOfNames));
  const auto addressOfFunctions = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, AddressOfFunctions));
  const auto addressOfNames = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, AddressOfNames));
  const auto addressOfNameOrdinals = field(MORVANE_FIELD_OFFSET(ImageExportDirectory, AddressOfNameOrdinals));

  // AddressOfNameOrdinals is the structure's last field, so when it can be read the fields before
  // it could be read too, and one test covers the whole directory.
  if (!addressOfNameOrdinals)
    model.notes.push_back("the export directory at " + HexNote(*input.directory) +
                          " runs past the end of the file; the boxes of the fields beyond it are empty");

  std::string nameText;
  if (name) {
    // An RVA that cannot be placed leaves the name's text empty, while the box of the Name field
    // still shows the RVA itself.
    if (const std::optional<std::uint32_t> at = translate.Field(*name)) {
      FileText text = ReadFileText(file, *at, budget);
      if (text.cut) model.cutBoxes.push_back(export_box::kNameText);
      nameText = std::move(text.text);
    }
  }
  model.boxes = {
      {export_box::kDirectoryOffset, Hex8(*input.directory)},
      {export_box::kCharacteristics, BoxText(characteristics)},
      {export_box::kBase, BoxText(base)},
      {export_box::kName, BoxText(name)},
      {export_box::kNameText, nameText},
      {export_box::kNumberOfFunctions, BoxText(numberOfFunctions)},
      {export_box::kNumberOfNames, BoxText(numberOfNames)},
      {export_box::kAddressOfFunctions, BoxText(addressOfFunctions)},
      {export_box::kAddressOfNames, BoxText(addressOfNames)},
      {export_box::kAddressOfNameOrdinals, BoxText(addressOfNameOrdinals)},
  };
  model.functions.SetColumns(kFunctionColumns);

  // The walk's index is a signed 32-bit number starting at NumberOfFunctions - 1: a count of 0 or
  // above 0x80000000 starts it below 0 and gives no rows.
  const std::uint32_t declared = numberOfFunctions.value_or(0);
  // The subtraction is unsigned and wraps: 0 becomes 0xFFFFFFFF, which is -1 when signed.
  // 0x80000000 becomes 0x7FFFFFFF and still passes, while 0x80000001 becomes 0x80000000, which is
  // negative.
  if (static_cast<std::int32_t>(declared - 1) < 0) {
    if (declared != 0)
      model.notes.push_back("NumberOfFunctions " + HexNote(declared) +
                            " is above 0x80000000; no functions are listed");
    return model;
  }
  const std::optional<std::uint32_t> functionsAt = translate.Field(addressOfFunctions.value_or(0));
  if (!functionsAt) {
    if (addressOfFunctions)  // else the directory's note says why
      model.notes.push_back("AddressOfFunctions " + HexNote(*addressOfFunctions) +
                            " is outside every section; no functions are listed");
    return model;
  }
  // An index whose entry lies beyond the file ends the list there.
  const std::uint64_t functionCount = std::min<std::uint64_t>(declared, RecordsInFile(file, *functionsAt, 4));
  if (functionCount < declared)
    model.notes.push_back("the export address table at " + HexNote(*functionsAt) +
                          " runs past the end of the file after " + std::to_string(functionCount) + " of " +
                          std::to_string(declared) + " entries; the list ends there");

  const std::optional<std::uint32_t> ordinalsAt = translate.Field(addressOfNameOrdinals.value_or(0));
  const std::optional<std::uint32_t> namesAt = translate.Field(addressOfNames.value_or(0));
  const std::uint32_t declaredNames = numberOfNames.value_or(0);
  // Without an ordinal table no index can be tied to a name, so the count is 0 whatever
  // NumberOfNames says. That also keeps FirstNameIndex from reading at the offset 0 it is then
  // given. The name pointer table does not limit this count; its entries are read with a check of
  // their own in the loop below.
  const std::uint64_t nameCount =
      !ordinalsAt ? 0 : std::min<std::uint64_t>(declaredNames, RecordsInFile(file, *ordinalsAt, 2));
  if (declaredNames != 0 && !ordinalsAt && addressOfNameOrdinals)
    model.notes.push_back("AddressOfNameOrdinals " + HexNote(*addressOfNameOrdinals) +
                          " is outside every section; no function is named");
  else if (ordinalsAt && nameCount < declaredNames)
    model.notes.push_back("the name ordinal table at " + HexNote(*ordinalsAt) +
                          " runs past the end of the file after " + std::to_string(nameCount) + " of " +
                          std::to_string(declaredNames) + " entries; the names after them are not read");
  if (nameCount != 0 && !namesAt)
    model.notes.push_back("AddressOfNames " + HexNote(addressOfNames.value_or(0)) +
                          " is outside every section; named functions show an empty name");
  const std::vector<std::uint32_t> firstName =
      FirstNameIndex(file, ordinalsAt.value_or(0), nameCount, functionCount);  // nameCount 0 without it

  const std::uint32_t ordinalBase = base.value_or(0);
  for (std::uint64_t i = 0; i < functionCount; ++i) {
    const std::uint32_t rva = *file.u32(*functionsAt + 4 * i);  // functionCount is clamped to the file
    // The test comes before TakeRow, so empty slots use none of the budget. The index still moves
    // on, which keeps the ordinals of later functions right.
    if (rva == 0) continue;                                     // an empty slot of the table
    if (!budget.TakeRow()) {
      model.functions.rowsCut = true;
      break;
    }
    std::string functionName = "-";
    const auto slot = static_cast<std::size_t>(i);  // read only below firstName.size()
    if (i < firstName.size() && firstName[slot] != kNoName) {
      // Something names this index, so the "-" must go before the name is read: a name that cannot
      // be reached then shows as empty, not as a function without a name.
      functionName.clear();
      // The ordinal table and the name pointer table run in parallel, so the j found in the first
      // also picks the pointer in the second.
      const auto nameRva = !namesAt ? std::nullopt : file.u32(*namesAt + 4 * std::uint64_t{firstName[slot]});
      if (const std::optional<std::uint32_t> nameAt = nameRva ? translate.Field(*nameRva) : std::nullopt) {
        FileText text = ReadFileText(file, *nameAt, budget);
        // The row is not added yet, so rows.size() is the index it is about to get; 3 is the
        // name's column.
        if (text.cut) model.functions.cutCells.emplace_back(model.functions.rows.size(), 3);
        functionName = std::move(text.text);
      }
    }
    // The ordinal is Base plus the index in the address table: Base 5 and index 2 give 7. An RVA
    // that cannot be placed shows a file offset of 0.
    model.functions.rows.push_back({Hex4(ordinalBase + static_cast<std::uint32_t>(i)), Hex8(rva),
                                    Hex8(translate(rva).value_or(0)), std::move(functionName)});
  }
  return model;
}

}  // namespace morvane::directories
