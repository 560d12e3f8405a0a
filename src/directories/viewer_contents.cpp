#include "directories/viewer_contents.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "directories/bound_import_model.h"
#include "directories/certificate_model.h"
#include "directories/clr_model.h"
#include "directories/debug_model.h"
#include "directories/delay_import_model.h"
#include "directories/directory_inputs.h"
#include "directories/exception_model.h"
#include "directories/export_model.h"
#include "directories/iat_model.h"
#include "directories/import_model.h"
#include "directories/load_config_model.h"
#include "directories/overlay_model.h"
#include "directories/relocation_model.h"
#include "directories/resource_model.h"
#include "directories/rich_model.h"
#include "directories/tls_model.h"

namespace morvane::directories {

namespace {

// Each box of a viewer and its JSON key: the name the PE/COFF format gives the field the box
// shows, or a short name in the same style for what is no field.
struct BoxName {
  int id;
  std::string_view key;
};
constexpr BoxName kExportBoxes[] = {
    {export_box::kDirectoryOffset, "DirectoryOffset"},  // file offset of the directory
    {export_box::kCharacteristics, "Characteristics"},
    {export_box::kBase, "Base"},
    {export_box::kName, "Name"},          // the RVA of the DLL name
    {export_box::kNameText, "NameText"},  // the DLL name read from there
    {export_box::kNumberOfFunctions, "NumberOfFunctions"},
    {export_box::kNumberOfNames, "NumberOfNames"},
    {export_box::kAddressOfFunctions, "AddressOfFunctions"},
    {export_box::kAddressOfNames, "AddressOfNames"},
    {export_box::kAddressOfNameOrdinals, "AddressOfNameOrdinals"},
};
// The root directory's IMAGE_RESOURCE_DIRECTORY counts.
constexpr BoxName kRootBoxes[] = {
    {resource_box::kRootNamedEntries, "NumberOfNamedEntries"},
    {resource_box::kRootIdEntries, "NumberOfIdEntries"},
};
// The selected directory's counts, then the item's IMAGE_RESOURCE_DATA_ENTRY: OffsetToData (an
// RVA), the file offset it translates to, and Size.
constexpr BoxName kSelectionBoxes[] = {
    {resource_box::kSelectedNamedEntries, "NumberOfNamedEntries"},
    {resource_box::kSelectedIdEntries, "NumberOfIdEntries"},
    {resource_box::kItemRva, "OffsetToData"},
    {resource_box::kItemFoa, "Foa"},
    {resource_box::kItemSize, "Size"},
};
// The Rich header: its key (the checksum the linker wrote), where "DanS" is, the checksum computed
// from the file and whether the two agree.
constexpr BoxName kRichBoxes[] = {
    {rich_box::kKey, "Key"},
    {rich_box::kStart, "DanSOffset"},
    {rich_box::kChecksum, "Checksum"},
    {rich_box::kValid, "ChecksumValid"},
};
// The overlay: where it starts, its size and whether it is the certificate table.
constexpr BoxName kOverlayBoxes[] = {
    {overlay_box::kStart, "Offset"},
    {overlay_box::kSize, "Size"},
    {overlay_box::kKind, "Contents"},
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

// A viewer that is one list: its JSON value is that list itself.
ViewerContents OneList(table::TableModel list) {
  ViewerContents contents;
  contents.parts.push_back({"list", std::move(list)});
  contents.singleList = true;
  return contents;
}

TreeNode ResourceTreeNode(const pe::DirectoryInput& input, const ResourceNode& node,
                          std::optional<std::uint32_t> parentEntry) {
  const ResourceSelection selection =
      BuildResourceSelection(input, node.entry, !node.children.empty(), parentEntry);
  TreeNode dump{node.label, AllBoxes(selection.boxes, kSelectionBoxes), {}};
  dump.children.reserve(node.children.size());
  for (const ResourceNode& child : node.children)
    dump.children.push_back(ResourceTreeNode(input, child, node.entry));
  return dump;
}

}  // namespace

void CutCount::Add(const table::TableModel& table) {
  texts += table.cutCells.size();
  if (table.rowsCut) ++lists;
}

ViewerContents ExportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  ExportModel model = BuildExportModel(ExportInput(image), tally->budget);
  ViewerContents contents;
  contents.parts.push_back({"boxes", AllBoxes(model.boxes, kExportBoxes)});
  contents.parts.push_back({"functions", std::move(model.functions)});
  contents.cutBoxes = std::move(model.cutBoxes);
  contents.notes = std::move(model.notes);
  return contents;
}

// Every row's thunk list is walked from its start: descriptors that share one long array would
// walk it once each. The shared budget ends that after rows in proportion to the file.
ViewerContents ImportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  const pe::DirectoryInput input = ImportInput(image);
  table::TableModel dlls = BuildImportDllTable(input, tally->budget).table;
  const std::size_t rows = dlls.rows.size();
  ViewerContents contents;
  contents.parts.push_back({"dlls", std::move(dlls)});
  contents.parts.push_back(
      {"thunks", LowerLists(rows, [input, tally, notes = contents.lowerNotes](std::size_t row) {
         table::TableModel thunks = BuildImportThunkTable(input, static_cast<int>(row), tally->budget);
         tally->lowerCuts.Add(thunks);
         notes->insert(notes->end(), thunks.notes.begin(), thunks.notes.end());
         return thunks;
       })});
  return contents;
}

ViewerContents ResourceContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>&) {
  const pe::DirectoryInput input = ResourceInput(image);
  ResourceModel model = BuildResourceModel(input);
  Tree tree;
  for (const BoxName& box : kSelectionBoxes) tree.columns.push_back(box.id);
  tree.nodes.reserve(model.tree.size());
  for (const ResourceNode& type : model.tree)
    tree.nodes.push_back(ResourceTreeNode(input, type, std::nullopt));
  ViewerContents contents;
  contents.parts.push_back({"root", AllBoxes({{resource_box::kRootNamedEntries, model.namedEntries},
                                              {resource_box::kRootIdEntries, model.idEntries}},
                                             kRootBoxes)});
  contents.parts.push_back({"tree", std::move(tree)});
  contents.notes = std::move(model.notes);
  return contents;
}

// Clicking block row k walks k blocks from the directory's start to reach it. Starting the walk
// at the block itself (the list gives its file offset) reaches the same block in one step, so a
// directory of many blocks costs linear time rather than quadratic.
ViewerContents RelocationContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  const pe::DirectoryInput input = RelocationInput(image);
  RelocationBlockList blocks = BuildRelocationBlockList(input, tally->budget);
  auto offsets = std::make_shared<const std::vector<std::uint32_t>>(std::move(blocks.blockOffsets));
  ViewerContents contents;
  contents.parts.push_back({"blocks", std::move(blocks.table)});
  contents.parts.push_back({"entries", LowerLists(offsets->size(), [input, offsets, tally](std::size_t row) {
                              pe::DirectoryInput atBlock = input;
                              atBlock.directory = (*offsets)[row];
                              table::TableModel entries =
                                  BuildRelocationEntryTable(atBlock, 0, tally->budget);
                              tally->lowerCuts.Add(entries);
                              return entries;
                            })});
  return contents;
}

ViewerContents TlsContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>&) {
  return OneList(BuildTlsTable(TlsInput(image)));
}

ViewerContents DelayImportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  const pe::DirectoryInput input = DelayImportInput(image);
  table::TableModel dlls = BuildDelayDllTable(input, tally->budget);
  const std::size_t rows = dlls.rows.size();
  ViewerContents contents;
  contents.parts.push_back({"dlls", std::move(dlls)});
  contents.parts.push_back(
      {"thunks", LowerLists(rows, [input, tally, notes = contents.lowerNotes](std::size_t row) {
         table::TableModel thunks = BuildDelayThunkTable(input, static_cast<int>(row), tally->budget);
         tally->lowerCuts.Add(thunks);
         notes->insert(notes->end(), thunks.notes.begin(), thunks.notes.end());
         return thunks;
       })});
  return contents;
}

ViewerContents BoundImportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  return OneList(BuildBoundImportTable(BoundImportInput(image), tally->budget));
}

ViewerContents IatContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  return OneList(BuildIatTable(IatInput(image), tally->budget));
}

ViewerContents LoadConfigContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  LoadConfigModel model = BuildLoadConfigModel(LoadConfigInput(image), tally->budget);
  ViewerContents contents;
  contents.parts.push_back({"fields", std::move(model.fields)});
  contents.parts.push_back({"handlers", std::move(model.handlers)});
  return contents;
}

ViewerContents DebugContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  return OneList(BuildDebugTable(DebugInput(image), tally->budget));
}

ViewerContents ExceptionContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>&) {
  return OneList(BuildExceptionTable(ExceptionInput(image)));
}

// The certificates each signature carries are few: built with the signatures, the file read once.
ViewerContents CertificateContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  CertificateModel model = BuildCertificateModel(CertificateInput(image), tally->budget);
  for (const table::TableModel& list : model.certificates) tally->lowerCuts.Add(list);
  ViewerContents contents;
  contents.parts.push_back({"signatures",
                            std::move(model.signatures),
                            {{certificate_column::kDigestCheck, kDigestCheckValues},
                             {certificate_column::kSignatureCheck, kSignatureCheckValues},
                             {certificate_column::kVerdict, kVerdictValues},
                             {certificate_column::kNesting, kNestingValues}}});
  contents.parts.push_back({"certificates",
                            LowerLists::Of(std::move(model.certificates)),
                            {{kCertificateRoleColumn, kRoleValues}}});
  return contents;
}

ViewerContents ClrContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally) {
  ClrModel model = BuildClrModel(ClrInput(image), tally->budget);
  ViewerContents contents;
  contents.parts.push_back({"header", std::move(model.header)});
  contents.parts.push_back({"metadata", std::move(model.metadata)});
  contents.parts.push_back({"streams", std::move(model.streams)});
  return contents;
}

ViewerContents RichContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>&) {
  RichModel model = BuildRichModel(RichInput(image));
  ViewerContents contents;
  contents.parts.push_back({"boxes", AllBoxes(model.boxes, kRichBoxes)});
  contents.parts.push_back({"entries", std::move(model.entries)});
  contents.notes = std::move(model.notes);
  return contents;
}

ViewerContents OverlayContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>&) {
  OverlayModel model = BuildOverlayModel(OverlayInput(image));
  ViewerContents contents;
  contents.parts.push_back({"boxes", AllBoxes(model.boxes, kOverlayBoxes)});
  contents.parts.push_back({"bytes", std::move(model.bytes)});
  return contents;
}

CutCount CountCuts(const ViewerContents& contents) {
  CutCount count;
  count.texts += contents.cutBoxes.size();
  for (const ViewerPart& part : contents.parts)
    if (const auto* table = std::get_if<table::TableModel>(&part.value)) count.Add(*table);
  return count;
}

std::vector<std::string> Notes(const ViewerContents& contents) {
  std::vector<std::string> notes;
  const auto add = [&notes](const std::vector<std::string>& more) {
    notes.insert(notes.end(), more.begin(), more.end());
  };
  for (const ViewerPart& part : contents.parts) {
    if (const auto* table = std::get_if<table::TableModel>(&part.value)) add(table->notes);
    if (std::holds_alternative<LowerLists>(part.value)) add(*contents.lowerNotes);
  }
  add(contents.notes);
  return notes;
}

}  // namespace morvane::directories
