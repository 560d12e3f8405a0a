// Real messages of the real controls reach a dialog's message map as the other front ends
// deliver them: WM_COMMAND (BN_CLICKED, EN_SETFOCUS, Enter and Esc), WM_SYSCOMMAND and the close
// box, WM_NOTIFY (NM_CLICK, NM_DBLCLK, NM_RCLICK with its point, TVN_SELCHANGEDW),
// WM_DROPFILES and WM_QUERYDRAGICON; and the debugger channel carries a text whole.

#include "app/morvane_dlg.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "ui/list_view_helpers.h"
#include "ui/win32/drop_handle.h"
#include "win32_fixture.h"

namespace morvane::test::win32 {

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

// A dialog over any template whose message map records the events it receives, as
// "<event> <id>", without acting on them; paints are left out.
class RecordingDialog : public ui::Dialog {
 public:
  RecordingDialog(int templateId, ui::Platform& platform) : Dialog(templateId, platform) {
    std::vector<int> ids = {0, res::ID::OK, res::ID::CANCEL, res::ID_OPEN_FILE};
    for (const auto& control : res::FindDialogTemplate(templateId)->controls) ids.push_back(control.id);
    for (ui::Event event : {ui::Event::Command, ui::Event::SysCommand, ui::Event::DropFiles, ui::Event::Close,
                            ui::Event::DblClk, ui::Event::Click, ui::Event::RClick, ui::Event::SelChanged,
                            ui::Event::ItemChanged, ui::Event::SetFocus, ui::Event::ButtonClicked})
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
  std::vector<std::string> log;
  std::vector<ui::Point> points;
  std::vector<int> items;  // the rows of ItemChanged
  std::vector<std::vector<std::filesystem::path>> drops;

 protected:
  const MessageMap& GetMessageMap() const override { return map_; }

 private:
  MessageMap map_;
};

// The point of a row's first cell in the list's client coordinates.
POINT RowPoint(HWND list, int row) {
  RECT rect{};
  rect.left = LVIR_LABEL;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

using EventMappingTest = Win32FrontEndTest;

TEST_F(EventMappingTest, ListClicksSetTheSelectionMarkAndNotifyWithTheClientPoint) {
  RecordingDialog dialog(res::IDD_IMPORT, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  ui::ListView& list = *window.GetListView(res::IDC_IMPORT_DLLS);
  ui::SetColumns(list, {"DLL", "Name"});
  for (int row = 0; row < 3; ++row) ui::AddRow(list, row, {"row " + std::to_string(row), "x"});
  ui::AutosizeColumns(list);
  HWND hwnd = GetDlgItem(window.hwnd(), res::IDC_IMPORT_DLLS);
  Pump(platform, 100);
  dialog.log.clear();

  const POINT second = RowPoint(hwnd, 1);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(second.x, second.y));
  Pump(platform, 100);
  // The row becomes selected, then the click.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"ItemChanged 1012", "Click 1012"}));
  EXPECT_EQ(dialog.items, std::vector<int>{1});
  EXPECT_EQ(list.GetSelectionMark(), 1);

  dialog.log.clear();
  const POINT third = RowPoint(hwnd, 2);
  RightClickList(platform, hwnd, third);
  ASSERT_EQ(dialog.log, (std::vector<std::string>{"ItemChanged 1012", "RClick 1012"}));
  EXPECT_EQ(dialog.points.back(), (ui::Point{static_cast<int>(third.x), static_cast<int>(third.y)}));
  EXPECT_EQ(list.GetSelectionMark(), 2);

  dialog.log.clear();
  DoubleClickListRow(platform, hwnd, 0);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"ItemChanged 1012", "Click 1012", "DblClk 1012"}));
  EXPECT_EQ(list.GetSelectionMark(), 0);
  platform.Destroy(dialog);
}

// The keyboard: an arrow key selects a row (ItemChanged, no click); Shift+F10 and the Menu key
// are a right-click at the row that holds the selection mark; Ctrl+O is the main window's
// command in the list and in the tree, and O alone is not.
TEST_F(EventMappingTest, KeysSelectRowsOpenTheContextMenuAndRunTheAccelerator) {
  RecordingDialog dialog(res::IDD_MORVANE_DIALOG, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  ui::ListView& list = *window.GetListView(res::IDC_MAIN_LIST);
  ui::SetColumns(list, {"成员", "值"});
  for (int row = 0; row < 3; ++row) ui::AddRow(list, row, {"row " + std::to_string(row), "x"});
  ui::AutosizeColumns(list);
  HWND hwnd = GetDlgItem(window.hwnd(), res::IDC_MAIN_LIST);
  HWND tree = GetDlgItem(window.hwnd(), res::IDC_MAIN_TREE);
  Pump(platform, 100);
  const POINT first = RowPoint(hwnd, 0);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(first.x, first.y));
  Pump(platform, 100);
  dialog.log.clear();
  dialog.items.clear();

  PostKey(hwnd, VK_DOWN);
  Pump(platform, 100);
  EXPECT_EQ(dialog.log, std::vector<std::string>{"ItemChanged 1001"});
  EXPECT_EQ(dialog.items, std::vector<int>{1});
  EXPECT_EQ(list.GetSelectionMark(), 1);

  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(hwnd, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  const ui::Point atRow{static_cast<int>(row.left) + 4, static_cast<int>(row.top + row.bottom) / 2};
  dialog.log.clear();
  WithKeysHeld({VK_SHIFT}, [&] {
    PostSysKeyDown(hwnd, VK_F10);
    Pump(platform, 100);
  });
  EXPECT_EQ(dialog.log, std::vector<std::string>{"RClick 1001"}) << "Shift+F10";
  EXPECT_EQ(dialog.points.back(), atRow);
  dialog.log.clear();
  PostKey(hwnd, VK_APPS);
  Pump(platform, 100);
  EXPECT_EQ(dialog.log, std::vector<std::string>{"RClick 1001"}) << "the Menu key";
  EXPECT_EQ(dialog.points.back(), atRow);

  dialog.log.clear();
  PostKey(tree, 'O');
  Pump(platform, 100);
  EXPECT_EQ(dialog.log, std::vector<std::string>{}) << "O alone";
  WithKeysHeld({VK_CONTROL}, [&] {
    PostKey(hwnd, 'O');
    PostKey(tree, 'O');
    Pump(platform, 100);
  });
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"Command 32776", "Command 32776"})) << "Ctrl+O";
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, TreeSelectionByTheUserNotifiesAndTheProgramsChangesDoNot) {
  RecordingDialog dialog(res::IDD_RESOURCE, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  ui::TreeView& tree = *window.GetTreeView(res::IDC_RES_TREE);
  const auto first = tree.InsertItem("第一", ui::TreeView::kRoot);
  tree.InsertItem("子项", first);
  const auto second = tree.InsertItem("第二", ui::TreeView::kRoot);
  tree.SetItemData(second, 0x1234567890ull);
  HWND hwnd = GetDlgItem(window.hwnd(), res::IDC_RES_TREE);
  Pump(platform, 100);
  EXPECT_EQ(TreeOutline(hwnd), (std::vector<std::string>{"第一", " 子项", "第二"}));
  EXPECT_EQ(tree.GetItemText(tree.GetChild(first)), "子项");
  EXPECT_EQ(tree.GetParent(tree.GetChild(first)), first);
  EXPECT_EQ(tree.GetItemData(second), 0x1234567890ull);
  dialog.log.clear();

  ClickTreeItem(platform, hwnd, FindTreeItem(hwnd, "第二"));
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"SelChanged 1002"}));
  EXPECT_EQ(tree.GetSelection(), second);

  // A right-click notifies and leaves the selection as it is.
  dialog.log.clear();
  RightClickTreeItem(platform, hwnd, FindTreeItem(hwnd, "第一"));
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"RClick 1002"}));
  EXPECT_EQ(tree.GetSelection(), second);

  dialog.log.clear();
  tree.DeleteAllItems();
  Pump(platform, 100);
  EXPECT_EQ(dialog.log, std::vector<std::string>{});
  EXPECT_EQ(tree.GetSelection(), ui::TreeView::kNoItem);
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, ButtonsFocusKeysAndTheCloseBoxReachTheMessageMap) {
  RecordingDialog dialog(res::IDD_CALC, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  HWND hwnd = window.hwnd();
  Pump(platform, 100);
  // The dialog manager gave the first tab stop the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, res::IDC_CALC_RVA));
  dialog.log.clear();

  SetFocus(GetDlgItem(hwnd, res::IDC_CALC_FOA));
  PostMessageW(GetDlgItem(hwnd, res::IDC_CALC_CLEAR), BM_CLICK, 0, 0);
  Pump(platform, 100);
  // Tab goes on to the other button, then round to the first tab stop, an edit box.
  PostKey(GetDlgItem(hwnd, res::IDC_CALC_CLEAR), VK_TAB);
  PostKey(GetDlgItem(hwnd, res::IDC_CALC_CLEAR), VK_TAB);
  Pump(platform, 100);
  EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, res::IDC_CALC_RVA));
  // Esc is IDCANCEL; Enter in an edit box of a dialog without a default button is IDOK.
  PostKey(GetDlgItem(hwnd, res::IDC_CALC_RVA), VK_ESCAPE);
  PostKey(GetDlgItem(hwnd, res::IDC_CALC_RVA), VK_RETURN);
  PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump(platform, 200);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"SetFocus 1006", "ButtonClicked 1008", "SetFocus 1005",
                                                  "Command 2", "Command 1", "SysCommand 61536", "Close 0"}));
  platform.Destroy(dialog);
}

TEST_F(EventMappingTest, DroppedFilesArriveInDropOrderAndTheDragIconIsTheApplications) {
  TempDir dir;
  const auto first = dir.Write("第一 个.dll", {'M', 'Z'});
  const auto second = dir.Write("second.dll", {'M', 'Z'});
  RecordingDialog dialog(res::IDD_MORVANE_DIALOG, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  PostMessageW(window.hwnd(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(ui::win32::MakeDropHandle({first, second})), 0);
  Pump(platform, 100);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"DropFiles 0"}));
  ASSERT_EQ(dialog.drops.size(), 1u);
  EXPECT_EQ(dialog.drops[0], (std::vector<std::filesystem::path>{first, second}));
  platform.Destroy(dialog);

  app::CMorvaneDlg main(platform);
  HWND mainWindow = platform.Show(main).hwnd();
  const auto dragIcon = SendMessageW(mainWindow, WM_QUERYDRAGICON, 0, 0);
  EXPECT_NE(dragIcon, 0);
  EXPECT_EQ(dragIcon, SendMessageW(mainWindow, WM_GETICON, ICON_BIG, 0));
  platform.Destroy(main);
}

namespace {

std::vector<std::wstring> debugTexts;

// Without a debugger, OutputDebugString raises an exception that a vectored handler sees first:
// DBG_PRINTEXCEPTION_WIDE_C with the wide text, or DBG_PRINTEXCEPTION_C with the ANSI one.
LONG CALLBACK RecordDebugOutput(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode == 0x4001000A && record.NumberParameters >= 2) {
    debugTexts.emplace_back(reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]));
  } else if (record.ExceptionCode == 0x40010006 && record.NumberParameters >= 2) {
    const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    wchar_t wide[512] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 512);
    debugTexts.emplace_back(wide);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

TEST_F(EventMappingTest, TheDebuggerChannelCarriesTheTextWhole) {
  debugTexts.clear();
  void* handler = AddVectoredExceptionHandler(1, RecordDebugOutput);
  ASSERT_NE(handler, nullptr);
  platform.OutputDebugStringUtf8("新增节 .Vek: 00001000\n");
  RemoveVectoredExceptionHandler(handler);
  // Some systems pass the text on in both forms; each is the whole text.
  ASSERT_FALSE(debugTexts.empty());
  for (const auto& text : debugTexts) EXPECT_EQ(text, L"新增节 .Vek: 00001000\n");
}

}  // namespace morvane::test::win32
