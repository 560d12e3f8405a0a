// Windows are built from the dialog templates: sizes and positions in dialog units of the
// template's font, captions, fonts with the Chinese glyphs, and each control as its class and
// styles ask. Message boxes, popup menus, the debugger output and large lists.

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "directories/certificate_model.h"
#include "directories/import_model.h"
#include "qt_fixture.h"
#include "res/resource_ids.h"
#include "res/resources.h"
#include "ui/list_view_helpers.h"

namespace morvane::test::qt {

namespace {

// Dialog units to pixels as the window framework converts them: the horizontal base is the
// rounded average width of the 52 Latin letters, the vertical base the font's height, and
// MulDiv rounds to the nearest pixel.
struct Bases {
  explicit Bases(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    x = (letters / 26 + 1) / 2;
    y = metrics.height();
  }
  int X(int units) const { return static_cast<int>(std::lround(units * x / 4.0)); }
  int Y(int units) const { return static_cast<int>(std::lround(units * y / 8.0)); }
  int x, y;
};

bool WritesChinese(const QString& family) {
  return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

}  // namespace

class TemplateWindowsTest : public QtFrontEndTest {};

TEST_F(TemplateWindowsTest, EveryTemplateIsLaidOutInDialogUnitsOfItsFont) {
  for (int id : res::DialogTemplateIds()) {
    SCOPED_TRACE("template " + std::to_string(id));
    const res::DialogTemplate& dialogTemplate = *res::FindDialogTemplate(id);
    ui::Dialog dialog(id, platform);
    QtDialogWindow& window = ShowWindow(platform, dialog);

    // The font in use: the template's own where installed, else one with the Chinese glyphs.
    const QFontInfo used(window.font());
    EXPECT_EQ(used.family(), ui::qt::ResolveFontFamily(dialogTemplate.fontName));
    EXPECT_TRUE(WritesChinese(used.family())) << used.family().toStdString();
    EXPECT_EQ(window.font().pointSize(), dialogTemplate.fontPoints);
    if (dialogTemplate.fontName == "楷体" && !QFontDatabase::families().contains("楷体") &&
        !QFontDatabase::families().contains("KaiTi") &&
        !QFontDatabase::families().contains("AR PL UKai CN")) {
      EXPECT_EQ(used.family(), QStringLiteral("WenQuanYi Micro Hei"));
    }

    const Bases bases(window.font());
    EXPECT_GT(bases.x, 3);
    EXPECT_EQ(window.size(), QSize(bases.X(dialogTemplate.cx), bases.Y(dialogTemplate.cy)));
    EXPECT_EQ(window.windowTitle(), ui::qt::ToQString(dialogTemplate.caption));

    ASSERT_EQ(window.controls().size(), dialogTemplate.controls.size());
    for (std::size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
      const res::ControlTemplate& control = dialogTemplate.controls[i];
      QWidget* widget = window.controls()[i].second;
      SCOPED_TRACE("control " + std::to_string(control.id) + " " + control.text);
      const QRect expected(bases.X(control.x), bases.Y(control.y), bases.X(control.cx), bases.Y(control.cy));
      if (control.kind == res::ControlClass::Icon)
        EXPECT_EQ(widget->pos(), expected.topLeft());
      else
        EXPECT_EQ(widget->geometry(), expected);
      EXPECT_TRUE(widget->isVisible());
      switch (control.kind) {
        case res::ControlClass::ListView: {
          if (control.style & res::LVS::OWNERDATA) {
            auto* virtualList = dynamic_cast<ui::qt::QtVirtualListView*>(widget);
            ASSERT_NE(virtualList, nullptr);
            EXPECT_FALSE(virtualList->horizontalHeader()->isHidden());  // report style
            EXPECT_EQ(virtualList->focusPolicy(), Qt::StrongFocus);
            break;
          }
          auto* list = dynamic_cast<QtListView*>(widget);
          ASSERT_NE(list, nullptr);
          EXPECT_FALSE(list->header()->isHidden());  // report style
          EXPECT_FALSE(list->rootIsDecorated());
          EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus);
          break;
        }
        case res::ControlClass::TreeView:
          ASSERT_NE(dynamic_cast<QtTreeView*>(widget), nullptr);
          EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus);
          break;
        case res::ControlClass::Edit: {
          auto* edit = qobject_cast<QLineEdit*>(widget);
          ASSERT_NE(edit, nullptr);
          const Qt::Alignment horizontal = edit->alignment() & Qt::AlignHorizontal_Mask;
          if (control.style & res::ES::CENTER)
            EXPECT_EQ(horizontal, Qt::AlignHCenter);
          else if (control.exStyle & res::WS_EX::RIGHT)
            EXPECT_EQ(horizontal, Qt::AlignRight);
          else
            EXPECT_EQ(horizontal, Qt::AlignLeft);
          EXPECT_EQ(edit->isReadOnly(), (control.style & res::ES::READONLY) != 0);
          EXPECT_TRUE(edit->hasFrame());
          break;
        }
        case res::ControlClass::Button: {
          if ((control.style & res::BS::TYPEMASK) == res::BS::AUTOCHECKBOX) {
            auto* box = qobject_cast<QCheckBox*>(widget);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), ui::qt::ToQString(control.text));
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
            break;
          }
          auto* button = qobject_cast<QPushButton*>(widget);
          ASSERT_NE(button, nullptr);
          EXPECT_EQ(button->text(), ui::qt::ToQString(control.text));
          EXPECT_EQ(button->isDefault(), (control.style & res::BS::DEFPUSHBUTTON) != 0);
          break;
        }
        case res::ControlClass::Static: {
          auto* label = qobject_cast<QLabel*>(widget);
          ASSERT_NE(label, nullptr);
          EXPECT_EQ(label->text(), ui::qt::ToQString(control.text));
          break;
        }
        case res::ControlClass::Icon:
          ASSERT_NE(qobject_cast<QLabel*>(widget), nullptr);
          EXPECT_FALSE(qobject_cast<QLabel*>(widget)->pixmap().isNull());
          break;
      }
    }
    platform.Destroy(dialog);
  }
}

TEST_F(TemplateWindowsTest, EveryInterfaceTextHasGlyphsInTheFontInUse) {
  for (int id : res::DialogTemplateIds()) {
    ui::Dialog dialog(id, platform);
    QtDialogWindow& window = ShowWindow(platform, dialog);
    EXPECT_EQ(TextsWithoutGlyphs(window), std::vector<std::string>{}) << "template " << id;
    platform.Destroy(dialog);
  }
  // The menus are drawn in the main window's font; message boxes in the interface font or their
  // owner's; the system menu's item in the main window's font.
  ui::Dialog mainDialog(res::IDD_MORVANE_DIALOG, platform);
  QtDialogWindow& main = ShowWindow(platform, mainDialog);
  for (int menu : {res::IDR_MENU_SECTIONS, res::IDR_MENU_TABLE, res::IDR_MENU_BYTES})
    for (const auto& item : res::FindMenu(menu)->items)
      EXPECT_TRUE(HasGlyphs(main.font(), ui::qt::ToQString(item.text))) << item.text;
  EXPECT_TRUE(HasGlyphs(main.font(), ui::qt::ToQString(res::LoadResourceString(res::IDS_ABOUTBOX))));
  for (const char* text :
       {"打开PE文件失败", "申请空间失败", "读取文件失败", "不是有效的PE文件",
        "此为64位PE文件,本工具仅支持32位PE文件解析", "新增节成功", "新增节失败", "Vek", "确定"}) {
    EXPECT_TRUE(HasGlyphs(ui::qt::InterfaceFont(), QString::fromUtf8(text))) << text;
    EXPECT_TRUE(HasGlyphs(main.font(), QString::fromUtf8(text))) << text;
  }
  // The certificate table's checks, which its lists show.
  for (const auto& values : {std::span<const directories::CellValue>(directories::kDigestCheckValues),
                             std::span<const directories::CellValue>(directories::kSignatureCheckValues),
                             std::span<const directories::CellValue>(directories::kVerdictValues),
                             std::span<const directories::CellValue>(directories::kNestingValues),
                             std::span<const directories::CellValue>(directories::kRoleValues)})
    for (const directories::CellValue& value : values) {
      const QString text = QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
      EXPECT_TRUE(HasGlyphs(ui::qt::InterfaceFont(), text)) << value.text;
    }
  platform.Destroy(mainDialog);
}

TEST_F(TemplateWindowsTest, MessageBoxesCarryTheTextCaptionButtonAndIcon) {
  ui::Dialog owner(res::IDD_TLS, platform);
  QtDialogWindow& window = ShowWindow(platform, owner);
  int shown = 0;
  WhenMessageBoxOpens([&](QMessageBox& box) {
    ++shown;
    EXPECT_EQ(box.text(), QStringLiteral("新增节失败"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Vek"));
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.parentWidget(), &window);
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.buttons().front()->text(), QStringLiteral("确定"));
    // Esc dismisses it too, with the one button's answer.
    PressKey(box, Qt::Key_Escape);
  });
  EXPECT_EQ(platform.MessageBoxUtf8(&owner, "新增节失败", "Vek", res::MB::OK), res::ID::OK);

  WhenMessageBoxOpens([&](QMessageBox& box) {
    ++shown;
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(box.parentWidget(), nullptr);
    // Nothing is topmost here, so the box needs no help to stay visible.
    EXPECT_FALSE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    ClickButton(*qobject_cast<QPushButton*>(box.buttons().front()));
  });
  EXPECT_EQ(
      platform.MessageBoxUtf8(nullptr, "不是有效的PE文件", "Morvane", res::MB::OK | res::MB::ICONEXCLAMATION),
      res::ID::OK);
  EXPECT_EQ(shown, 2);
  platform.Destroy(owner);
}

TEST_F(TemplateWindowsTest, MessageBoxesShowTheButtonsTheirFlagsAskForAndAnswerThePressedOne) {
  // The framework's values: the button sets MB_OKCANCEL ... MB_CANCELTRYCONTINUE (1 ... 6),
  // MB_DEFBUTTON2 (0x100), and the answers IDABORT ... IDCONTINUE.
  constexpr unsigned kDefButton2 = 0x100;
  using namespace res::ID;
  struct Case {
    unsigned flags;
    std::vector<std::string> buttons;
    bool escapeAnswers;  // false: Esc leaves the box open, as a box without Cancel does
    std::string press;   // a button's text, or "Esc" or "Enter"
    int answer;
  };
  const Case cases[] = {
      {res::MB::OK, {"确定"}, true, "Esc", res::ID::OK},
      {1, {"确定", "取消"}, true, "取消", res::ID::CANCEL},
      {1, {"确定", "取消"}, true, "Esc", res::ID::CANCEL},
      {1, {"确定", "取消"}, true, "Enter", res::ID::OK},
      {1 | kDefButton2, {"确定", "取消"}, true, "Enter", res::ID::CANCEL},
      {2, {"中止(&A)", "重试(&R)", "忽略(&I)"}, false, "中止(&A)", ABORT},
      {2, {"中止(&A)", "重试(&R)", "忽略(&I)"}, false, "忽略(&I)", IGNORE_},
      {3, {"是(&Y)", "否(&N)", "取消"}, true, "否(&N)", NO},
      {3, {"是(&Y)", "否(&N)", "取消"}, true, "Esc", res::ID::CANCEL},
      {4 | res::MB::ICONQUESTION, {"是(&Y)", "否(&N)"}, false, "Enter", YES},
      {4 | kDefButton2, {"是(&Y)", "否(&N)"}, false, "Enter", NO},
      {5, {"重试(&R)", "取消"}, true, "重试(&R)", RETRY},
      {6, {"取消", "重试(&T)", "继续(&C)"}, true, "重试(&T)", TRYAGAIN},
      {6, {"取消", "重试(&T)", "继续(&C)"}, true, "继续(&C)", CONTINUE},
  };
  ui::Dialog owner(res::IDD_TLS, platform);
  ShowWindow(platform, owner);
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.flags) + " " + c.press;
    bool shown = false;
    WhenMessageBoxOpens([&](QMessageBox& box) {
      shown = true;
      std::vector<std::string> texts;
      for (const QAbstractButton* button : box.buttons()) texts.push_back(ui::qt::ToUtf8(button->text()));
      EXPECT_EQ(texts, c.buttons) << what;
      if (!c.escapeAnswers) {
        PressKey(box, Qt::Key_Escape);
        Settle();
        EXPECT_TRUE(box.isVisible()) << what << ": Esc closed a box without Cancel";
        if (!box.isVisible()) return;
      }
      if (c.press == "Esc") {
        PressKey(box, Qt::Key_Escape);
      } else if (c.press == "Enter") {
        PressKey(box, Qt::Key_Return);
      } else {
        for (QAbstractButton* button : box.buttons())
          if (ui::qt::ToUtf8(button->text()) == c.press) ClickButton(*qobject_cast<QPushButton*>(button));
      }
    });
    EXPECT_EQ(platform.MessageBoxUtf8(&owner, "新增节失败", "Vek", c.flags), c.answer) << what;
    EXPECT_TRUE(shown) << what;
  }
  platform.Destroy(owner);
}

TEST_F(TemplateWindowsTest, PopupMenusOpenAtTheScreenPointAndReturnTheChosenCommand) {
  ui::Dialog owner(res::IDD_MORVANE_DIALOG, platform);
  QtDialogWindow& window = ShowWindow(platform, owner);
  const ui::Point at{120, 90};
  WhenMenuOpens([&](QMenu& menu) {
    EXPECT_EQ(menu.pos(), QPoint(at.x, at.y));
    // Two menus' popups as one, in order.
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"地址转换", "添加区段", "打开…"}));
    EXPECT_EQ(menu.font(), window.font());
    ChooseMenuItem(menu, "添加区段");
  });
  EXPECT_EQ(platform.TrackPopupMenu({res::IDR_MENU_SECTIONS, res::IDR_MENU_OPEN}, at, owner),
            res::ID_ADD_SECTION);

  // Dismissed with Esc: no command.
  WhenMenuOpens([&](QMenu& menu) { PressKey(menu, Qt::Key_Escape); });
  EXPECT_EQ(platform.TrackPopupMenu({res::IDR_MENU_TABLE}, at, owner), 0);
  // A menu that does not exist shows nothing.
  const int menus = MenusOpened();
  EXPECT_EQ(platform.TrackPopupMenu({999}, at, owner), 0);
  EXPECT_EQ(platform.TrackPopupMenu({}, at, owner), 0);
  EXPECT_EQ(MenusOpened(), menus);
  platform.Destroy(owner);
}

TEST_F(TemplateWindowsTest, DebuggerOutputGoesToStandardErrorALineEach) {
  ::testing::internal::CaptureStderr();
  platform.OutputDebugStringUtf8("AddSection: cannot write the output file");
  platform.OutputDebugStringUtf8("second line\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "AddSection: cannot write the output file\nsecond line\n");
}

// The list keeps every row of a large table, sizes its columns to all of them and scrolls to the
// last. (How long it takes is measured by qt_list_timing, not here.)
TEST_F(TemplateWindowsTest, AListTakesOneHundredThousandRowsAndScrollsToTheLast) {
  ui::Dialog dialog(res::IDD_TLS, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  QtListView& list = *window.List(res::IDC_TLS_LIST);
  ui::SetColumns(list, {"序号", "RVA", "Name"});
  constexpr int kRows = 100000;
  char number[16];
  for (int row = 0; row < kRows; ++row) {
    std::snprintf(number, sizeof number, "%08X", static_cast<unsigned>(row));
    ui::AddRow(list, row,
               {std::to_string(row + 1), number, row == 77777 ? "最长的名字 in the table" : "name"});
  }
  ui::AutosizeColumns(list);
  Settle();
  EXPECT_EQ(list.GetItemCount(), kRows);
  EXPECT_EQ(list.QTreeView::model()->rowCount(), kRows);
  EXPECT_EQ(list.GetItemText(kRows - 1, 1), "0001869F");
  EXPECT_GE(list.header()->sectionSize(2),
            QFontMetrics(list.font()).horizontalAdvance(QStringLiteral("最长的名字 in the table")));

  list.scrollToBottom();
  Settle();
  EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
  const QRect last = list.RowRect(kRows - 1);
  EXPECT_TRUE(list.viewport()->rect().contains(last.center()));
  EXPECT_EQ(list.indexAt(last.center()).row(), kRows - 1);
  ClickRow(list, kRows - 1);
  EXPECT_EQ(list.GetSelectionMark(), kRows - 1);

  list.DeleteAllItems();
  EXPECT_EQ(list.QTreeView::model()->rowCount(), 0);
  EXPECT_EQ(list.GetSelectionMark(), -1);
  platform.Destroy(dialog);
}

// A list's columns are as wide as their titles and widest cells, the last one too: a long name in
// the viewers' last column shows whole and the list scrolls sideways to it. When room is left,
// the last column also takes the rest of the list's width.
TEST_F(TemplateWindowsTest, TheLastColumnShowsItsWidestTextAndFillsTheRestWhenRoomIsLeft) {
  const std::string longName =
      "?cxx1112bVeryLongMemberFunctionName@LongNamespaceName@morvane@@QEAAXPEBDH@Z_and_more";
  struct Case {
    int templateId;
    int listId;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {res::IDD_EXPORT, res::IDC_EXPORT_FUNCTIONS, {"Ordinal", "RVA", "Offset", "Function Name"}},
      {res::IDD_IMPORT, res::IDC_IMPORT_THUNKS, directories::BuildImportThunkTable({}, -1).columns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("template " + std::to_string(c.templateId));
    ui::Dialog dialog(c.templateId, platform);
    QtDialogWindow& window = ShowWindow(platform, dialog);
    QtListView& list = *window.List(c.listId);
    const int last = static_cast<int>(c.columns.size()) - 1;
    const auto widths = [&] {
      std::vector<int> out;
      for (int column = 0; column <= last; ++column) out.push_back(list.header()->sectionSize(column));
      return out;
    };

    // Short texts: the last column takes the rest of the width.
    ui::SetColumns(list, c.columns);
    std::vector<std::string> row(c.columns.size(), "0001");
    ui::AddRow(list, 0, row);
    ui::AutosizeColumns(list);
    Settle();
    const std::vector<int> shortWidths = widths();
    EXPECT_EQ(std::accumulate(shortWidths.begin(), shortWidths.end(), 0), list.viewport()->width());

    // A long name: the column is as wide as the view needs to draw it whole, more than the width
    // left, and the list scrolls sideways.
    row.back() = longName;
    ui::AddRow(list, 1, row);
    ui::AutosizeColumns(list);
    Settle();
    const std::vector<int> longWidths = widths();
    const int others = std::accumulate(longWidths.begin(), longWidths.end() - 1, 0);
    const int nameWidth = QFontMetrics(list.font()).horizontalAdvance(QString::fromStdString(longName));
    ASSERT_GT(nameWidth, list.viewport()->width() - others) << "the name is wider than the room left";
    EXPECT_GE(longWidths.back(), static_cast<QAbstractItemView&>(list).sizeHintForColumn(last))
        << "the name is cut";
    EXPECT_GT(longWidths.back(), nameWidth);
    EXPECT_TRUE(list.horizontalScrollBar()->isVisible()) << "no horizontal scroll bar";
    EXPECT_TRUE(std::equal(shortWidths.begin(), shortWidths.end() - 1, longWidths.begin()));
    platform.Destroy(dialog);
  }
}

}  // namespace morvane::test::qt
