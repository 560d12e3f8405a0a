/*
 * Checks the rules that let a tree item be turned back into its header table: unique keys, parents
 * listed ahead of their children, and a lookup that fails for unknown item data. ItemDataOf and
 * EntryOfItemData must stay inverse to each other, and the last test runs builders found through
 * EntryOf on a parsed image.
 */
#include "header_tables/header_table_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/pe_builder.h"

namespace morvane::header_tables {
namespace {

TEST(HeaderTableListTest, NamesTextsAndItemDataAreEachUsedOnce) {
  std::set<std::string> names, texts;
  std::set<std::uint64_t> data;
  for (const HeaderTableEntry& entry : kHeaderTables) {
    EXPECT_TRUE(names.insert(std::string(entry.name)).second) << entry.name;
    EXPECT_TRUE(texts.insert(entry.treeText).second) << entry.treeText;
    EXPECT_TRUE(data.insert(ItemDataOf(entry.node)).second) << entry.name;
    EXPECT_NE(ItemDataOf(entry.node), 0u) << "0 is an item that shows no table";
    // Compares addresses, so the lookup has to return the element of kHeaderTables itself and not
    // an equal copy.
    EXPECT_EQ(EntryOfItemData(ItemDataOf(entry.node)), &entry);
  }
}

TEST(HeaderTableListTest, AParentComesBeforeItsChildrenAndIsATopLevelItem) {
  std::set<HeaderNode> seen;
  for (const HeaderTableEntry& entry : kHeaderTables) {
    if (entry.parent) {
      // The entry joins `seen` after this check, so one that names itself as its parent fails too.
      EXPECT_TRUE(seen.count(*entry.parent)) << entry.name;
      // A parent with no parent of its own keeps the tree at two levels.
      EXPECT_FALSE(EntryOf(*entry.parent).parent.has_value()) << entry.name;
    }
    seen.insert(entry.node);
  }
}

TEST(HeaderTableListTest, ItemDataOfNoTableFindsNothing) {
  for (const std::uint64_t data :
       {std::uint64_t{0}, std::uint64_t{kHeaderTables.size() + 1}, ~std::uint64_t{0}})
    EXPECT_EQ(EntryOfItemData(data), nullptr) << data;
}

TEST(HeaderTableListTest, EachEntryBuildsItsOwnTable) {
  pe::LoadedImage image;
  image.AdoptBuffer(test::BuildPe(test::TwoSectionPlan()));
  ASSERT_EQ(image.ParseImage(), pe::LoadFailure::None);
  EXPECT_EQ(EntryOf(HeaderNode::Dos).build(image).rows.size(), 19u);
  EXPECT_EQ(EntryOf(HeaderNode::Nt).build(image).rows.size(), 1u);
  // Compared as a whole table; the other builders are told apart by their row counts.
  EXPECT_EQ(EntryOf(HeaderNode::Directories).build(image), BuildDataDirectoryTable(image));
  EXPECT_EQ(EntryOf(HeaderNode::Sections).build(image).rows.size(), 2u);
}

}  // namespace
}  // namespace morvane::header_tables
