#pragma once
// What the resource directory viewer (CResTableDlg) shows: a two-level tree of resource types and
// their names or IDs, the entry counts of the root directory, and the boxes of a selected item.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/byte_range.h"

namespace morvane::directories {

// Controls of dialog template 145.
namespace resource_box {
constexpr int kTree = res::IDC_RES_TREE;
constexpr int kRootNamedEntries = res::IDC_RES_ROOT_NAMED;
constexpr int kRootIdEntries = res::IDC_RES_ROOT_ID;
constexpr int kSelectedNamedEntries = res::IDC_RES_DIR_NAMED;
constexpr int kSelectedIdEntries = res::IDC_RES_DIR_ID;
constexpr int kItemRva = res::IDC_RES_ITEM_RVA;
constexpr int kItemFoa = res::IDC_RES_ITEM_FOA;
constexpr int kItemSize = res::IDC_RES_ITEM_SIZE;
}  // namespace resource_box

struct ResourceNode {
  // The item's text: a type label (a name of resourceTypeNames, or the ID in decimal) at the top
  // level, the ID in decimal below it, or a name between double quotes at either level.
  std::string label;
  // File offset of the IMAGE_RESOURCE_DIRECTORY_ENTRY the item was made from: the item's data.
  std::uint32_t entry = 0;
  // A type's names or IDs; always empty below the top level.
  std::vector<ResourceNode> children;
};

struct ResourceModel {
  std::string namedEntries;  // box 1029: the root's NumberOfNamedEntries, "%04X"
  std::string idEntries;     // box 1030: the root's NumberOfIdEntries, "%04X"
  std::vector<ResourceNode> tree;
  // Why the tree holds less than the directories declare: a directory that runs past the end of
  // the file, or a second level cut where shared subdirectories would repeat it.
  std::vector<std::string> notes;
};

// Builds the tree and the root counts from the root directory at input.directory, or at offset 0
// when it is none: the viewer is opened whenever DataDirectory[2].VirtualAddress is not 0. Entry counts are
// clamped to the entries that lie in the file, and the second level as a whole to the number of
// entries the file can hold, so that subdirectories shared by many types cannot multiply the work.
// Names are cut to 252 characters and at the end of the file.
ResourceModel BuildResourceModel(const pe::DirectoryInput& input);

struct ResourceSelection {
  // {control id, text} for boxes 1031, 1017, 1032, 1033, 1034, in that order; an empty text
  // leaves the box empty.
  std::vector<std::pair<int, std::string>> boxes;
  // The resource's data, whose file offset and size the boxes show; none when they are empty.
  std::optional<table::ByteRange> bytes;
};

// The boxes after the selection moved to the item made from `selectedEntry`. `selectedHasChild`
// tells whether the item has a child in the tree; `parentEntry` is the entry of its parent item,
// absent at the top level. A childless item is taken for a resource: the data entry of the first
// entry of its subdirectory gives RVA, file offset and size, and the parent's subdirectory gives
// the counts. All five boxes stay empty when the data's RVA is 0 or cannot be placed, when a childless item
// has no parent, when its subdirectory has no first entry, or when the data entry lies beyond the
// end of the file.
ResourceSelection BuildResourceSelection(const pe::DirectoryInput& input, std::uint32_t selectedEntry,
                                         bool selectedHasChild, std::optional<std::uint32_t> parentEntry);

}  // namespace morvane::directories
