// The list of directory viewers as the main window and the command line read it.

#include "directories/directory_viewers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "header_tables/header_tables.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "ui/headless/headless_platform.h"
#include "viewers/viewer_windows.h"

namespace morvane::viewers {
namespace {

TEST(DirectoryViewersTest, EachRowOpensItsViewerAndNoOtherRowOpensOne) {
  std::set<pe::DataDirectoryIndex> rows;
  std::size_t withRow = 0;
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers) {
    if (!entry.row) continue;
    ++withRow;
    rows.insert(*entry.row);
    EXPECT_EQ(directories::ViewerOfRow(header_tables::DataDirectoryName(*entry.row)), &entry) << entry.name;
  }
  EXPECT_EQ(rows.size(), withRow) << "two viewers share a row";
  for (std::size_t k = 0; k < pe::kNumberOfDirectoryEntries; ++k) {
    const auto index = static_cast<pe::DataDirectoryIndex>(k);
    if (rows.count(index) == 0) {
      EXPECT_EQ(directories::ViewerOfRow(header_tables::DataDirectoryName(index)), nullptr) << k;
    }
  }
  EXPECT_EQ(directories::ViewerOfRow(""), nullptr);
  EXPECT_EQ(directories::ViewerOfRow("Export"), nullptr);
}

// A viewer without a row is opened by its own context-menu command, and only those are; the rows
// come first and keep the data-directory table's order.
TEST(DirectoryViewersTest, ViewersWithoutARowHaveACommandAndComeLast) {
  bool rowless = false;
  std::set<int> commands;
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers) {
    EXPECT_EQ(entry.row.has_value(), entry.command == 0) << entry.name;
    EXPECT_FALSE(rowless && entry.row) << entry.name << " has a row after a viewer without one";
    rowless = rowless || !entry.row;
    if (entry.command == 0) continue;
    EXPECT_TRUE(commands.insert(entry.command).second) << entry.name;
    EXPECT_EQ(directories::ViewerOfCommand(entry.command), &entry) << entry.name;
  }
  EXPECT_EQ(commands, (std::set<int>{res::ID_SHOW_RICH, res::ID_SHOW_OVERLAY}));
  EXPECT_EQ(directories::ViewerOfCommand(0), nullptr);
  EXPECT_EQ(directories::ViewerOfCommand(res::ID_OPEN_FILE), nullptr);
}

TEST(DirectoryViewersTest, EachWindowIsBoundToTheTemplateItsEntryNames) {
  ui::headless::HeadlessPlatform platform;
  std::set<std::string> names;
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers) {
    EXPECT_TRUE(names.insert(std::string(entry.name)).second) << entry.name;
    const auto window = MakeViewerWindow(entry.viewer, platform);
    // A viewer without a template is the command line's alone, and only one that a window never
    // opens may have none.
    if (entry.dialog == 0) {
      EXPECT_EQ(window, nullptr) << entry.name;
      EXPECT_EQ(entry.opens, directories::OpensWhen::Pe32PlusPlaced) << entry.name;
      continue;
    }
    ASSERT_NE(window, nullptr) << entry.name;
    EXPECT_EQ(window->templateId(), entry.dialog) << entry.name;
  }
}

// Which viewers open, by the directory entries' fields, as a double-click on their rows would.
TEST(DirectoryViewersTest, OpensByTheRuleOfEachEntry) {
  struct Case {
    const char* what;
    directories::DirectoryViewer viewer;
    pe::DataDirectoryIndex index;
    std::uint32_t rva, size;
    bool opens;
    bool pe32Plus = false;
  };
  using D = directories::DirectoryViewer;
  using I = pe::DataDirectoryIndex;
  const Case cases[] = {
      {"imports open with no directory", D::Import, I::Import, 0, 0, true},
      {"exports need a directory in the file", D::Export, I::Export, 0x1000, 0x28, true},
      {"exports at an RVA outside every section", D::Export, I::Export, 0x90000, 0x28, false},
      {"exports with no entry", D::Export, I::Export, 0, 0, false},
      {"relocations need a Size", D::Relocation, I::BaseRelocation, 0x1000, 0, false},
      {"relocations with a Size", D::Relocation, I::BaseRelocation, 0x1000, 8, true},
      {"TLS needs an address", D::Tls, I::Tls, 0, 0x18, false},
      {"TLS with an address", D::Tls, I::Tls, 0x1000, 0, true},
      {"resources need an address", D::Resource, I::Resource, 0, 0x10, false},
      {"resources with an address", D::Resource, I::Resource, 0x1000, 0, true},
      {"exceptions never in a PE32 image", D::Exception, I::Exception, 0x1000, 0x24, false},
      {"exceptions in a PE32+ image", D::Exception, I::Exception, 0x1000, 0x24, true, true},
      {"exceptions placed nowhere", D::Exception, I::Exception, 0x90000, 0x24, false, true},
      // The Security entry's VirtualAddress is a file offset (0x400: .text's raw data), never an RVA.
      {"certificates at a file offset", D::Certificates, I::Security, 0x400, 0x10, true},
      {"certificates need a Size", D::Certificates, I::Security, 0x400, 0, false},
      {"certificates need an offset", D::Certificates, I::Security, 0, 0x10, false},
      {"certificates at the end of the file", D::Certificates, I::Security, 0xC00, 0x10, false},
      {"certificates at .text's RVA, past the file", D::Certificates, I::Security, 0x1000, 0x10, false},
      {"certificates in a PE32+ image", D::Certificates, I::Security, 0x400, 0x10, true, true},
      {"the .NET header needs a directory in the file", D::Clr, I::Clr, 0x2000, 0x48, true},
      {"the .NET header placed nowhere", D::Clr, I::Clr, 0x90000, 0x48, false},
      {"no Rich header in a built image", D::Rich, I::Clr, 0, 0, false},
      {"no overlay when the sections reach the end", D::Overlay, I::Clr, 0, 0, false},
      // .z's raw data start at file offset 0: a directory at its start is there (they did not open
      // while translation answered 0 for "cannot be placed").
      {"exports at file offset 0", D::Export, I::Export, 0x3000, 0x28, true},
      {"the .NET header at file offset 0", D::Clr, I::Clr, 0x3000, 0x48, true},
      {"exceptions at file offset 0", D::Exception, I::Exception, 0x3000, 0x24, true, true},
  };
  for (const Case& c : cases) {
    test::ImagePlan plan = c.pe32Plus ? test::Pe32PlusPlan(test::TwoSectionPlan()) : test::TwoSectionPlan();
    plan.sections.push_back({".z", 0x3000, 0x100, 0, 0x100});  // the headers' bytes, again at RVA 0x3000
    plan.directories[static_cast<std::size_t>(c.index)] = {c.rva, c.size};
    pe::LoadedImage image;
    image.AdoptBuffer(test::BuildPe(plan));
    ASSERT_EQ(image.ParseImage(), pe::LoadFailure::None) << c.what;
    EXPECT_EQ(directories::ViewerOpens(image, directories::EntryOf(c.viewer)), c.opens) << c.what;
  }
}

// The Rich header and the overlay open by what the file holds, not by a directory entry.
TEST(DirectoryViewersTest, RichAndOverlayOpenWhenTheFileHoldsThem) {
  std::vector<std::uint8_t> bytes = test::BuildPe(test::TwoSectionPlan());
  pe::LoadedImage plain;
  plain.AdoptBuffer(bytes);
  ASSERT_EQ(plain.ParseImage(), pe::LoadFailure::None);
  bytes.push_back(0xCC);  // one byte past the last section's raw data
  test::ImagePlan withStub = test::TwoSectionPlan();
  withStub.e_lfanew = 0x100;
  std::vector<std::uint8_t> rich = test::BuildPe(withStub);
  test::PutRichHeader(rich, 0x80, {{0x00FF7809, 1}});
  for (const auto& [what, image, viewer, opens] :
       {std::tuple{"overlay", bytes, directories::DirectoryViewer::Overlay, true},
        std::tuple{"Rich header", rich, directories::DirectoryViewer::Rich, true},
        std::tuple{"no Rich header", test::BuildPe(withStub), directories::DirectoryViewer::Rich, false}}) {
    pe::LoadedImage loaded;
    loaded.AdoptBuffer(image);
    ASSERT_EQ(loaded.ParseImage(), pe::LoadFailure::None) << what;
    EXPECT_EQ(directories::ViewerOpens(loaded, directories::EntryOf(viewer)), opens) << what;
  }
  EXPECT_FALSE(directories::ViewerOpens(plain, directories::EntryOf(directories::DirectoryViewer::Overlay)));
}

}  // namespace
}  // namespace morvane::viewers
