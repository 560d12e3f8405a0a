// The keys of the lists that dump --json writes: every column of every list that any view prints,
// upper and lower, has its key, a name that jq's `.key` reaches and that no other column of its list
// has. A column added to a model without its key (a title pushed onto `columns` rather than a
// table::Column given to SetColumns) fails here by the view's name.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "cli/image_dump.h"
#include "rich_image.h"
#include "support/pe_builder.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif

namespace morvane::cli {
namespace {

// Letters, digits and underscores, not starting with a digit: what `.key` takes without quotes.
bool IsIdentifier(const std::string& key) {
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  for (const char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

void ExpectKeys(const table::TableModel& table, const std::string& where) {
  ASSERT_EQ(table.keys.size(), table.columns.size())
      << where << ": a column without its key; columns are set with TableModel::SetColumns";
  std::set<std::string> seen;
  for (std::size_t c = 0; c < table.keys.size(); ++c) {
    const std::string& key = table.keys[c];
    EXPECT_TRUE(IsIdentifier(key)) << where << ": column \"" << table.columns[c] << "\" has key \"" << key
                                   << "\", not letters, digits and underscores";
    EXPECT_TRUE(seen.insert(key).second) << where << ": key \"" << key << "\" names two columns";
  }
}

// Checks every list of the image's dump; adds the names of the views it printed (a viewer's when it
// opened).
void ExpectKeysOfEveryList(const std::vector<std::uint8_t>& bytes, const std::string& image,
                           std::set<std::string>& viewsSeen) {
  const test::TempDir dir;
  const auto loaded = std::make_unique<pe::LoadedImage>();
  ASSERT_EQ(
      loaded->Load(dir.Write("image.exe", bytes), pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus),
      pe::LoadFailure::None)
      << image;
  ViewSet all;
  const ImageDump dump = BuildImageDump(*loaded, all.set());
  for (const auto& [node, table] : dump.headerTables) {
    ExpectKeys(table, image + " " + std::string(ViewName(node)));
    viewsSeen.emplace(ViewName(node));
  }
  for (const auto& [viewer, contents] : dump.viewers) {
    if (!contents) continue;
    viewsSeen.emplace(ViewName(viewer));
    for (const directories::ViewerPart& part : contents->parts) {
      const std::string where = image + " " + std::string(ViewName(viewer)) + " " + part.key;
      if (const auto* table = std::get_if<table::TableModel>(&part.value)) {
        ExpectKeys(*table, where);
      } else if (const auto* lower = std::get_if<directories::LowerLists>(&part.value)) {
        for (std::size_t k = 0; k < lower->size(); ++k) {
          ExpectKeys(lower->Build(k), where + " of row " + std::to_string(k));
        }
      }
    }
  }
}

TEST(TableKeysTest, EveryListOfEveryViewNamesEachColumnByAKeyOfItsOwn) {
  std::set<std::string> seen;
  ExpectKeysOfEveryList(testing::BuildRichImageWithEveryDirectory(), "rich-all", seen);
  ExpectKeysOfEveryList(testing::BuildRich64Image(), "rich64", seen);
  ExpectKeysOfEveryList(testing::BuildDotNetImage(), "dotnet", seen);
#if MORVANE_TEST_SIGNING
  ExpectKeysOfEveryList(test::SignImage(testing::BuildRichImage()).bytes, "signed", seen);
#endif

  // The images leave no view untried: each header table was printed and each viewer opened on one of
  // them, so that its lists were checked above.
  for (const header_tables::HeaderTableEntry& entry : header_tables::kHeaderTables)
    EXPECT_TRUE(seen.contains(std::string(entry.name))) << entry.name << " was not printed";
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers)
    EXPECT_TRUE(seen.contains(std::string(entry.name)))
        << "viewer " << entry.name << " opened on none of the images: give one its directory";
}

}  // namespace
}  // namespace morvane::cli
