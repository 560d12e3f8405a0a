#include "cli/image_dump.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/viewer_opens.h"
#include "viewers/export_model.h"
#include "viewers/import_model.h"
#include "viewers/relocation_model.h"
#include "viewers/resource_model.h"
#include "viewers/tls_model.h"
#include "views/header_tables.h"

namespace morvane::cli {

namespace {

// Each box of a viewer and its JSON key: the name the PE/COFF format gives the field the box
// shows, or a short name in the same style for what is no field.
struct BoxName {
  int id;
  std::string_view key;
};
constexpr BoxName kExportBoxes[] = {
    {viewers::export_box::kDirectoryOffset, "DirectoryOffset"},  // file offset of the directory
    {viewers::export_box::kCharacteristics, "Characteristics"},
    {viewers::export_box::kBase, "Base"},
    {viewers::export_box::kName, "Name"},          // the RVA of the DLL name
    {viewers::export_box::kNameText, "NameText"},  // the DLL name read from there
    {viewers::export_box::kNumberOfFunctions, "NumberOfFunctions"},
    {viewers::export_box::kNumberOfNames, "NumberOfNames"},
    {viewers::export_box::kAddressOfFunctions, "AddressOfFunctions"},
    {viewers::export_box::kAddressOfNames, "AddressOfNames"},
    {viewers::export_box::kAddressOfNameOrdinals, "AddressOfNameOrdinals"},
};
// The root directory's IMAGE_RESOURCE_DIRECTORY counts.
constexpr BoxName kRootBoxes[] = {
    {viewers::resource_box::kRootNamedEntries, "NumberOfNamedEntries"},
    {viewers::resource_box::kRootIdEntries, "NumberOfIdEntries"},
};
// The selected directory's counts, then the item's IMAGE_RESOURCE_DATA_ENTRY: OffsetToData (an
// RVA), the file offset it translates to, and Size.
constexpr BoxName kSelectionBoxes[] = {
    {viewers::resource_box::kSelectedNamedEntries, "NumberOfNamedEntries"},
    {viewers::resource_box::kSelectedIdEntries, "NumberOfIdEntries"},
    {viewers::resource_box::kItemRva, "OffsetToData"},
    {viewers::resource_box::kItemFoa, "Foa"},
    {viewers::resource_box::kItemSize, "Size"},
};
// Every box of `names`, in that order; a box the model left out stays empty, as on screen.
template <std::size_t N>
Boxes AllBoxes(const std::vector<std::pair<int, std::string>>& given, const BoxName (&names)[N]) {
  Boxes boxes;
  boxes.reserve(N);
  for (const auto& [id, key] : names) {
    std::string text;
    for (const auto& [box, value] : given)
      if (box == id) text = value;
    boxes.push_back({id, key, std::move(text)});
  }
  return boxes;
}

ExportDump Exports(const pe::LoadedImage& image, viewers::OutputBudget& budget) {
  viewers::ExportModel model = viewers::BuildExportModel(image.exportInput(), budget);
  return {AllBoxes(model.boxes, kExportBoxes), std::move(model.functions), std::move(model.cutBoxes)};
}

// Every row's thunk list is walked from its start: descriptors that share one long array would
// walk it once each. The shared budget ends that after rows in proportion to the file.
ImportDump Imports(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  const pe::DirectoryInput input = image.importInput();
  table::TableModel dlls = viewers::BuildImportDllTable(input, tally->budget).table;
  const std::size_t rows = dlls.rows.size();
  return {std::move(dlls), LowerLists(rows, [input, tally](std::size_t row) {
            table::TableModel thunks =
                viewers::BuildImportThunkTable(input, static_cast<int>(row), tally->budget);
            tally->lowerCuts.Add(thunks);
            return thunks;
          })};
}

// Clicking block row k walks k blocks from the directory's start to reach it. Starting the walk
// at the block itself (the list gives its file offset) reaches the same block in one step, so a
// directory of many blocks costs linear time rather than quadratic.
RelocationDump Relocations(const pe::LoadedImage& image) {
  const pe::DirectoryInput input = image.relocInput();
  viewers::RelocationBlockList blocks = viewers::BuildRelocationBlockList(input);
  auto offsets = std::make_shared<const std::vector<std::uint32_t>>(std::move(blocks.blockOffsets));
  return {std::move(blocks.table), LowerLists(offsets->size(), [input, offsets](std::size_t row) {
            pe::DirectoryInput atBlock = input;
            atBlock.directory = (*offsets)[row];
            return viewers::BuildRelocationEntryTable(atBlock, 0);
          })};
}

ResourceNodeDump ResourceNode(const pe::DirectoryInput& input, const viewers::ResourceNode& node,
                              std::optional<std::uint32_t> parentEntry) {
  const viewers::ResourceSelection selection =
      viewers::BuildResourceSelection(input, node.entry, !node.children.empty(), parentEntry);
  ResourceNodeDump dump{node.label, AllBoxes(selection.boxes, kSelectionBoxes), {}};
  dump.children.reserve(node.children.size());
  for (const viewers::ResourceNode& child : node.children)
    dump.children.push_back(ResourceNode(input, child, node.entry));
  return dump;
}

ResourceDump Resources(const pe::LoadedImage& image) {
  const pe::DirectoryInput input = image.resourceInput();
  const viewers::ResourceModel model = viewers::BuildResourceModel(input);
  ResourceDump dump;
  dump.root = AllBoxes({{viewers::resource_box::kRootNamedEntries, model.namedEntries},
                        {viewers::resource_box::kRootIdEntries, model.idEntries}},
                       kRootBoxes);
  dump.tree.reserve(model.tree.size());
  for (const viewers::ResourceNode& type : model.tree)
    dump.tree.push_back(ResourceNode(input, type, std::nullopt));
  return dump;
}

}  // namespace

void CutCount::Add(const table::TableModel& table) {
  texts += table.cutCells.size();
  if (table.rowsCut) ++lists;
}

ImageDump BuildImageDump(const pe::LoadedImage& image, const ViewSet& views, bool limited) {
  ImageDump dump;
  if (limited) dump.tally->budget = viewers::OutputBudget::ForFile(image.fileSize());
  dump.views = views;
  for (const View view : kAllViews)
    if (IsHeaderTable(view) && Contains(views, view))
      dump.headerTables.emplace_back(view, views::BuildHeaderTable(image, HeaderNodeOf(view)));
  auto opens = [&](View viewer) { return Contains(views, viewer) && ViewerOpens(image, viewer); };
  if (opens(View::Exports)) dump.exports = Exports(image, dump.tally->budget);
  if (opens(View::Imports)) dump.imports = Imports(image, dump.tally);
  if (opens(View::Resources)) dump.resources = Resources(image);
  if (opens(View::Relocations)) dump.relocations = Relocations(image);
  if (opens(View::Tls)) dump.tls = viewers::BuildTlsTable(image.tlsInput());
  return dump;
}

CutCount CountCuts(const ImageDump& dump) {
  CutCount count = dump.tally->lowerCuts;
  if (dump.exports) {
    count.texts += dump.exports->cutBoxes.size();
    count.Add(dump.exports->functions);
  }
  if (dump.imports) count.Add(dump.imports->dlls);
  return count;
}

}  // namespace morvane::cli
