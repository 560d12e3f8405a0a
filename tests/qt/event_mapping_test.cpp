// The Qt front end turns real events into the layer's messages as the framework would: clicks,
// double-clicks and right-clicks in lists, selection and double-clicks in trees, focus in edit
// boxes, buttons, Enter, Esc and the close box.

#include <QtGui/QContextMenuEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>

#include "qt_fixture.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "ui/list_view_helpers.h"

namespace morvane::test::qt {

namespace {

const char* EventName(ui::Event event) {
  switch (event) {
    case ui::Event::Command:
      return "Command";
    case ui::Event::SysCommand:
      return "SysCommand";
    case ui::Event::Paint:
      return "Paint";
    case ui::Event::QueryDragIcon:
      return "QueryDragIcon";
    case ui::Event::DropFiles:
      return "DropFiles";
    case ui::Event::Close:
      return "Close";
    case ui::Event::DblClk:
      return "DblClk";
    case ui::Event::Click:
      return "Click";
    case ui::Event::RClick:
      return "RClick";
    case ui::Event::SelChanged:
      return "SelChanged";
    case ui::Event::ItemChanged:
      return "ItemChanged";
    case ui::Event::SetFocus:
      return "SetFocus";
    case ui::Event::ButtonClicked:
      return "ButtonClicked";
    case ui::Event::KeyDown:
      return "KeyDown";
  }
  return "?";
}

// The log without the paint messages, which come whenever the window is drawn.
std::vector<std::string> Events(const RecordingDialog& dialog) {
  std::vector<std::string> events;
  std::copy_if(dialog.log.begin(), dialog.log.end(), std::back_inserter(events),
               [](const std::string& entry) { return entry.rfind("Paint", 0) != 0; });
  return events;
}

bool Logged(const RecordingDialog& dialog, const std::string& entry) {
  const auto events = Events(dialog);
  return std::find(events.begin(), events.end(), entry) != events.end();
}

}  // namespace

RecordingDialog::RecordingDialog(int templateId, ui::Platform& platform) : Dialog(templateId, platform) {
  std::vector<int> ids = {0, res::ID::OK, res::ID::CANCEL, res::ID_OPEN_FILE};
  for (const auto& control : res::FindDialogTemplate(templateId)->controls) ids.push_back(control.id);
  for (ui::Event event :
       {ui::Event::Command, ui::Event::SysCommand, ui::Event::Paint, ui::Event::DropFiles, ui::Event::Close,
        ui::Event::DblClk, ui::Event::Click, ui::Event::RClick, ui::Event::SelChanged, ui::Event::ItemChanged,
        ui::Event::SetFocus, ui::Event::ButtonClicked})
    for (int id : ids)
      map_.push_back({event, id, [](Dialog& d, ui::Message& m) {
                        auto& self = static_cast<RecordingDialog&>(d);
                        self.log.push_back(std::string(EventName(m.event)) + " " + std::to_string(m.id));
                        if (m.event == ui::Event::RClick) self.points.push_back(m.point);
                        if (m.event == ui::Event::ItemChanged) self.items.push_back(m.item);
                        if (m.event == ui::Event::DropFiles) self.drops.push_back(m.files);
                        m.result = 0;
                      }});
}

class EventMappingTest : public QtFrontEndTest {};

TEST_F(EventMappingTest, ListClicksSetTheSelectionMarkAndNotifyInTheFrameworkOrder) {
  RecordingDialog dialog(res::IDD_IMPORT, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  QtListView& list = *window.List(res::IDC_IMPORT_DLLS);
  ui::SetColumns(list, {"DLL", "Name"});
  for (int row = 0; row < 3; ++row) ui::AddRow(list, row, {"row " + std::to_string(row), "x"});
  ui::AutosizeColumns(list);
  Settle();
  dialog.log.clear();

  // The row becomes selected, then the click.
  ClickRow(list, 1);
  EXPECT_EQ(list.GetSelectionMark(), 1);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"ItemChanged 1012", "Click 1012"}));
  EXPECT_EQ(dialog.items, std::vector<int>{1});

  // A double-click is a click and then the double-click, on the row that the first click marked.
  dialog.log.clear();
  DoubleClickRow(list, 2);
  EXPECT_EQ(list.GetSelectionMark(), 2);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"ItemChanged 1012", "Click 1012", "DblClk 1012"}));

  // On the empty area below the rows, the mark stays where it was.
  dialog.log.clear();
  DoubleClickBelowRows(list);
  EXPECT_EQ(list.GetSelectionMark(), 2);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"Click 1012", "DblClk 1012"}));

  // The next click after a double-click is a click again.
  dialog.log.clear();
  ClickRow(list, 0);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"ItemChanged 1012", "Click 1012"}));
  EXPECT_EQ(list.GetSelectionMark(), 0);
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, RightClickSendsThePointInTheListsClientCoordinates) {
  RecordingDialog dialog(res::IDD_IMPORT, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  QtListView& list = *window.List(res::IDC_IMPORT_THUNKS);
  ui::SetColumns(list, {"Name"});
  ui::AddRow(list, 0, {"first"});
  ui::AddRow(list, 1, {"second"});
  ui::AutosizeColumns(list);
  Settle();
  dialog.log.clear();

  RightClickRow(list, 1);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"ItemChanged 1013", "RClick 1013"}));
  EXPECT_EQ(list.GetSelectionMark(), 1);
  ASSERT_EQ(dialog.points.size(), 1u);
  // The point is where the pointer was, in the list's coordinates (header included), and it
  // converts back to the pointer's place on the screen.
  const QRect row = list.RowRect(1);
  const QPoint expected =
      list.viewport()->mapTo(&list, QPoint(std::max(row.left(), 0) + 4, row.center().y()));
  EXPECT_EQ(dialog.points[0], (ui::Point{expected.x(), expected.y()}));
  const ui::Point screen = window.ClientToScreen(res::IDC_IMPORT_THUNKS, dialog.points[0]);
  EXPECT_EQ(QPoint(screen.x, screen.y), list.mapToGlobal(expected));

  // On the empty area the mark does not move.
  dialog.log.clear();
  RightClickBelowRows(list);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"RClick 1013"}));
  EXPECT_EQ(list.GetSelectionMark(), 1);
  platform.Destroy(dialog);
}

// The keyboard: an arrow key selects a row (ItemChanged, no click), and the focus alone selects
// none; Shift+F10 and the Menu key (the system's keyboard context-menu event) are a right-click at
// the row that holds the selection mark; Ctrl+O is the main window's command, O alone is not.
TEST_F(EventMappingTest, KeysSelectRowsOpenTheContextMenuAndRunTheAccelerator) {
  RecordingDialog dialog(res::IDD_MORVANE_DIALOG, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  QtListView& list = *window.List(res::IDC_MAIN_LIST);
  ui::SetColumns(list, {"成员", "值"});
  for (int row = 0; row < 3; ++row) ui::AddRow(list, row, {"row " + std::to_string(row), "x"});
  ui::AutosizeColumns(list);
  list.setFocus(Qt::TabFocusReason);
  Settle();
  EXPECT_FALSE(Logged(dialog, "ItemChanged 1001")) << "the focus selects no row";
  ClickRow(list, 0);
  dialog.log.clear();
  dialog.items.clear();

  PressKey(list, Qt::Key_Down);
  EXPECT_EQ(Events(dialog), std::vector<std::string>{"ItemChanged 1001"});
  EXPECT_EQ(dialog.items, std::vector<int>{1});
  EXPECT_EQ(list.GetSelectionMark(), 1);

  const QRect row = list.RowRect(1);
  const QPoint at = list.viewport()->mapTo(&list, QPoint(row.left() + 4, row.center().y()));
  dialog.log.clear();
  PressKey(list, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(Events(dialog), std::vector<std::string>{"RClick 1001"}) << "Shift+F10";
  EXPECT_EQ(dialog.points.back(), (ui::Point{at.x(), at.y()}));
  dialog.log.clear();
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), list.mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(&list, &menuKey);
  EXPECT_EQ(Events(dialog), std::vector<std::string>{"RClick 1001"}) << "the Menu key";
  EXPECT_EQ(dialog.points.back(), (ui::Point{at.x(), at.y()}));

  dialog.log.clear();
  PressKey(*window.Tree(res::IDC_MAIN_TREE), Qt::Key_O);
  EXPECT_EQ(Events(dialog), std::vector<std::string>{}) << "O alone";
  PressKey(*window.Tree(res::IDC_MAIN_TREE), Qt::Key_O, Qt::ControlModifier);
  PressKey(list, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"Command 32776", "Command 32776"})) << "Ctrl+O";
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, TreeSelectionAndDoubleClicks) {
  RecordingDialog dialog(res::IDD_RESOURCE, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  QtTreeView& tree = *window.Tree(res::IDC_RES_TREE);
  tree.SetStyle(res::TVS::HASBUTTONS | res::TVS::HASLINES | res::TVS::LINESATROOT);
  const auto parent = tree.InsertItem("parent", ui::TreeView::kRoot);
  tree.InsertItem("child", parent);
  tree.InsertItem("other", ui::TreeView::kRoot);
  Settle();
  // Filling the tree is the program's doing: no selection message.
  EXPECT_FALSE(Logged(dialog, "SelChanged 1002"));

  ClickItem(tree, "other");
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"SelChanged 1002"}));
  EXPECT_EQ(tree.GetItemText(tree.GetSelection()), "other");

  // The first click of the double-click selects; the handler's result 0 lets the tree expand.
  dialog.log.clear();
  DoubleClickItem(tree, "parent");
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"SelChanged 1002", "DblClk 1002"}));
  EXPECT_EQ(tree.GetSelection(), parent);
  EXPECT_TRUE(tree.ItemOf(parent)->isExpanded());
  DoubleClickItem(tree, "parent");
  EXPECT_FALSE(tree.ItemOf(parent)->isExpanded());

  // A right-click leaves the selection alone and notifies with the point in the tree's client area.
  dialog.log.clear();
  const QPoint at = tree.ItemRect(tree.Find("other")).center();
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, at);
  EXPECT_EQ(tree.GetSelection(), parent);
  EXPECT_EQ(Events(dialog), std::vector<std::string>{"RClick 1002"});
  const QPoint client = tree.viewport()->mapTo(&tree, at);
  EXPECT_EQ(dialog.points.back(), (ui::Point{client.x(), client.y()}));
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, EditFocusButtonsEnterEscapeAndTheCloseBox) {
  RecordingDialog dialog(res::IDD_CALC, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  // The first tab stop, the RVA box, has the focus once the window is shown.
  ASSERT_TRUE(WaitUntil([&] { return Logged(dialog, "SetFocus 1005"); }));
  EXPECT_EQ(QApplication::focusWidget(), window.Edit(res::IDC_CALC_RVA));

  dialog.log.clear();
  ClickInto(*window.Edit(res::IDC_CALC_FOA));
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"SetFocus 1006"}));
  dialog.log.clear();
  PressKey(*window.Edit(res::IDC_CALC_FOA), Qt::Key_Tab);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"SetFocus 1007"}));

  // Enter in an edit box is res::ID::OK; Esc is res::ID::CANCEL.
  dialog.log.clear();
  PressKey(*window.Edit(res::IDC_CALC_VA), Qt::Key_Return);
  PressKey(*window.Edit(res::IDC_CALC_VA), Qt::Key_Escape);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"Command 1", "Command 2"}));

  // A button click; a button takes the focus without a focus message for the dialog.
  dialog.log.clear();
  ClickButton(*window.Button(res::IDC_CALC_CONVERT));
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"ButtonClicked 1009"}));
  // Enter on a focused button presses it.
  dialog.log.clear();
  PressKey(*window.Button(res::IDC_CALC_CONVERT), Qt::Key_Return);
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"ButtonClicked 1009"}));

  // The close box asks the dialog, which here does not end.
  dialog.log.clear();
  window.close();
  EXPECT_EQ(Events(dialog), (std::vector<std::string>{"Close 0"}));
  EXPECT_TRUE(window.isVisible());
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, FilesDroppedOnAnyPartOfTheWindowArriveInDropOrderAfterTheDrop) {
  RecordingDialog dialog(res::IDD_MORVANE_DIALOG, platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  dialog.log.clear();
  TempDir folder;
  const auto a = folder.Write("a.dll", {1});
  const auto b = folder.Write("b.dll", {2});
  ASSERT_TRUE(DropFiles(*window.List(res::IDC_MAIN_LIST)->viewport(), {a, b}));
  // Delivered once the drop has ended, not from inside it.
  EXPECT_FALSE(Logged(dialog, "DropFiles 0"));
  ASSERT_TRUE(WaitUntil([&] { return Logged(dialog, "DropFiles 0"); }));
  ASSERT_TRUE(DropFiles(*window.Tree(res::IDC_MAIN_TREE)->viewport(), {b}));
  ASSERT_TRUE(WaitUntil([&] { return Events(dialog).size() == 2; }));
  ASSERT_EQ(dialog.drops.size(), 2u);
  EXPECT_EQ(dialog.drops[0], (std::vector<std::filesystem::path>{a, b}));
  EXPECT_EQ(dialog.drops[1], (std::vector<std::filesystem::path>{b}));

  // A window without res::WS_EX::ACCEPTFILES refuses drops.
  RecordingDialog other(res::IDD_TLS, platform);
  QtDialogWindow& tls = ShowWindow(platform, other);
  EXPECT_FALSE(DropFiles(*tls.List(res::IDC_TLS_LIST)->viewport(), {a}));
  platform.Destroy(other);
  platform.Destroy(dialog);
}

}  // namespace morvane::test::qt
