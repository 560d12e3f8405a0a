// The main window on Qt: files dropped onto it, the header tree and its tables, the context
// menus with the address converter and the add-section command, the About box, and the program
// run as a whole.

#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "app/morvane_app.h"
#include "header_tables/field_table.h"
#include "header_tables/header_tables.h"
#include "main_window_fixture.h"
#include "pe/load_failure.h"
#include "res/version.h"

namespace morvane::test::qt {

namespace {

std::vector<std::string> FirstCells(const QtListView& list) {
  std::vector<std::string> cells;
  for (const auto& row : Rows(list)) cells.push_back(row.empty() ? std::string() : row[0]);
  return cells;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Every column is wide enough for its title and for each of its cells as the view draws them
// (text and margins, not cut short).
void ExpectColumnsFitted(QtListView& list) {
  const auto names = Titles(list);
  for (int column = 0; column < static_cast<int>(names.size()); ++column) {
    EXPECT_GE(list.header()->sectionSize(column), list.header()->sectionSizeHint(column))
        << "title of column " << names[static_cast<std::size_t>(column)];
    EXPECT_GE(list.header()->sectionSize(column),
              static_cast<QAbstractItemView&>(list).sizeHintForColumn(column))
        << "cells of column " << names[static_cast<std::size_t>(column)];
  }
}

}  // namespace

TEST_F(MainWindowTest, StartsEmptyAsATopmostFixedWindowWithAMinimizeBox) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("PE解析"));
  EXPECT_EQ(window->GetStyle(), res::WS::CAPTION | res::WS::SYSMENU | res::WS::MINIMIZEBOX);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_EQ(list->GetHeaderItemCount(), 0);
  EXPECT_TRUE(window->acceptDrops());
}

TEST_F(MainWindowTest, DroppingThreeFilesOpensTheFirstAndShowsTheTreeAndTheDosTable) {
  const auto other = folder.Write("other.bin", {'n', 'o', 't'});
  const auto third = folder.Write("third.dll", {'M', 'Z'});
  ASSERT_TRUE(DropFiles(*list->viewport(), {sample, other, third}));
  ASSERT_TRUE(WaitUntil([&] { return window->GetWindowTextUtf8() == PathText(sample); }));
  EXPECT_EQ(window->windowTitle(), ui::qt::ToQString(PathText(sample)));

  EXPECT_EQ(TopLevelTexts(*tree), (std::vector<std::string>{"Dos 头部", "NT 头部", "可选头部", "节头部"}));
  EXPECT_EQ(ChildTexts(*tree, "NT 头部"), (std::vector<std::string>{"文件头部"}));
  EXPECT_EQ(ChildTexts(*tree, "可选头部"), (std::vector<std::string>{"数据目录"}));
  EXPECT_EQ(tree->GetSelection(), ui::TreeView::kNoItem);
  EXPECT_FALSE(tree->Find("NT 头部")->isExpanded());
  // Buttons and lines, also at the root.
  EXPECT_EQ(tree->GetStyle() & 0x27u, 0x27u);
  EXPECT_TRUE(tree->rootIsDecorated());

  const auto image = LoadApart(sample);
  EXPECT_EQ(Titles(*list), header_tables::FieldColumns());
  EXPECT_EQ(Rows(*list), header_tables::BuildDosHeaderTable(*image).rows);
  ASSERT_GT(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetItemText(0, 0), "e_magic");
  EXPECT_EQ(list->GetItemText(0, 3), "5A4D");
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  ExpectColumnsFitted(*list);
}

TEST_F(MainWindowTest, DroppingTheSameFileTwiceShowsTheSameTreeAndTable) {
  Open(sample);
  const auto firstRows = Rows(*list);
  Open(sample);
  EXPECT_EQ(TopLevelTexts(*tree).size(), 4u);
  EXPECT_EQ(ChildTexts(*tree, "NT 头部").size(), 1u);
  EXPECT_EQ(Rows(*list), firstRows);
}

TEST_F(MainWindowTest, ANonPeFileGetsTheFrameworksWarningAndEmptiesTheView) {
  Open(sample);
  const auto text = folder.Write("notes.txt", std::vector<std::uint8_t>(200, 'a'));
  bool shown = false;
  WhenMessageBoxOpens([&](QMessageBox& box) {
    shown = true;
    EXPECT_EQ(box.text(), QStringLiteral("不是有效的PE文件"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Morvane"));
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(box.parentWidget(), window);
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.buttons().front()->text(), QStringLiteral("确定"));
    EXPECT_TRUE(HasGlyphs(box.font(), box.text()));
    ClickButton(*qobject_cast<QPushButton*>(box.buttons().front()));
  });
  ASSERT_TRUE(DropFiles(*tree->viewport(), {text}));
  ASSERT_TRUE(WaitUntil([&] { return shown && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetHeaderItemCount(), 0);
  // The caption keeps the last file that was shown.
  EXPECT_EQ(window->GetWindowTextUtf8(), PathText(sample));
}

// The command line reads PE32+ images; the window refuses them, its box owned by the window.
TEST_F(MainWindowTest, APe32PlusImageIsRefusedAndEmptiesTheView) {
  Open(sample);
  const auto wide = folder.Write("wide.dll", test::BuildPe(test::Pe32PlusPlan(test::TwoSectionPlan())));
  bool shown = false;
  WhenMessageBoxOpens([&](QMessageBox& box) {
    shown = true;
    EXPECT_EQ(box.text(), QStringLiteral("此为64位PE文件,本工具仅支持32位PE文件解析"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Vek"));
    EXPECT_EQ(box.parentWidget(), window);
    ClickButton(*qobject_cast<QPushButton*>(box.buttons().front()));
  });
  ASSERT_TRUE(DropFiles(*list->viewport(), {wide}));
  ASSERT_TRUE(WaitUntil([&] { return shown && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetHeaderItemCount(), 0);
  EXPECT_EQ(window->GetWindowTextUtf8(), PathText(sample));
}

TEST_F(MainWindowTest, AReadFailureGetsAPlainBoxThatStaysAboveTheTopmostWindow) {
  // A folder is a path that cannot be read as a file.
  const auto folderPath = folder.path() / "a folder.dll";
  std::filesystem::create_directory(folderPath);
  pe::LoadedImage probe;
  const pe::LoadFailure failure = probe.ReadFileToBuffer(folderPath);
  ASSERT_NE(failure, pe::LoadFailure::None);
  int boxes = 0;
  WhenMessageBoxOpens([&](QMessageBox& box) {
    ++boxes;
    EXPECT_EQ(box.text(), ui::qt::ToQString(std::string(pe::LoadFailureText(failure))));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Vek"));
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    PressKey(box, Qt::Key_Return);
  });
  ASSERT_TRUE(DropFiles(*list->viewport(), {folderPath}));
  ASSERT_TRUE(WaitUntil([&] { return boxes == 1 && !QApplication::activeModalWidget(); }));
  Settle();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_EQ(window->GetWindowTextUtf8(), "PE解析");
}

TEST_F(MainWindowTest, DoubleClickingTreeNodesShowsTheirTablesAndExpandsTheParents) {
  Open(sample);
  const auto image = LoadApart(sample);

  DoubleClickItem(*tree, "节头部");
  EXPECT_EQ(Rows(*list), header_tables::BuildSectionTable(*image).rows);
  EXPECT_TRUE(Contains(FirstCells(*list), ".text"));
  EXPECT_TRUE(Contains(FirstCells(*list), ".rsrc"));
  ExpectColumnsFitted(*list);

  DoubleClickItem(*tree, "NT 头部");
  EXPECT_TRUE(tree->Find("NT 头部")->isExpanded());
  EXPECT_EQ(Rows(*list), header_tables::BuildNtHeadersTable(*image).rows);
  DoubleClickItem(*tree, "文件头部");
  EXPECT_EQ(Rows(*list), header_tables::BuildFileHeaderTable(*image).rows);

  DoubleClickItem(*tree, "可选头部");
  EXPECT_TRUE(tree->Find("可选头部")->isExpanded());
  EXPECT_EQ(Rows(*list), header_tables::BuildOptionalHeaderTable(*image).rows);
  DoubleClickItem(*tree, "数据目录");
  EXPECT_EQ(Rows(*list), header_tables::BuildDataDirectoryTable(*image).rows);
  EXPECT_EQ(list->GetItemText(0, 0), "Export Directory");
  ExpectColumnsFitted(*list);

  DoubleClickItem(*tree, "NT 头部");
  EXPECT_FALSE(tree->Find("NT 头部")->isExpanded());
  DoubleClickItem(*tree, "Dos 头部");
  EXPECT_EQ(Rows(*list), header_tables::BuildDosHeaderTable(*image).rows);
}

TEST_F(MainWindowTest, BeforeAnyFileARightClickOffersNoMenu) {
  const int before = MenusOpened();
  RightClickBelowRows(*list);
  Settle();
  EXPECT_EQ(MenusOpened(), before) << "the empty window offers no menu; Ctrl+O opens a file there";
}

// Ctrl+O and "打开…" show a file dialog; the chosen file opens as a dropped one does, and
// cancelling changes nothing.
TEST_F(MainWindowTest, OpenFromTheFileDialogShowsWhatADropShows) {
  bool cancelled = false;
  WhenFileDialogOpens([&](QFileDialog& chooser) {
    cancelled = true;
    EXPECT_EQ(chooser.parentWidget(), window);
    chooser.reject();
  });
  PressKey(*tree, Qt::Key_O, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("PE解析"));
  EXPECT_EQ(tree->topLevelItemCount(), 0);

  WhenFileDialogOpens([&](QFileDialog& chooser) {
    // As a user types the path into the file name box (which has the focus) and presses Open.
    auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(sample.string()));
    static_cast<QDialog&>(chooser).accept();
  });
  PressKey(*tree, Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return window->GetWindowTextUtf8() == PathText(sample); })) << "not opened";
  EXPECT_EQ(TopLevelTexts(*tree), (std::vector<std::string>{"Dos 头部", "NT 头部", "可选头部", "节头部"}));
  EXPECT_EQ(Rows(*list), header_tables::BuildDosHeaderTable(*LoadApart(sample)).rows);

  // "打开…" after the table's own entries shows the same dialog; cancelled, the file stays.
  bool shown = false;
  WhenMenuOpens([&](QMenu& menu) {
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
    WhenFileDialogOpens([&](QFileDialog& chooser) {
      shown = true;
      chooser.reject();
    });
    ChooseMenuItem(menu, "打开…");
  });
  RightClickBelowRows(*list);
  ASSERT_TRUE(WaitUntil([&] { return shown && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(window->GetWindowTextUtf8(), PathText(sample));
  EXPECT_EQ(Rows(*list), header_tables::BuildDosHeaderTable(*LoadApart(sample)).rows);
}

// Shift+F10 and the Menu key show the right-click's menu at the row that holds the selection mark.
TEST_F(MainWindowTest, TheContextMenuKeyShowsTheMenuAtTheSelectedRow) {
  Open(sample);
  ClickRow(*list, 3);
  const QRect row = list->RowRect(3);
  const QPoint expected = list->viewport()->mapToGlobal(QPoint(row.left() + 4, row.center().y()));
  for (const bool shiftF10 : {true, false}) {
    SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the Menu key");
    std::vector<std::string> items;
    QPoint at;
    WhenMenuOpens([&](QMenu& menu) {
      items = MenuTexts(menu);
      at = menu.pos();
      menu.close();
    });
    if (shiftF10) {
      PressKey(*list, Qt::Key_F10, Qt::ShiftModifier);
    } else {
      QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), list->mapToGlobal(QPoint(0, 0)));
      QApplication::sendEvent(list, &menuKey);
    }
    Settle();
    EXPECT_EQ(items,
              (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
    EXPECT_LE((at - expected).manhattanLength(), 2) << "the menu opens at the row";
  }
}

TEST_F(MainWindowTest, RightClickOffersTheConverterAtThePointerAndItConverts) {
  Open(sample);
  bool converted = false;
  QPoint pointer;
  WhenMenuOpens([&](QMenu& menu) {
    EXPECT_EQ(MenuTexts(menu),
              (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
    // The menu opens at the pointer.
    EXPECT_LE((menu.pos() - pointer).manhattanLength(), 2);
    WhenWindowOpens(res::IDD_CALC, [&](QtDialogWindow& calc) {
      QLineEdit& rva = *calc.Edit(res::IDC_CALC_RVA);
      QLineEdit& foa = *calc.Edit(res::IDC_CALC_FOA);
      QLineEdit& va = *calc.Edit(res::IDC_CALC_VA);
      EXPECT_EQ(QApplication::focusWidget(), &rva);
      EXPECT_EQ(rva.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
      EXPECT_TRUE(TextsWithoutGlyphs(calc).empty());

      TypeInto(rva, "1a");
      ClickButton(*calc.Button(res::IDC_CALC_CONVERT));
      EXPECT_EQ(rva.text(), "0000001A");  // below SizeOfHeaders: the same number
      EXPECT_EQ(foa.text(), "0000001A");
      EXPECT_EQ(va.text(), "1000001A");

      // Focusing the FOA box makes it the source: .edata is RVA 7000 at file offset 2800.
      TypeInto(foa, "2800");
      ClickButton(*calc.Button(res::IDC_CALC_CONVERT));
      EXPECT_EQ(rva.text(), "00007000");
      EXPECT_EQ(foa.text(), "00002800");
      EXPECT_EQ(va.text(), "10007000");

      TypeInto(va, "10008010");
      ClickButton(*calc.Button(res::IDC_CALC_CONVERT));
      EXPECT_EQ(rva.text(), "00008010");
      EXPECT_EQ(foa.text(), "00002A10");

      ClickButton(*calc.Button(res::IDC_CALC_CLEAR));
      EXPECT_EQ(rva.text() + foa.text() + va.text(), QString());
      converted = true;
      PressKey(va, Qt::Key_Escape);
    });
    ChooseMenuItem(menu, "地址转换");
  });
  pointer =
      list->viewport()->mapToGlobal(list->RowRect(2).topLeft() + QPoint(4, list->RowRect(2).height() / 2));
  RightClickRow(*list, 2);
  Settle();
  EXPECT_TRUE(converted);
  EXPECT_EQ(FindWindow(res::IDD_CALC), nullptr);
  EXPECT_EQ(list->GetSelectionMark(), 2);
}

TEST_F(MainWindowTest, WithTheSectionNodeSelectedTheMenuAddsASectionWrittenBesideTheInput) {
  Open(sample);
  const auto before = LoadApart(sample);
  const std::size_t sections = header_tables::BuildSectionTable(*before).rows.size();
  ClickItem(*tree, "节头部");  // a single click is enough; the table still shows the DOS header
  EXPECT_EQ(list->GetItemText(0, 0), "e_magic");

  std::string message;
  WhenMenuOpens([&](QMenu& menu) {
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"地址转换", "添加区段", "在十六进制中查看",
                                                         "Rich 头", "附加数据", "打开…"}));
    WhenWindowOpens(res::IDD_ADDSECTION, [&](QtDialogWindow& add) {
      EXPECT_EQ(add.Edit(res::IDC_ADDSEC_NAME)->text(), ".Vek");
      EXPECT_EQ(add.Edit(res::IDC_ADDSEC_SIZE)->text(), "00001000");
      EXPECT_EQ(add.Edit(res::IDC_ADDSEC_FILL)->text(), "00");
      EXPECT_EQ(add.Edit(res::IDC_ADDSEC_CHARACTERISTICS)->text(), "600000E0");
      // The button is the first tab stop.
      EXPECT_EQ(QApplication::focusWidget(), add.Button(res::IDC_ADDSEC_CONFIRM));
      EXPECT_TRUE(TextsWithoutGlyphs(add).empty());
      TypeInto(*add.Edit(res::IDC_ADDSEC_NAME), ".qt");
      TypeInto(*add.Edit(res::IDC_ADDSEC_SIZE), "200");
      WhenMessageBoxOpens([&](QMessageBox& box) {
        message = ui::qt::ToUtf8(box.text());
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Vek"));
        EXPECT_EQ(box.parentWidget(), window);
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        ClickButton(*qobject_cast<QPushButton*>(box.buttons().front()));
      });
      ClickButton(*add.Button(res::IDC_ADDSEC_CONFIRM));
    });
    ChooseMenuItem(menu, "添加区段");
  });
  RightClickRow(*list, 0);
  Settle();
  EXPECT_EQ(message, "新增节成功");

  const auto output = folder.path() / "sample_New.dll";
  ASSERT_TRUE(std::filesystem::exists(output));
  const auto after = LoadApart(output);
  const auto table = header_tables::BuildSectionTable(*after);
  ASSERT_EQ(table.rows.size(), sections + 1);
  EXPECT_EQ(table.rows.back()[0], ".qt");
  // The next table built shows the new section.
  DoubleClickItem(*tree, "节头部");
  EXPECT_EQ(list->GetItemCount(), static_cast<int>(sections + 1));
  EXPECT_EQ(list->GetItemText(list->GetItemCount() - 1, 0), ".qt");
}

TEST_F(MainWindowTest, EnterInAnAddSectionBoxConfirmsAndTheCloseBoxCancels) {
  Open(sample);
  ClickItem(*tree, "节头部");
  const auto output = folder.path() / "sample_New.dll";

  // The close box: nothing written, no message.
  const int menus = MenusOpened();
  WhenMenuOpens([&](QMenu& menu) {
    WhenWindowOpens(res::IDD_ADDSECTION, [&](QtDialogWindow& add) { add.close(); });
    ChooseMenuItem(menu, "添加区段");
  });
  RightClickRow(*list, 1);
  Settle();
  EXPECT_EQ(MenusOpened(), menus + 1);
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Enter in a box reads the boxes as the button does.
  std::string message;
  WhenMenuOpens([&](QMenu& menu) {
    WhenWindowOpens(res::IDD_ADDSECTION, [&](QtDialogWindow& add) {
      TypeInto(*add.Edit(res::IDC_ADDSEC_NAME), ".enter");
      WhenMessageBoxOpens([&](QMessageBox& box) {
        message = ui::qt::ToUtf8(box.text());
        PressKey(box, Qt::Key_Return);
      });
      PressKey(*add.Edit(res::IDC_ADDSEC_NAME), Qt::Key_Return);
    });
    ChooseMenuItem(menu, "添加区段");
  });
  RightClickRow(*list, 1);
  Settle();
  EXPECT_EQ(message, "新增节成功");
  ASSERT_TRUE(std::filesystem::exists(output));
  EXPECT_EQ(header_tables::BuildSectionTable(*LoadApart(output)).rows.back()[0], ".enter");
}

// The box "对齐放置", clicked with the mouse, writes the section where the Windows loader wants it, and
// the message says so; the section table on show is built again from the new image. For a PE32+ image
// (held when 64-bit files open) the box is checked and greyed. Its texts show whole in their places.
TEST_F(MainWindowTest, TheAlignedPlacementBoxWritesALoadableSection) {
  Open(sample);
  DoubleClickItem(*tree, "节头部");
  const int sections = list->GetItemCount();
  const auto before = LoadApart(sample);
  std::string message;
  bool fixedBox = true;
  WhenMenuOpens([&](QMenu& menu) {
    WhenWindowOpens(res::IDD_ADDSECTION, [&](QtDialogWindow& add) {
      QCheckBox* box = add.CheckBox(res::IDC_ADDSEC_ALIGNED);
      ASSERT_NE(box, nullptr);
      auto* note = qobject_cast<QLabel*>(add.Control(res::IDC_ADDSEC_PLACEMENT_NOTE));
      ASSERT_NE(note, nullptr);
      EXPECT_EQ(note->text(), QStringLiteral("未对齐放置的文件 Windows 无法加载"));
      EXPECT_LE(QFontMetrics(note->font()).horizontalAdvance(note->text()), note->width());
      EXPECT_LE(box->sizeHint().width(), box->width());
      EXPECT_FALSE(box->isChecked());
      fixedBox = !box->isEnabled();
      ClickButton(*box);
      EXPECT_TRUE(box->isChecked());
      WhenMessageBoxOpens([&](QMessageBox& shown) {
        message = ui::qt::ToUtf8(shown.text());
        PressKey(shown, Qt::Key_Return);
      });
      ClickButton(*add.Button(res::IDC_ADDSEC_CONFIRM));
    });
    ChooseMenuItem(menu, "添加区段");
  });
  RightClickRow(*list, 0);
  Settle();
  EXPECT_FALSE(fixedBox);
  EXPECT_EQ(message, "新增节成功(对齐放置)");
  // The table on show has the new row without the group being chosen again.
  ASSERT_EQ(list->GetItemCount(), sections + 1);
  EXPECT_EQ(list->GetItemText(sections, 0), ".Vek");
  const auto written = LoadApart(folder.path() / "sample_New.dll");
  const std::uint32_t alignment = *written->view().u32(written->optionalHeader() + 32);
  const std::uint32_t address =
      *written->view().u32(written->sectionTable() + static_cast<std::uint32_t>(sections) * 40 + 12);
  EXPECT_EQ(address % alignment, 0u) << address;
  EXPECT_GT(address, before->layout().sizeOfImage() - alignment);
  EXPECT_EQ(written->layout().sizeOfImage(), address + alignment);

  // A PE32+ image, as the window holds one when it opens 64-bit files.
  const auto wide = folder.Write("wide.dll", test::BuildPe(test::Pe32PlusPlan(test::TwoSectionPlan())));
  ASSERT_EQ(dialog.image.Load(wide, pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus),
            pe::LoadFailure::None);
  bool checked = false;
  std::string note;
  WhenMenuOpens([&](QMenu& menu) {
    WhenWindowOpens(res::IDD_ADDSECTION, [&](QtDialogWindow& add) {
      QCheckBox* box = add.CheckBox(res::IDC_ADDSEC_ALIGNED);
      fixedBox = !box->isEnabled();
      ClickButton(*box);  // greyed: the click changes nothing
      checked = box->isChecked();
      note = add.GetDlgItemTextUtf8(res::IDC_ADDSEC_PLACEMENT_NOTE);
      WhenMessageBoxOpens([&](QMessageBox& shown) {
        message = ui::qt::ToUtf8(shown.text());
        PressKey(shown, Qt::Key_Return);
      });
      ClickButton(*add.Button(res::IDC_ADDSEC_CONFIRM));
    });
    ChooseMenuItem(menu, "添加区段");
  });
  RightClickRow(*list, 0);
  Settle();
  EXPECT_TRUE(fixedBox);
  EXPECT_TRUE(checked);
  EXPECT_EQ(note, "64位PE文件只能对齐放置");
  EXPECT_EQ(message, "新增节成功(对齐放置)");
  pe::LoadedImage widened;
  ASSERT_EQ(
      widened.Load(folder.path() / "wide_New.dll", pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus),
      pe::LoadFailure::None);
  EXPECT_EQ(widened.view().u32(widened.sectionTable() + 2 * 40 + 12), 0x3000u) << "VirtualAddress";
}

TEST_F(MainWindowTest, TheAboutBoxOpensWithF1AndFromTheWindowMenu) {
  EXPECT_EQ(window->systemMenuItems(),
            (std::vector<std::pair<int, std::string>>{{0, ""}, {res::IDM_ABOUTBOX, "关于 Morvane(&A)..."}}));
  bool about = false;
  WhenWindowOpens(res::IDD_ABOUTBOX, [&](QtDialogWindow& box) {
    about = true;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于 Morvane"));
    EXPECT_EQ(box.GetDlgItemTextUtf8(res::ID::OK), "确定");
    std::vector<std::string> labels;
    for (const QLabel* label : box.findChildren<QLabel*>()) labels.push_back(label->text().toStdString());
    EXPECT_TRUE(Contains(labels, std::string("Morvane，版本 ") + res::kShortVersion));
    EXPECT_TRUE(box.Button(res::ID::OK)->isDefault());
    EXPECT_TRUE(TextsWithoutGlyphs(box).empty());
    // Enter presses the default button, which ends the box.
    PressKey(*box.Button(res::ID::OK), Qt::Key_Return);
  });
  PressKey(*tree, Qt::Key_F1);
  Settle();
  EXPECT_TRUE(about);
  EXPECT_EQ(FindWindow(res::IDD_ABOUTBOX), nullptr);

  about = false;
  WhenMenuOpens([&](QMenu& menu) {
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"关于 Morvane(&A)..."}));
    WhenWindowOpens(res::IDD_ABOUTBOX, [&](QtDialogWindow& box) {
      about = true;
      ClickButton(*box.Button(res::ID::OK));
    });
    ChooseMenuItem(menu, "关于 Morvane(&A)...");
  });
  // Shortcuts work in the active window: wait until the main window is active again.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  PressKey(*list, Qt::Key_Space, Qt::AltModifier);
  Settle();
  EXPECT_TRUE(about);
}

TEST_F(MainWindowTest, DoubleClickingBelowTheRowsActsOnTheMarkedRow) {
  Open(sample);
  ShowDataDirectory();
  const int resources = RowOf("Resource Directory");
  ASSERT_GE(resources, 0);
  ClickRow(*list, resources);
  bool opened = false;
  WhenWindowOpens(res::IDD_RESOURCE, [&](QtDialogWindow& viewer) {
    opened = true;
    viewer.close();
  });
  DoubleClickBelowRows(*list);
  Settle();
  EXPECT_TRUE(opened);
}

// The whole program: the application runs the main window modally, the file named on the
// command line is opened as a drop is, and the close box ends it.
TEST_F(QtFrontEndTest, TheProgramOpensItsFileAndEndsOnTheCloseBoxOrEsc) {
  TempDir folder;
  const auto sample = folder.path() / "sample.dll";
  std::filesystem::copy_file(MORVANE_SAMPLE_DLL, sample);
  bool shown = false;
  WhenWindowOpens(res::IDD_MORVANE_DIALOG, [&](QtDialogWindow& main) {
    shown = WaitUntil([&] { return main.GetWindowTextUtf8() == PathText(sample); });
    EXPECT_EQ(main.Tree(res::IDC_MAIN_TREE)->topLevelItemCount(), 4);
    EXPECT_EQ(main.List(res::IDC_MAIN_LIST)->GetItemText(0, 0), "e_magic");
    main.close();
  });
  EXPECT_FALSE(app::CMorvaneApp(platform, sample).InitInstance());
  EXPECT_TRUE(shown);

  // Without a file, Esc ends the empty window.
  bool ended = false;
  WhenWindowOpens(res::IDD_MORVANE_DIALOG, [&](QtDialogWindow& main) {
    EXPECT_EQ(main.GetWindowTextUtf8(), "PE解析");
    ended = true;
    PressKey(*main.Tree(res::IDC_MAIN_TREE), Qt::Key_Escape);
  });
  app::CMorvaneApp(platform).InitInstance();
  EXPECT_TRUE(ended);
}

}  // namespace morvane::test::qt
