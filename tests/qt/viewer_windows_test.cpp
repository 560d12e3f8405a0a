// Each directory viewer opens from the data-directory table of the real main window, shows what
// its model builds, and answers clicks on its rows; every text it shows has glyphs.

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "directories/directory_inputs.h"
#include "directories/export_model.h"
#include "directories/import_model.h"
#include "directories/relocation_model.h"
#include "directories/resource_model.h"
#include "directories/tls_model.h"
#include "main_window_fixture.h"
#include "table/number_text.h"

namespace morvane::test::qt {

namespace {

// A row too short for the column yields an empty cell instead of being skipped, so the result has
// one cell per row and a position in it is also a row number in the list.
std::vector<std::string> Column(const std::vector<std::vector<std::string>>& rows, std::size_t column) {
  std::vector<std::string> cells;
  cells.reserve(rows.size());
  for (const auto& row : rows) cells.push_back(column < row.size() ? row[column] : std::string());
  return cells;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Returns the first match, or -1 when the text is absent. The callers assert that the result is at
// least 0 before they click that row.
int IndexOf(const std::vector<std::string>& texts, const std::string& text) {
  const auto it = std::find(texts.begin(), texts.end(), text);
  return it == texts.end() ? -1 : static_cast<int>(it - texts.begin());
}

}  // namespace

// Each test starts with the sample open in the main window and its data directory shown. The
// expected rows are built from `image`, a load of the same sample, and compared with what the
// viewer displays. The checks run inside the callback given to InViewer, while the viewer is still
// open.
class ViewerWindowsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Open(sample);
    ShowDataDirectory();
    image = LoadApart(sample);
  }

  // Double-clicks the row and runs the check inside the viewer, which it then closes (by the
  // close box unless the check closed it).
  void InViewer(const std::string& row, int templateId, const std::function<void(QtDialogWindow&)>& check) {
    const int index = RowOf(row);
    // A fatal assertion leaves only InViewer, not the test that called it, so a later InViewer
    // call in the same test still runs.
    ASSERT_GE(index, 0) << row;
    // The checks live in a callback, so a viewer that never opened would let the test pass without
    // checking anything. This flag turns that case into a failure.
    bool ran = false;
    // Registered before the double-click, so the handler is already in place when the viewer
    // appears.
    WhenWindowOpens(templateId, [&](QtDialogWindow& viewer) {
      ran = true;
      EXPECT_TRUE(TextsWithoutGlyphs(viewer).empty()) << row;
      check(viewer);
      // A fatal assertion inside `check` returns only from that lambda, so this line is still
      // reached and the viewer doesn't stay open. The `ended` test covers a check that has already
      // closed it, such as by Esc.
      if (!viewer.ended()) viewer.close();
    });
    DoubleClickRow(*list, index);
    Settle();
    EXPECT_TRUE(ran) << row;
    // Looked up after Settle, to prove that the viewer is really gone and can't be mistaken for
    // the next one with the same template.
    EXPECT_EQ(FindWindow(templateId), nullptr) << row;
  }

  std::unique_ptr<pe::LoadedImage> image;
};

TEST_F(ViewerWindowsTest, ExportViewerShowsTheDirectoryAndTheFunctions) {
  InViewer("Export Directory", res::IDD_EXPORT, [&](QtDialogWindow& viewer) {
    const directories::ExportModel model = directories::BuildExportModel(directories::ExportInput(*image));
    for (const auto& [box, text] : model.boxes)
      EXPECT_EQ(viewer.GetDlgItemTextUtf8(box), text) << "box " << box;
    // A literal from the sample pins the result down: comparing the viewer with the model alone
    // would also pass if both were wrong in the same way.
    EXPECT_EQ(viewer.GetDlgItemTextUtf8(directories::export_box::kNameText), "sample.dll");
    QtListView& functions = *viewer.List(directories::kExportFunctionList);
    EXPECT_EQ(Titles(functions), model.functions.columns);
    EXPECT_EQ(Rows(functions), model.functions.rows);
    const auto names = Column(Rows(functions), 3);
    EXPECT_TRUE(Contains(names, "SampleAdd"));
    EXPECT_TRUE(Contains(names, "-"));  // the export by ordinal only
    // The mask drops the vertical alignment flags, which would otherwise make the comparison with
    // AlignRight fail.
    EXPECT_EQ(viewer.Edit(directories::export_box::kNameText)->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_TRUE(viewer.Edit(directories::export_box::kDirectoryOffset)->isReadOnly());
    // Rows count from 0, so this is the third function and the sample must export at least three.
    ClickRow(functions, 2);
    EXPECT_EQ(functions.GetSelectionMark(), 2);
  });
}

TEST_F(ViewerWindowsTest, ImportViewerListsTheThunksOfTheClickedDll) {
  InViewer("Import Directory", res::IDD_IMPORT, [&](QtDialogWindow& viewer) {
    QtListView& dlls = *viewer.List(directories::kImportDllList);
    QtListView& thunks = *viewer.List(directories::kImportThunkList);
    const auto model = directories::BuildImportDllTable(directories::ImportInput(*image));
    EXPECT_EQ(Rows(dlls), model.table.rows);
    // Nothing has been clicked yet, so the lower list must still be empty.
    EXPECT_TRUE(Rows(thunks).empty());
    // The row is found by name, so the test doesn't depend on the order of the sample's imports.
    // The displayed rows equal the model's, so the same index also selects the DLL in
    // BuildImportThunkTable.
    const int user32 = IndexOf(Column(Rows(dlls), 0), "USER32.dll");
    ASSERT_GE(user32, 0);
    ClickRow(dlls, user32);
    EXPECT_EQ(Rows(thunks),
              directories::BuildImportThunkTable(directories::ImportInput(*image), user32).rows);
    const auto names = Column(Rows(thunks), 4);
    EXPECT_TRUE(Contains(names, "MessageBoxA"));
    EXPECT_TRUE(Contains(names, "CharUpperA"));
    // Another DLL replaces the rows.
    const int kernel32 = IndexOf(Column(Rows(dlls), 0), "KERNEL32.dll");
    ASSERT_GE(kernel32, 0);
    ClickRow(dlls, kernel32);
    EXPECT_TRUE(Contains(Column(Rows(thunks), 4), "GetTickCount"));
    // The absence of the previous DLL's function shows that the rows were replaced and not
    // appended to.
    EXPECT_FALSE(Contains(Column(Rows(thunks), 4), "MessageBoxA"));
    // Esc ends the viewer.
    PressKey(dlls, Qt::Key_Escape);
    // Checked here because InViewer closes a viewer that hasn't ended, which would hide an Esc
    // that did nothing.
    EXPECT_TRUE(viewer.ended());
  });
}

TEST_F(ViewerWindowsTest, RelocationViewerListsTheEntriesOfTheClickedBlock) {
  InViewer("Base Relocation Table", res::IDD_RELOCATION, [&](QtDialogWindow& viewer) {
    QtListView& blocks = *viewer.List(res::IDC_RELOC_BLOCKS);
    QtListView& entries = *viewer.List(res::IDC_RELOC_ENTRIES);
    const auto model = directories::BuildRelocationBlockTable(directories::RelocationInput(*image));
    // Row 1 is clicked below, so at least two blocks must exist.
    ASSERT_GE(model.rows.size(), 2u);
    EXPECT_EQ(Rows(blocks), model.rows);
    // Before a click the lower list already has its column titles; an empty input with block index
    // -1 supplies the expected ones.
    EXPECT_EQ(Titles(entries), directories::BuildRelocationEntryTable({}, -1).columns);
    ClickRow(blocks, 1);
    const auto expected =
        directories::BuildRelocationEntryTable(directories::RelocationInput(*image), 1).rows;
    // Without this, two empty lists would compare as equal and the click would prove nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Rows(entries), expected);
  });
}

// The arrow keys move the upper list's selection without a click; the lower list follows it.
TEST_F(ViewerWindowsTest, TheArrowKeysInTheUpperListRefillTheLowerList) {
  InViewer("Import Directory", res::IDD_IMPORT, [&](QtDialogWindow& viewer) {
    QtListView& dlls = *viewer.List(directories::kImportDllList);
    QtListView& thunks = *viewer.List(directories::kImportThunkList);
    // Down followed by Up needs two rows to move between.
    ASSERT_GE(dlls.GetItemCount(), 2);
    EXPECT_TRUE(Rows(thunks).empty()) << "the focus alone selects no DLL";
    // The click gives the keys a starting row: Down then moves from 0 to 1, and Up returns to 0.
    ClickRow(dlls, 0);
    PressKey(dlls, Qt::Key_Down);
    EXPECT_EQ(dlls.GetSelectionMark(), 1);
    EXPECT_EQ(Rows(thunks), directories::BuildImportThunkTable(directories::ImportInput(*image), 1).rows);
    PressKey(dlls, Qt::Key_Up);
    EXPECT_EQ(Rows(thunks), directories::BuildImportThunkTable(directories::ImportInput(*image), 0).rows);
  });
  InViewer("Base Relocation Table", res::IDD_RELOCATION, [&](QtDialogWindow& viewer) {
    QtListView& blocks = *viewer.List(res::IDC_RELOC_BLOCKS);
    QtListView& entries = *viewer.List(res::IDC_RELOC_ENTRIES);
    ClickRow(blocks, 0);
    PressKey(blocks, Qt::Key_Down);
    const auto expected =
        directories::BuildRelocationEntryTable(directories::RelocationInput(*image), 1).rows;
    // Blocks 0 and 1 must have different entries. Otherwise a lower list still showing block 0
    // after the key press would pass the next check.
    EXPECT_NE(expected, directories::BuildRelocationEntryTable(directories::RelocationInput(*image), 0).rows);
    EXPECT_EQ(Rows(entries), expected);
  });
}

TEST_F(ViewerWindowsTest, TlsViewerShowsTheDirectory) {
  InViewer("Tls Directory", res::IDD_TLS, [&](QtDialogWindow& viewer) {
    QtListView& tls = *viewer.List(res::IDC_TLS_LIST);
    EXPECT_EQ(Rows(tls), directories::BuildTlsTable(directories::TlsInput(*image)).rows);
    EXPECT_TRUE(Contains(Column(Rows(tls), 0), "AddressOfCallBacks"));
    ClickRow(tls, 3);
    EXPECT_EQ(tls.GetSelectionMark(), 3);
  });
}

TEST_F(ViewerWindowsTest, ResourceViewerShowsTheTreeAndTheSelectedItem) {
  InViewer("Resource Directory", res::IDD_RESOURCE, [&](QtDialogWindow& viewer) {
    QtTreeView& resources = *viewer.Tree(directories::resource_box::kTree);
    const auto input = directories::ResourceInput(*image);
    const auto model = directories::BuildResourceModel(input);
    std::vector<std::string> types;
    // Only the labels of the outermost nodes are collected, in model order, to match the tree's
    // top-level items one for one.
    for (const auto& node : model.tree) types.push_back(node.label);
    EXPECT_EQ(TopLevelTexts(resources), types);
    EXPECT_TRUE(Contains(types, "字符串"));
    // The quotation marks are part of the label, so lookups by text have to include them.
    EXPECT_TRUE(Contains(types, "\"MORVANE\""));
    EXPECT_EQ(viewer.GetDlgItemTextUtf8(directories::resource_box::kRootNamedEntries), model.namedEntries);
    EXPECT_EQ(viewer.GetDlgItemTextUtf8(directories::resource_box::kRootIdEntries), model.idEntries);

    // A click on a type shows its directory's counts; a click on a name shows its data.
    std::optional<table::ByteRange> selectedBytes;  // the model's bytes of the selected item's data
    // Recomputes the expected boxes from the item the tree reports as selected. The data stored
    // with each item is the entry number that BuildResourceSelection takes, and having children
    // tells it that the item is a directory. A top-level item has no parent, so `parentEntry`
    // stays empty for it.
    auto expectBoxes = [&](QTreeWidgetItem* item) {
      const auto selected = resources.GetSelection();
      // On failure this leaves only the lambda, and `selectedBytes` keeps its earlier value.
      ASSERT_EQ(resources.ItemOf(selected), item);
      const auto parent = resources.GetParent(selected);
      std::optional<std::uint32_t> parentEntry;
      if (parent != ui::TreeView::kNoItem)
        parentEntry = static_cast<std::uint32_t>(resources.GetItemData(parent));
      const auto expected = directories::BuildResourceSelection(
          input, static_cast<std::uint32_t>(resources.GetItemData(selected)), item->childCount() > 0,
          parentEntry);
      for (const auto& [box, text] : expected.boxes)
        EXPECT_EQ(viewer.GetDlgItemTextUtf8(box), text) << "box " << box;
      // Kept for the byte view check at the end, which therefore compares against the item passed
      // in the last call, "NOTES".
      selectedBytes = expected.bytes;
    };
    ClickItem(resources, "字符串");
    expectBoxes(resources.Find("字符串"));
    // The comparison above would also hold if both texts were empty, so the box is required to
    // have content.
    EXPECT_FALSE(viewer.GetDlgItemTextUtf8(directories::resource_box::kSelectedIdEntries).empty());
    DoubleClickItem(resources, "\"MORVANE\"");
    EXPECT_TRUE(resources.Find("\"MORVANE\"")->isExpanded());
    ClickItem(resources, "\"NOTES\"");
    expectBoxes(resources.Find("\"NOTES\""));
    EXPECT_FALSE(viewer.GetDlgItemTextUtf8(directories::resource_box::kItemRva).empty());
    EXPECT_FALSE(viewer.GetDlgItemTextUtf8(directories::resource_box::kItemSize).empty());

    // A right-click on the tree offers the byte view at the selected item's data.
    std::string selection;
    // The handlers are nested in the order of events: the menu's handler registers the byte view's
    // handler before it chooses the entry that opens that window.
    WhenMenuOpens([&](QMenu& menu) {
      WhenWindowOpens(res::IDD_BYTE_VIEW, [&](QtDialogWindow& bytes) {
        // The text has to be read before the window closes. It also serves as the signal that
        // WaitUntil polls for below.
        selection = bytes.GetDlgItemTextUtf8(res::IDC_BYTES_SELECTION);
        bytes.close();
      });
      ChooseMenuItem(menu, "在十六进制中查看");
    });
    // Qt delivers a scroll area's mouse events to its viewport, so the click is sent there and not
    // to the tree widget itself.
    QTest::mouseClick(resources.viewport(), Qt::RightButton, {},
                      resources.ItemRect(resources.Find("\"NOTES\"")).center());
    EXPECT_TRUE(WaitUntil([&] { return !selection.empty(); }));
    // The optional is dereferenced below, so the test must stop here if the selected item has no
    // data bytes.
    ASSERT_TRUE(selectedBytes.has_value());
    EXPECT_EQ(selection, "偏移量 " + table::Hex8(static_cast<std::uint32_t>(selectedBytes->offset)) +
                             " 大小 " + table::Hex8(static_cast<std::uint32_t>(selectedBytes->size)));
  });
}

}  // namespace morvane::test::qt
