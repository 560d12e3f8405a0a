#pragma once
// The real main window, shown on its own, with a copy of the sample image in a temporary folder
// (so the add-section command writes there), and the image loaded apart for the model builders.

#include <filesystem>
#include <memory>
#include <string>

#include "app/morvane_dlg.h"
#include "pe/loaded_image.h"
#include "qt_fixture.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"

namespace morvane::test::qt {

inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// An image loaded from a file the way the main window loads it.
inline std::unique_ptr<pe::LoadedImage> LoadApart(const std::filesystem::path& path) {
  auto image = std::make_unique<pe::LoadedImage>();
  EXPECT_EQ(image->Load(path), pe::LoadFailure::None) << path;
  return image;
}

class MainWindowTest : public QtFrontEndTest {
 protected:
  void SetUp() override {
    QtFrontEndTest::SetUp();
    sample = folder.path() / "sample.dll";
    std::filesystem::copy_file(MORVANE_SAMPLE_DLL, sample);
    window = &ShowWindow(platform, dialog);
    tree = window->Tree(res::IDC_MAIN_TREE);
    list = window->List(res::IDC_MAIN_LIST);
  }
  void TearDown() override {
    CloseEverything();
    platform.Destroy(dialog);
    QtFrontEndTest::TearDown();
  }

  // Drops the file on the table and waits until the window shows it.
  void Open(const std::filesystem::path& path) {
    ASSERT_TRUE(DropFiles(*list->viewport(), {path}));
    ASSERT_TRUE(WaitUntil([&] { return window->GetWindowTextUtf8() == PathText(path); }))
        << "not opened: " << path;
  }

  // Shows the data-directory table through the tree, as a user does.
  void ShowDataDirectory() {
    if (!tree->Find("可选头部")->isExpanded()) DoubleClickItem(*tree, "可选头部");
    DoubleClickItem(*tree, "数据目录");
  }

  // The row of the table whose first cell is text; -1 when there is none.
  int RowOf(const std::string& text) const {
    for (int row = 0; row < list->GetItemCount(); ++row)
      if (list->GetItemText(row, 0) == text) return row;
    return -1;
  }

  TempDir folder;
  std::filesystem::path sample;
  app::CMorvaneDlg dialog{platform};
  QtDialogWindow* window = nullptr;
  QtTreeView* tree = nullptr;
  QtListView* list = nullptr;
};

}  // namespace morvane::test::qt
