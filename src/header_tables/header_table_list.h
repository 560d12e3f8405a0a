#pragma once
// Every table of the header tree, once: its node, its text in the tree, the node it hangs under,
// its name on the command line, and the builder of what it shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "header_tables/header_tables.h"

namespace morvane::header_tables {

struct HeaderTableEntry {
  HeaderNode node;
  const char* treeText;              // the tree item's text; the command line's heading
  std::optional<HeaderNode> parent;  // a top-level item when absent
  std::string_view name;             // `dump --view NAME` and the JSON key
  table::TableModel (*build)(const pe::LoadedImage& image);
};

// In the tree's order; a parent comes before its children.
inline constexpr std::array kHeaderTables = {
    HeaderTableEntry{HeaderNode::Dos, "Dos 头部", std::nullopt, "dos", BuildDosHeaderTable},
    HeaderTableEntry{HeaderNode::Nt, "NT 头部", std::nullopt, "nt", BuildNtHeadersTable},
    HeaderTableEntry{HeaderNode::File, "文件头部", HeaderNode::Nt, "file", BuildFileHeaderTable},
    HeaderTableEntry{HeaderNode::Optional, "可选头部", std::nullopt, "optional", BuildOptionalHeaderTable},
    HeaderTableEntry{HeaderNode::Directories, "数据目录", HeaderNode::Optional, "directories",
                     BuildDataDirectoryTable},
    HeaderTableEntry{HeaderNode::Sections, "节头部", std::nullopt, "sections", BuildSectionTable},
};

// The list is in the order of the nodes, so a node finds its entry by its value.
constexpr bool InNodeOrder() {
  for (std::size_t k = 0; k < kHeaderTables.size(); ++k)
    if (static_cast<std::size_t>(kHeaderTables[k].node) != k) return false;
  return true;
}
static_assert(InNodeOrder() && kHeaderTables.size() == static_cast<std::size_t>(HeaderNode::Count),
              "one entry per header node, in the nodes' order");

inline const HeaderTableEntry& EntryOf(HeaderNode node) {
  return kHeaderTables[static_cast<std::size_t>(node)];
}
// The entry whose node a tree item's data holds, or none (0, an item of no table).
const HeaderTableEntry* EntryOfItemData(std::uint64_t itemData);
// What a tree item's data holds for a node: never 0.
std::uint64_t ItemDataOf(HeaderNode node);

}  // namespace morvane::header_tables
