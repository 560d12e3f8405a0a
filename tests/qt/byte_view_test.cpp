// The byte view on Qt: the virtual model over the whole file, the highlight, and real keys,
// clicks and shortcuts reaching the dialog; and its opening from the main window's menu.

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <string>
#include <vector>

#include "header_tables/header_tables.h"
#include "main_window_fixture.h"
#include "table/number_text.h"
#include "tools/byte_view_dlg.h"

namespace morvane::test::qt {

namespace {

// Reads through the model's display role, so the test sees the text a row would show without
// painting it.
QString Cell(const ui::qt::QtVirtualListView& list, int row, int column) {
  return list.model().data(list.model().index(row, column), Qt::DisplayRole).toString();
}

// The highlight comes back as a QPoint used as a pair: x is the first highlighted character in the
// cell's text, y is how many characters it covers.
QPoint Highlight(const ui::qt::QtVirtualListView& list, int row, int column) {
  return list.model()
      .data(list.model().index(row, column), ui::qt::VirtualListModel::kHighlightRole)
      .toPoint();
}

}  // namespace

TEST_F(QtFrontEndTest, TheByteViewIsAVirtualModelThatRealKeysAndClicksMove) {
  const auto image = LoadApart(MORVANE_SAMPLE_DLL);
  const std::uint32_t nt = image->ntHeaders();
  tools::CByteViewDlg dialog(platform);
  dialog.layout = image->layout();
  // Set before the window is shown, because the checks below expect the view to open on this row
  // with these four bytes highlighted.
  dialog.selection = {nt, 4};
  QtDialogWindow& window = ShowWindow(platform, dialog);
  ui::qt::QtVirtualListView& list = *window.VirtualList(res::IDC_BYTES_LIST);

  // Sixteen bytes to a row, rounded up so that a partial last row counts: 33 bytes give (33 + 15)
  // / 16 = 3 rows.
  EXPECT_EQ(list.model().rowCount(), static_cast<int>((image->fileSize() + 15) / 16));
  EXPECT_EQ(list.model().columnCount(), 3);
  EXPECT_EQ(Cell(list, 0, 0), "00000000");
  EXPECT_TRUE(Cell(list, 0, 1).startsWith("4D 5A ")) << Cell(list, 0, 1).toStdString();
  EXPECT_TRUE(Cell(list, 0, 2).startsWith("MZ")) << Cell(list, 0, 2).toStdString();
  const int ntRow = static_cast<int>(nt / 16);
  EXPECT_EQ(list.currentIndex().row(), ntRow);
  // Each byte takes three characters, two digits and a space, and the last one's space is left
  // out: four bytes cover 4 * 3 - 1 = 11.
  EXPECT_EQ(Highlight(list, ntRow, 1), QPoint(static_cast<int>(nt % 16) * 3, 11));
  EXPECT_EQ(Cell(list, ntRow, 2).mid(static_cast<int>(nt % 16), 2), "PE");
  EXPECT_EQ(QApplication::focusWidget(), &list) << "the list takes the keys when the view opens";

  // The result is two bytes, not five: the key extends from the first byte of the opening
  // selection instead of adding to its four.
  PressKey(list, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(dialog.selection, (table::ByteRange{nt, 2}));
  PressKey(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "50 45");

  PressKey(list, Qt::Key_End);
  EXPECT_EQ(dialog.selection, (table::ByteRange{image->fileSize() - 1u, 1}));
  EXPECT_EQ(list.currentIndex().row(), list.model().rowCount() - 1);
  // Pending events run first, so that the scrolling has taken effect before the row's rectangle is
  // compared with the viewport.
  Settle();
  EXPECT_TRUE(list.viewport()->rect().intersects(list.RowRect(list.model().rowCount() - 1)))
      << "the last row is shown";

  // The row is near the end so that it is on screen after End. The expected offset is that of the
  // row's first byte, row * 16.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(list.model().rowCount() - 3).center());
  EXPECT_EQ(dialog.selection.offset, static_cast<std::uint64_t>(list.model().rowCount() - 3) * 16);

  PressKey(list, Qt::Key_G, Qt::ControlModifier);
  QLineEdit& foa = *window.Edit(res::IDC_BYTES_FOA);
  EXPECT_EQ(QApplication::focusWidget(), &foa);
  // The box reads hexadecimal: "40" is byte 64, the start of row 64 / 16 = 4.
  TypeInto(foa, "40");
  PressKey(foa, Qt::Key_Return);
  EXPECT_EQ(dialog.selection, (table::ByteRange{0x40, 1}));
  EXPECT_EQ(list.currentIndex().row(), 4);
  EXPECT_EQ(window.GetDlgItemTextUtf8(res::IDC_BYTES_SELECTION), "偏移量 00000040 大小 00000001");
  EXPECT_FALSE(window.ended()) << "Enter goes to the address; it does not close the view";
  EXPECT_TRUE(TextsWithoutGlyphs(window).empty());
  platform.Destroy(dialog);
}

TEST_F(MainWindowTest, TheMenuOpensTheByteViewAtTheFieldsBytes) {
  Open(sample);
  // Row 18 of the DOS header is e_lfanew, four bytes at 0x3C: the bytes its model gives the row.
  const std::optional<table::ByteRange> field =
      header_tables::BuildDosHeaderTable(*LoadApart(sample)).BytesOf(18);
  // An assertion that stops the test, since the callbacks below dereference the optional.
  ASSERT_EQ(field, (table::ByteRange{0x3C, 4}));
  // Proves that the nested callbacks ran; if the menu or the view never opened, their expectations
  // would be skipped without a failure.
  bool shown = false;
  WhenMenuOpens([&](QMenu& menu) {
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
    // Registered before the menu item is chosen, so that the handler is waiting when the view
    // opens.
    WhenWindowOpens(res::IDD_BYTE_VIEW, [&](QtDialogWindow& view) {
      EXPECT_EQ(view.GetDlgItemTextUtf8(res::IDC_BYTES_SELECTION),
                "偏移量 " + table::Hex8(static_cast<std::uint32_t>(field->offset)) + " 大小 " +
                    table::Hex8(static_cast<std::uint32_t>(field->size)));
      const ui::qt::QtVirtualListView& bytes = *view.VirtualList(res::IDC_BYTES_LIST);
      // 0x3C is 60 = 3 * 16 + 12, hence row 3, and a highlight that starts at character 12 * 3 =
      // 36.
      EXPECT_EQ(bytes.currentIndex().row(), 3);
      EXPECT_EQ(Highlight(bytes, 3, 1), QPoint(36, 11));
      shown = true;
      PressKey(view, Qt::Key_Escape);
    });
    ChooseMenuItem(menu, "在十六进制中查看");
  });
  RightClickRow(*list, 18);
  Settle();
  EXPECT_TRUE(shown);
  EXPECT_EQ(FindWindow(res::IDD_BYTE_VIEW), nullptr);
}

}  // namespace morvane::test::qt
