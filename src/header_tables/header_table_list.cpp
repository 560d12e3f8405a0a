/*
 * Maps header nodes to the numbers that tree items store, and back; adding 1 leaves 0 to mean no
 * table.
 */
#include "header_tables/header_table_list.h"

namespace morvane::header_tables {

const HeaderTableEntry* EntryOfItemData(std::uint64_t itemData) {
  for (const HeaderTableEntry& entry : kHeaderTables)
    if (ItemDataOf(entry.node) == itemData) return &entry;
  return nullptr;
}

std::uint64_t ItemDataOf(HeaderNode node) {
  return static_cast<std::uint64_t>(node) + 1;
}

}  // namespace morvane::header_tables
