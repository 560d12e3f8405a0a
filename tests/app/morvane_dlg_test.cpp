/*
 * Drives the main dialog on a headless platform, which records windows, menus, message boxes and
 * widget calls. The tests write built images to a temporary folder, drop them on the window and
 * read back what its controls hold. What runs modally inside a call has to be scripted first:
 * QueueMenuChoice, QueueFileChoice and QueueModal come before the click or key that uses them. The
 * closed window is inspected afterwards through LastClosed or ClosedWindows.
 */
#include "app/morvane_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "app/morvane_app.h"
#include "header_tables/header_table_list.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "ui/headless/headless_platform.h"

namespace morvane::app {
namespace {

using test::BuildPe;
using test::ImagePlan;
using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessWindow;
using Row = std::vector<std::string>;

constexpr int kTree = res::IDC_MAIN_TREE;
constexpr int kList = res::IDC_MAIN_LIST;

// The byte view's selection box for a range.
std::string Selection(const table::ByteRange& bytes) {
  // The range {0x410, 0x28} gives "偏移量 00000410 大小 00000028", the form in which the tables of
  // expected selections are written.
  char text[64];
  std::snprintf(text, sizeof text, "偏移量 %08llX 大小 %08llX", static_cast<unsigned long long>(bytes.offset),
                static_cast<unsigned long long>(bytes.size));
  return text;
}

// Copied character by character because u8string returns a std::string in C++17 but a
// std::u8string in C++20; either way the result is UTF-8 in a plain string.
std::string Text(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Each test gets its own folder, platform and main window, already shown and still without an
// image.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : dialog(platform), window(platform.Show(dialog)) {}

  std::filesystem::path Write(const std::string& name, const ImagePlan& plan) {
    return dir.Write(name, BuildPe(plan));
  }
  // The image most expected numbers come from. Its first section lies at RVA 0x1000 and file
  // offset 0x400, its second at RVA 0x2000 and file offset 0xA00; the file ends at 0xC00 and
  // SizeOfImage is 0x2200. Each call writes the same path again.
  std::filesystem::path Good() { return Write("good.exe", test::TwoSectionPlan()); }
  ui::headless::HeadlessListView& list() { return window.List(kList); }
  ui::headless::HeadlessTreeView& tree() { return window.Tree(kTree); }
  void DoubleClickNode(const std::string& text) { window.DoubleClickTreeItem(kTree, tree().Find(text)); }
  // Double-clicks the data-directory row with this name.
  void OpenDirectory(const std::string& name) {
    DoubleClickNode("数据目录");
    for (int row = 0; row < list().GetItemCount(); ++row)
      if (list().GetItemText(row, 0) == name) return window.DoubleClickListRow(kList, row);
    // FAIL returns from this helper only, so the calling test goes on after a missing row.
    FAIL() << "no row " << name;
  }
  // The texts of the tree as "parent/child" paths, in order.
  std::vector<std::string> TreePaths() {
    // Roots and their children are walked and nothing deeper, so a node on a third level would not
    // appear in the result.
    std::vector<std::string> paths;
    for (auto item : tree().Roots()) {
      paths.push_back(tree().At(item).text);
      for (auto child : tree().At(item).children)
        paths.push_back(tree().At(item).text + "/" + tree().At(child).text);
    }
    return paths;
  }
  // The columns are checked as well as the rows, since deleting a list's items alone would leave
  // its headers standing.
  void ExpectEmptyView() {
    EXPECT_TRUE(tree().nodes.empty());
    EXPECT_EQ(list().GetHeaderItemCount(), 0);
    EXPECT_EQ(list().GetItemCount(), 0);
  }

  // The order of these members matters: the dialog is built with the platform, and the window is
  // the reference that platform.Show returns for the dialog. Destruction runs the other way, so
  // the dialog goes before the platform it uses.
  test::TempDir dir;
  HeadlessPlatform platform;
  CMorvaneDlg dialog;
  HeadlessWindow& window;
};

// A file named at start, relative as typed on a command line, opens as a drop of its full path
// once the main window shows; one that cannot be read shows its message then.
TEST(MorvaneAppTest, AFileNamedAtStartOpensAsADropOnceTheWindowShows) {
  test::TempDir dir;
  const auto path = dir.Write("good.exe", BuildPe(test::TwoSectionPlan()));
  // The current folder belongs to the whole process. It is changed so that the bare name
  // "good.exe" resolves, and has to be put back at the end for the tests that follow.
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Case {
    const char* given;
    std::string caption;
    int rows;
    std::size_t boxes;
  };
  // The readable file gives its full path as caption, the 19 rows of the DOS header and no
  // message; the missing one keeps the starting caption, an empty list and one message box.
  const Case cases[] = {{"good.exe", Text(path), 19, 0}, {"missing.exe", "PE解析", 0, 1}};
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    std::string caption;
    int rows = -1;
    // InitInstance runs the main window modally, so its state can be read only from this callback,
    // while the window is open. Since rows starts at -1, a callback that never ran fails both
    // cases.
    platform.QueueModal({[&](HeadlessWindow& main) {
      caption = main.caption;
      rows = main.List(kList).GetItemCount();
    }});
    EXPECT_FALSE(CMorvaneApp(platform, std::filesystem::path(c.given)).InitInstance());
    EXPECT_EQ(caption, c.caption) << c.given;
    EXPECT_EQ(rows, c.rows) << c.given;
    EXPECT_EQ(platform.messageBoxes.size(), c.boxes) << c.given;
  }
  std::filesystem::current_path(workingFolder);
}

TEST_F(MainWindowTest, StartsEmptyWithItsWindowSetUp) {
  EXPECT_EQ(window.caption, "PE解析");
  EXPECT_EQ(window.style, res::WS::CAPTION | res::WS::SYSMENU | res::WS::MINIMIZEBOX);
  EXPECT_TRUE(window.topmost);
  // A fatal check, because size() - 2 below would wrap on a menu of fewer than two entries.
  ASSERT_GE(window.systemMenu.size(), 2u);
  EXPECT_EQ(window.systemMenu[window.systemMenu.size() - 2], "-");
  EXPECT_EQ(window.systemMenu.back(), "16 关于 Morvane(&A)...");
  EXPECT_EQ(window.icons[true], 128);
  EXPECT_EQ(window.icons[false], 128);
  ExpectEmptyView();
}

TEST_F(MainWindowTest, DropShowsPathTreeAndDosTable) {
  const auto path = Good();
  // Only the first of the three files exists. That no message box appears shows that the other two
  // paths are not tried.
  window.DropFiles({path, dir.path() / "second.exe", dir.path() / "third.exe"});
  EXPECT_TRUE(platform.messageBoxes.empty());
  EXPECT_EQ(window.caption, Text(path));
  // The output goes beside the input, with "_New" put before the extension.
  EXPECT_EQ(dialog.image.outputPath(), dir.path() / "good_New.exe");
  EXPECT_EQ(TreePaths(), (std::vector<std::string>{"Dos 头部", "NT 头部", "NT 头部/文件头部", "可选头部",
                                                   "可选头部/数据目录", "节头部"}));
  // The mask demands these bits and ignores any other style the tree has.
  EXPECT_EQ(tree().style & 0x27u, 0x27u);
  EXPECT_EQ(tree().selection, 0u) << "no node is selected";
  EXPECT_EQ(list().ColumnTitles(), (Row{"成员", "偏移量", "大小", "值"}));
  // Fatal on a wrong count, so that the first row is not read from an empty table.
  ASSERT_EQ(list().GetItemCount(), 19);
  EXPECT_EQ(list().Cells()[0], (Row{"e_magic", "00000000", "Word", "5A4D"}));
  EXPECT_EQ(list().extendedStyle & res::LVS_EX::FULLROWSELECT, res::LVS_EX::FULLROWSELECT);
}

TEST_F(MainWindowTest, SecondDropReplacesTheFirst) {
  window.DropFiles({Good()});
  DoubleClickNode("节头部");
  // An image of one section, so that leftovers of the first drop would show: twelve tree nodes in
  // place of six, eight columns in place of four, or more than one row in the section table.
  ImagePlan other;
  other.sections = {{".only", 0x1000, 0x10, 0x400, 0x200}};
  const auto second = Write("other.exe", other);
  window.DropFiles({second});
  EXPECT_EQ(window.caption, Text(second));
  EXPECT_EQ(tree().nodes.size(), 6u);
  EXPECT_EQ(list().GetHeaderItemCount(), 4);
  EXPECT_EQ(list().GetItemCount(), 19);
  DoubleClickNode("节头部");
  EXPECT_EQ(list().Cells(),
            (std::vector<Row>{{".only", "00001000", "00000010", "00000400", "00000200", "60000020"}}));
}

TEST_F(MainWindowTest, RefusedDropsShowTheirMessageAndLeaveTheViewEmpty) {
  const auto wideFile = Write("wide.exe", test::Pe32PlusPlan(test::TwoSectionPlan()));
  const auto textFile = dir.Write("notes.txt", {'h', 'i', '\n'});
  const auto emptyFile = dir.Write("empty.exe", {});
  struct Case {
    std::filesystem::path file;
    std::string text, caption;
    std::optional<int> owner;
    unsigned flags;
  };
  // Files that cannot be opened or hold no bytes give a box without an owner. Those refused for
  // their contents, the text file and the PE32+ image, give one owned by the main dialog.
  const Case cases[] = {
      {dir.path() / "missing.exe", "打开PE文件失败", "Vek", std::nullopt, res::MB::OK},
      {dir.path(), "打开PE文件失败", "Vek", std::nullopt, res::MB::OK},
      {emptyFile, "读取文件失败", "Vek", std::nullopt, res::MB::OK},
      {textFile, "不是有效的PE文件", "Morvane", res::IDD_MORVANE_DIALOG,
       res::MB::OK | res::MB::ICONEXCLAMATION},
      {wideFile, "此为64位PE文件,本工具仅支持32位PE文件解析", "Vek", res::IDD_MORVANE_DIALOG, res::MB::OK},
  };
  const auto good = Good();
  for (const auto& c : cases) {
    // The second pass drops a good file first, so that the refusal is seen to empty a filled view
    // and not merely to leave an empty one alone.
    for (bool afterGoodFile : {false, true}) {
      SCOPED_TRACE(Text(c.file) + (afterGoodFile ? " after a good file" : ""));
      if (afterGoodFile) window.DropFiles({good});
      // Taken after the good drop: on the second pass the caption has to keep the good file's path
      // although the view is emptied.
      const std::string captionBefore = window.caption;
      // Cleared here so that the count below covers the refused drop alone.
      platform.messageBoxes.clear();
      window.DropFiles({c.file});
      ASSERT_EQ(platform.messageBoxes.size(), 1u);
      EXPECT_EQ(platform.messageBoxes[0].text, c.text);
      EXPECT_EQ(platform.messageBoxes[0].caption, c.caption);
      EXPECT_EQ(platform.messageBoxes[0].ownerTemplateId, c.owner);
      EXPECT_EQ(platform.messageBoxes[0].flags, c.flags);
      EXPECT_EQ(window.caption, captionBefore);
      ExpectEmptyView();
      EXPECT_FALSE(dialog.imageShown());
      // No image, so no converter: the right-click offers nothing.
      platform.menus.clear();
      window.RightClickListEmptyArea(kList, {5, 5});
      EXPECT_TRUE(platform.menus.empty());
    }
  }
}

TEST_F(MainWindowTest, TreeDoubleClicksSwitchTablesWithoutAccumulatingColumns) {
  window.DropFiles({Good()});
  // The steps alternate between tables of four and six columns. The drop has already shown the
  // four of the DOS header, so if columns added up, the first step would show ten in place of six.
  const struct {
    const char* node;
    int columns, rows;
    const char* firstCell;
  } cases[] = {
      {"节头部", 6, 2, ".text"},      {"Dos 头部", 4, 19, "e_magic"}, {"NT 头部", 4, 1, "Signature"},
      {"文件头部", 4, 7, "Machine"},  {"可选头部", 4, 30, "Magic"},   {"数据目录", 4, 15, "Export Directory"},
      {"Dos 头部", 4, 19, "e_magic"}, {"节头部", 6, 2, ".text"},
  };
  for (const auto& c : cases) {
    DoubleClickNode(c.node);
    EXPECT_EQ(list().GetHeaderItemCount(), c.columns) << c.node;
    EXPECT_EQ(list().GetItemCount(), c.rows) << c.node;
    EXPECT_EQ(list().GetItemText(0, 0), c.firstCell) << c.node;
    for (const auto& column : list().columns) EXPECT_GT(column.width, 0) << c.node << ": columns are fitted";
  }
  // The loop double-clicked this node once, which expanded it, and the next double-click folds it
  // again. A second "NT 头部" entry in the cases would turn both expectations round.
  const auto nt = tree().Find("NT 头部");
  EXPECT_TRUE(tree().At(nt).expanded) << "expanded by the double-click";
  DoubleClickNode("NT 头部");
  EXPECT_FALSE(tree().At(nt).expanded);
  // A double-click on the empty area acts on the selected node.
  DoubleClickNode("数据目录");
  DoubleClickNode("文件头部");
  window.DoubleClickTreeEmptyArea(kTree);
  EXPECT_EQ(list().GetItemCount(), 7);
}

TEST_F(MainWindowTest, TreeItemsHoldTheirTableAndAnItemWithoutOneShowsNothing) {
  window.DropFiles({Good()});
  // Runs over the shared table list, so a table added there is checked too: its text has to be
  // found in the tree, and that item has to hold the data made from its node.
  for (const header_tables::HeaderTableEntry& entry : header_tables::kHeaderTables)
    EXPECT_EQ(tree().GetItemData(tree().Find(entry.treeText)), header_tables::ItemDataOf(entry.node))
        << entry.treeText;
  // The section table serves as the marker. Its first cell is ".text"; had either added item shown
  // the DOS table, the cell would read "e_magic".
  DoubleClickNode("节头部");
  // An item that holds no table shows none, whatever its text says.
  const auto stray = tree().InsertItem("Dos 头部 ", ui::TreeView::kRoot);
  window.DoubleClickTreeItem(kTree, stray);
  EXPECT_EQ(list().GetItemText(0, 0), ".text");
  // This item's text equals the real node's exactly, unlike the stray one with its trailing space,
  // so a lookup by text would take it for the DOS header.
  const auto lookalike = tree().InsertItem("Dos 头部", tree().Find("节头部"));
  window.DoubleClickTreeItem(kTree, lookalike);
  EXPECT_EQ(list().GetItemText(0, 0), ".text");
}

TEST_F(MainWindowTest, TableIsClearedThenFilledThenSized) {
  window.DropFiles({Good()});
  // Drops the calls made while the file opened, so that index 0 is the first call of the table
  // switch.
  platform.log.clear();
  DoubleClickNode("文件头部");
  std::vector<std::string> listCalls;
  // Keeps the calls of the main list, whose id is 1001, and cuts off the prefix, which is 11
  // characters long.
  for (const auto& call : platform.log)
    if (call.rfind("list 1001: ", 0) == 0) listCalls.push_back(call.substr(11));
  ASSERT_GE(listCalls.size(), 6u);
  EXPECT_EQ(listCalls[0], "DeleteAllItems");
  // The four old columns go from the last to the first, entries 1 to 4, so that no deletion moves
  // a column still to be deleted. The new columns start at entry 5.
  EXPECT_EQ(listCalls[1], "DeleteColumn 3");
  EXPECT_EQ(listCalls[4], "DeleteColumn 0");
  EXPECT_EQ(listCalls[5], "InsertColumn 0 成员");
  EXPECT_EQ(listCalls[10], "InsertItem 0 Machine");
  EXPECT_EQ(listCalls[11], "SetItemText 0 1 00000084");
  // Sizing comes last, as the final four calls, because widths fitted before the rows were in
  // would not take account of their text.
  EXPECT_EQ(listCalls[listCalls.size() - 4], "AutoSizeColumn 0");
  EXPECT_EQ(listCalls.back(), "AutoSizeColumn 3");
}

// The table's menus, each followed by "在十六进制中查看" and "打开…"; before a file is shown, no menu (Ctrl+O
// opens one).
TEST_F(MainWindowTest, ContextMenuFollowsCaptionAndTreeSelection) {
  window.RightClickListEmptyArea(kList, {10, 20});
  EXPECT_TRUE(platform.menus.empty()) << "the empty window offers no menu";

  window.DropFiles({Good()});
  window.RightClickListEmptyArea(kList, {10, 20});
  ASSERT_EQ(platform.menus.size(), 1u);
  EXPECT_EQ(platform.menus[0].menuIds,
            (std::vector<int>{136, res::IDR_MENU_BYTES, res::IDR_MENU_VIEWS, res::IDR_MENU_OPEN}));
  EXPECT_EQ(platform.menus[0].items, (Row{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
  EXPECT_EQ(platform.menus[0].ownerTemplateId, res::IDD_MORVANE_DIALOG);
  EXPECT_EQ(platform.menus[0].screen, window.ClientToScreen(kList, {10, 20}));

  // The list's menu follows the tree's selection and not the table on show: with "节头部" selected,
  // menu 133 and its "添加区段" take the place of 136, though the rows are still those of the DOS
  // header.
  window.SelectTreeItem(kTree,
                        tree().Find("节头部"));  // a single click; the table still shows the DOS header
  window.RightClickListRow(kList, 3, {1, 2});
  ASSERT_EQ(platform.menus.size(), 2u);
  EXPECT_EQ(platform.menus[1].menuIds,
            (std::vector<int>{133, res::IDR_MENU_BYTES, res::IDR_MENU_VIEWS, res::IDR_MENU_OPEN}));
  EXPECT_EQ(platform.menus[1].items,
            (Row{"地址转换", "添加区段", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));

  window.SelectTreeItem(kTree, tree().Find("数据目录"));
  window.RightClickListEmptyArea(kList, {0, 0});
  EXPECT_EQ(platform.menus.back().menuIds,
            (std::vector<int>{136, res::IDR_MENU_BYTES, res::IDR_MENU_VIEWS, res::IDR_MENU_OPEN}));
}

// "Rich 头" and "附加数据" open their viewers for the shown image, also when it has neither; they
// are offered and obeyed only while an image is shown.
TEST_F(MainWindowTest, RichHeaderAndOverlayOpenFromTheContextMenu) {
  ImagePlan plan = test::TwoSectionPlan();
  // Moves the NT headers up to 0x100, which leaves the bytes from 0x80 free for the Rich header.
  plan.e_lfanew = 0x100;
  std::vector<std::uint8_t> bytes = BuildPe(plan);
  // The block starts at 0x80 with sixteen bytes of marker and padding, so its entries lie at 0x90
  // and 0x98. The list splits an id into its words: 0x01035E3B shows as 0103 and 24123, which is
  // 0x5E3B in decimal.
  const std::uint32_t key = test::PutRichHeader(bytes, 0x80, {{0x01035E3B, 19}, {0x00FF5E92, 1}});
  // Four bytes after the last section's data, which ends at 0xC00: this is the overlay, with start
  // 00000C00 and size 00000004.
  bytes.insert(bytes.end(), {'M', 'o', 'r', 'v'});
  window.DropFiles({dir.Write("rich.exe", bytes)});
  // Chooses a command from the right-click menu and returns the viewer it opened, already closed.
  // The count of closed windows is compared because LastClosed by itself could return a window
  // left from an earlier call. The choice is queued first, since the right-click returns only
  // after the menu and the viewer are done.
  const auto open = [&](int command, int templateId) -> const HeadlessWindow* {
    platform.QueueMenuChoice(command);
    const auto before = platform.ClosedWindows().size();
    window.RightClickListEmptyArea(kList, {0, 0});
    EXPECT_EQ(platform.ClosedWindows().size(), before + 1) << command;
    return platform.LastClosed(templateId);
  };
  const auto* rich = open(res::ID_SHOW_RICH, res::IDD_RICH);
  ASSERT_NE(rich, nullptr);
  char keyText[9];
  std::snprintf(keyText, sizeof keyText, "%08X", key);
  EXPECT_EQ(rich->EditText(res::IDC_RICH_KEY), keyText);
  EXPECT_EQ(rich->EditText(res::IDC_RICH_VALID), "正确");
  EXPECT_EQ(const_cast<HeadlessWindow*>(rich)->List(res::IDC_RICH_LIST).Cells(),
            (std::vector<Row>{{"00000001", "00000090", "01035E3B", "0103", "24123", "19"},
                              {"00000002", "00000098", "00FF5E92", "00FF", "24210", "1"}}));
  const auto* overlay = open(res::ID_SHOW_OVERLAY, res::IDD_OVERLAY);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->EditText(res::IDC_OVERLAY_START), "00000C00");
  EXPECT_EQ(overlay->EditText(res::IDC_OVERLAY_SIZE), "00000004");
  EXPECT_EQ(overlay->EditText(res::IDC_OVERLAY_KIND), "其他数据");
  EXPECT_EQ(const_cast<HeadlessWindow*>(overlay)->List(res::IDC_OVERLAY_BYTES).Cells(),
            (std::vector<Row>{{"00000C00", "4D 6F 72 76", "Morv"}}));

  // An image with neither: the windows open and say there is nothing.
  window.DropFiles({Good()});
  rich = open(res::ID_SHOW_RICH, res::IDD_RICH);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->EditText(res::IDC_RICH_KEY), "");
  EXPECT_EQ(const_cast<HeadlessWindow*>(rich)->List(res::IDC_RICH_LIST).GetItemCount(), 0);
  overlay = open(res::ID_SHOW_OVERLAY, res::IDD_OVERLAY);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->EditText(res::IDC_OVERLAY_KIND), "无附加数据");
  EXPECT_EQ(overlay->EditText(res::IDC_OVERLAY_START), "");

  // After a failed open nothing is shown: no menu, and the commands open nothing.
  window.DropFiles({dir.Write("bad.exe", {'M', 'Z'})});
  const auto menus = platform.menus.size();
  const auto closed = platform.ClosedWindows().size();
  window.RightClickListEmptyArea(kList, {0, 0});
  EXPECT_EQ(platform.menus.size(), menus);
  // The commands go straight to the dialog, as no menu offers them now. The handlers themselves
  // have to notice that no image is shown.
  for (const int command : {res::ID_SHOW_RICH, res::ID_SHOW_OVERLAY}) {
    ui::Message chosen(ui::Event::Command, command);
    dialog.Dispatch(chosen);
  }
  EXPECT_EQ(platform.ClosedWindows().size(), closed);
}

// Shift+F10 and the Menu key show the right-click's menu at the row that holds the selection
// mark, or at the list's corner when none does; its commands act as a right-click's do.
TEST_F(MainWindowTest, ContextMenuKeyShowsTheRightClickMenuAtTheSelectedRow) {
  window.PressContextMenuKey(kList);
  EXPECT_TRUE(platform.menus.empty()) << "as a right-click in the empty window: no menu";

  window.DropFiles({Good()});
  window.PressContextMenuKey(kList);
  ASSERT_EQ(platform.menus.size(), 1u);
  EXPECT_EQ(platform.menus[0].screen, window.ClientToScreen(kList, {0, 0}))
      << "no row marked: the list's corner";
  window.SelectTreeItem(kTree, tree().Find("节头部"));
  // Row 5 exists because the list still shows the 19 rows of the DOS header: selecting the tree
  // node changed the menu, not the table. The keyboard selection also sets the mark that places
  // the menu.
  window.SelectListRowByKeyboard(kList, 5);
  platform.QueueMenuChoice(res::ID_ADDRESS_CONVERT);
  window.PressContextMenuKey(kList);
  ASSERT_EQ(platform.menus.size(), 2u);
  EXPECT_EQ(platform.menus[1].menuIds,
            (std::vector<int>{133, res::IDR_MENU_BYTES, res::IDR_MENU_VIEWS, res::IDR_MENU_OPEN}));
  // The menu appears at the marked row's point, converted to screen coordinates, not at the corner
  // used before.
  EXPECT_EQ(platform.menus[1].screen, window.ClientToScreen(kList, HeadlessWindow::ListRowPoint(5)));
  ASSERT_NE(platform.LastClosed(res::IDD_CALC), nullptr) << "the chosen command ran";
}

// Ctrl+O and "打开…" show the file dialog; the chosen file opens exactly as a dropped one does
// (its messages, its refusals), and a cancelled dialog changes nothing.
TEST_F(MainWindowTest, OpenFromTheFileDialogFollowsTheDropFlow) {
  const auto good = Good();
  ImagePlan wide = test::TwoSectionPlan();
  // 0x20B is the PE32+ magic of the optional header, for which the window refuses the file.
  wide.magic = 0x20B;
  const auto wideFile = Write("wide.exe", wide);

  // A queued nullopt stands for a cancelled dialog.
  platform.QueueFileChoice(std::nullopt);
  window.PressCtrlKey('O');
  EXPECT_EQ(platform.fileDialogOwners, std::vector<int>{res::IDD_MORVANE_DIALOG});
  EXPECT_EQ(window.caption, "PE解析") << "cancelled: nothing happens";
  ExpectEmptyView();

  // From the empty window by Ctrl+O (its right-click offers no menu).
  platform.QueueFileChoice(good);
  window.PressCtrlKey('O');
  EXPECT_EQ(platform.fileDialogOwners.size(), 2u);
  EXPECT_EQ(window.caption, Text(good));
  EXPECT_EQ(dialog.image.outputPath(), dir.path() / "good_New.exe");
  EXPECT_EQ(list().GetItemCount(), 19) << "the DOS header table, as after a drop";
  EXPECT_EQ(tree().Roots().size(), 4u);

  // A refused file: the drop's message, the view emptied, the caption kept.
  platform.QueueFileChoice(wideFile);
  window.PressCtrlKey('O');
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text, "此为64位PE文件,本工具仅支持32位PE文件解析");
  EXPECT_EQ(window.caption, Text(good));
  ExpectEmptyView();

  // Cancelled with a file shown: the file stays.
  window.DropFiles({good});
  platform.QueueFileChoice(std::nullopt);
  window.PressCtrlKey('O');
  EXPECT_EQ(list().GetItemCount(), 19);
  EXPECT_TRUE(dialog.imageShown());

  // Only Ctrl+O is the window's: another letter opens nothing.
  window.PressCtrlKey('P');
  // The four dialogs are those of the Ctrl+O presses above: cancelled, good file, refused file,
  // cancelled. Ctrl+P adds none.
  EXPECT_EQ(platform.fileDialogOwners.size(), 4u);
}

TEST_F(MainWindowTest, DataDirectoryDoubleClickOpensViewersByTheirGuards) {
  // The two entries are the same, an address without a size, yet end differently: relocations are
  // judged by Size and stay closed, TLS is judged by VirtualAddress and opens.
  ImagePlan plan = test::TwoSectionPlan();
  plan.directories[5] = {0x2000, 0};  // relocations: address but no size
  plan.directories[9] = {0x2000, 0};  // TLS: address, size 0
  window.DropFiles({Write("a.exe", plan)});
  // The import viewer opens although this image has no imports. A row that opens nothing never has
  // its template compared, so the 0 of the debug row is not used.
  const struct {
    const char* row;
    int templateId;
    bool opens;
  } first[] = {
      {"Export Directory", res::IDD_EXPORT, false},          {"Import Directory", res::IDD_IMPORT, true},
      {"Base Relocation Table", res::IDD_RELOCATION, false}, {"Tls Directory", res::IDD_TLS, true},
      {"Resource Directory", res::IDD_RESOURCE, false},      {"Debug Directory", 0, false},
      {"Security Directory", res::IDD_CERTIFICATES, false},
  };
  for (const auto& c : first) {
    const auto before = platform.ClosedWindows().size();
    OpenDirectory(c.row);
    EXPECT_EQ(platform.ClosedWindows().size(), before + (c.opens ? 1 : 0)) << c.row;
    if (c.opens) {
      EXPECT_EQ(platform.ClosedWindows().back()->templateId(), c.templateId) << c.row;
    }
  }
  const auto* imports = platform.LastClosed(res::IDD_IMPORT);
  ASSERT_NE(imports, nullptr);
  // With no imports the viewer still sets up its six columns, and has no rows.
  EXPECT_EQ(const_cast<HeadlessWindow*>(imports)->List(res::IDC_IMPORT_DLLS).GetItemCount(), 0);
  EXPECT_EQ(const_cast<HeadlessWindow*>(imports)->List(res::IDC_IMPORT_DLLS).GetHeaderItemCount(), 6);

  plan.directories[5] = {0, 0x10};    // relocations: size without address opens
  plan.directories[2] = {0x1000, 0};  // resources: address opens
  // The export directory has to be one that can be placed in the file: RVA 0x1000 is the start of
  // the first section, at file offset 0x400.
  plan.directories[0] = {0x1000, 0x28};
  window.DropFiles({Write("b.exe", plan)});
  for (const char* row : {"Base Relocation Table", "Export Directory"}) {
    const auto before = platform.ClosedWindows().size();
    OpenDirectory(row);
    EXPECT_EQ(platform.ClosedWindows().size(), before + 1) << row;
  }
  // Below the last row, the row holding the selection mark decides.
  OpenDirectory("Resource Directory");
  const auto before = platform.ClosedWindows().size();
  window.DoubleClickListEmptyArea(kList);
  EXPECT_EQ(platform.ClosedWindows().size(), before + 1);
  EXPECT_EQ(platform.ClosedWindows().back()->templateId(), res::IDD_RESOURCE);
  // Rows of other tables open nothing.
  DoubleClickNode("Dos 头部");
  const auto afterDos = platform.ClosedWindows().size();
  window.DoubleClickListRow(kList, 0);
  EXPECT_EQ(platform.ClosedWindows().size(), afterDos);
}

TEST_F(MainWindowTest, CloseReleasesTheImageAndEndsTheDialog) {
  window.DropFiles({Good()});
  // Without this check the release below would also pass for an image that was never loaded.
  ASSERT_TRUE(dialog.image.block().held());
  window.ClickCloseBox();
  EXPECT_FALSE(dialog.image.block().held());
  EXPECT_TRUE(window.ended());
  EXPECT_EQ(window.result(), res::ID::CANCEL);
}

TEST_F(MainWindowTest, AboutBoxAndMinimizedIcon) {
  // The About box is modal, so its script has to be queued before the system command opens it.
  platform.QueueModal({[](HeadlessWindow& box) { box.ClickButton(res::ID::OK); }});
  window.SystemCommand(res::IDM_ABOUTBOX);
  const auto* about = platform.LastClosed(res::IDD_ABOUTBOX);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->caption, "关于 Morvane");
  EXPECT_EQ(about->result(), res::ID::OK) << "its 确定 button ends it";
  window.SystemCommand(0xF020);  // minimize: not the About box
  EXPECT_EQ(platform.ClosedWindows().size(), 1u);

  // Painted once while the window is not minimized, when no icon may be drawn, and once more after
  // SetIconic.
  window.Paint();
  EXPECT_TRUE(window.drawnIcons.empty());
  window.SetIconic(true);
  window.Paint();
  const ui::Point client = window.ClientSize();
  // The offsets centre a 32-pixel icon: a client width of 100 gives (100 - 31) / 2 = 34, which
  // leaves 34 pixels on either side.
  EXPECT_EQ(window.drawnIcons,
            Row{"128 at " + std::to_string((client.x - 31) / 2) + "," + std::to_string((client.y - 31) / 2)});
  ui::Message query(ui::Event::QueryDragIcon, 0);
  dialog.Dispatch(query);
  EXPECT_EQ(query.result, 128);
}

TEST_F(MainWindowTest, ConverterRunsFromTheMenu) {
  window.DropFiles({Good()});
  platform.QueueMenuChoice(res::ID_ADDRESS_CONVERT);
  // The RVA 0x1234 lies in the first section, so the file offset is 0x1234 - 0x1000 + 0x400 =
  // 0x634. The virtual address is the image base plus the RVA, 0x400000 + 0x1234 = 0x401234.
  platform.QueueModal({[](HeadlessWindow& calc) {
    calc.Type(res::IDC_CALC_RVA, "1234");
    calc.ClickButton(res::IDC_CALC_CONVERT);
  }});
  window.RightClickListEmptyArea(kList, {0, 0});
  const auto* calc = platform.LastClosed(res::IDD_CALC);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->EditText(res::IDC_CALC_RVA), "00001234");
  EXPECT_EQ(calc->EditText(res::IDC_CALC_FOA), "00000634");
  EXPECT_EQ(calc->EditText(res::IDC_CALC_VA), "00401234");
}

TEST_F(MainWindowTest, AddSectionFromTheMenuWritesTheOutputAndShowsTheNewRow) {
  const auto input = Good();
  // Read before the drop, to serve twice: to show that the input stays as it was, and to compare
  // the output's headers with.
  const auto original = test::ReadAll(input);
  window.DropFiles({input});
  // The menu offers "添加区段" only while this node is selected.
  window.SelectTreeItem(kTree, tree().Find("节头部"));
  platform.QueueMenuChoice(res::ID_ADD_SECTION);
  platform.QueueModal({[](HeadlessWindow& add) { add.ClickButton(res::IDC_ADDSEC_CONFIRM); }});
  window.RightClickListEmptyArea(kList, {0, 0});
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text, "新增节成功");
  EXPECT_EQ(platform.messageBoxes[0].caption, "Vek");
  EXPECT_EQ(platform.messageBoxes[0].ownerTemplateId, res::IDD_MORVANE_DIALOG);
  EXPECT_EQ(test::ReadAll(input), original) << "the input is unchanged byte for byte";
  // The output, read back field by field.
  pe::LoadedImage written;
  // Fatal, since each later check reads through this image.
  ASSERT_EQ(written.Load(dir.path() / "good_New.exe"), pe::LoadFailure::None);
  EXPECT_EQ(written.fileSize(), original.size() + 0x1000);
  EXPECT_EQ(written.layout().numberOfSections(), 3);
  // The new section starts at the old SizeOfImage and adds its 0x1000 bytes: 0x2200 + 0x1000 =
  // 0x3200.
  EXPECT_EQ(written.layout().sizeOfImage(), 0x2200u + 0x1000u);
  const pe::ByteView out = written.view();
  // Section headers are 40 bytes each, so the third one, the added section's, starts 80 bytes into
  // the table.
  const std::uint32_t header = written.sectionTable() + 2 * 40;
  EXPECT_EQ(out.cstring(header, 8), ".Vek");
  EXPECT_EQ(out.u32(header + 8), 0x1000u) << "VirtualSize";
  EXPECT_EQ(out.u32(header + 12), 0x2200u) << "VirtualAddress";
  EXPECT_EQ(out.u32(header + 16), 0x1000u) << "SizeOfRawData";
  // The raw data starts where the old file ended, at 0xC00, and the file grows by exactly its
  // 0x1000 bytes.
  EXPECT_EQ(out.u32(header + 20), 0xC00u) << "PointerToRawData";
  EXPECT_EQ(out.u32(header + 36), 0x600000E0u) << "Characteristics";
  for (std::uint32_t i = 0; i < 0x1000; ++i) ASSERT_EQ(out.u8(0xC00 + i), 0) << i;
  // Compares every byte in front of the section table with the input, except two fields:
  // NumberOfSections, two bytes at offset 2 of the file header, and SizeOfImage, four bytes at
  // offset 0x38 of the optional header. The table itself lies outside the loop, because a header
  // was added to it.
  for (std::uint32_t i = 0; i < written.sectionTable(); ++i) {
    const bool numberOfSections = i == written.fileHeader() + 2 || i == written.fileHeader() + 3;
    const bool sizeOfImage = i >= written.optionalHeader() + 0x38 && i < written.optionalHeader() + 0x3C;
    if (!numberOfSections && !sizeOfImage) {
      ASSERT_EQ(out.u8(i), original[i])
          << "only NumberOfSections and SizeOfImage change in the headers, at " << i;
    }
  }
  DoubleClickNode("节头部");
  ASSERT_EQ(list().GetItemCount(), 3);
  EXPECT_EQ(list().Cells()[2], (Row{".Vek", "00002200", "00001000", "00000C00", "00001000", "600000E0"}));
}

// The table on show was once left with the old image until its group was chosen again, though the
// viewers and the next table read the new one: after an addition it is built again from the new image.
TEST_F(MainWindowTest, AddSectionRefreshesTheTableOnShow) {
  struct Case {
    const char* node;  // the table on show while "节头部" is selected for the menu
    int row, column;
    const char* before;  // null: the row is new
    const char* after;
  };
  // The rows differ in what the addition changes: the section table gains a third row at index 2,
  // while the other two tables keep their row counts and change one value, 2 to 3 sections and
  // 0x2200 to 0x3200.
  const Case cases[] = {
      {"节头部", 2, 0, nullptr, ".Vek"},
      {"文件头部", 1, 3, "0002", "0003"},           // NumberOfSections
      {"可选头部", 19, 3, "00002200", "00003200"},  // SizeOfImage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    // The addition writes to the output path, so good.exe still has two sections and each case
    // starts from the same image.
    window.DropFiles({Good()});
    DoubleClickNode(c.node);
    window.SelectTreeItem(kTree, tree().Find("节头部"));  // a single click: the table stays
    const int rows = list().GetItemCount();
    // For a new row there is no old text to compare; instead its index has to equal the old row
    // count, which makes it the first row past the end.
    if (c.before)
      ASSERT_EQ(list().GetItemText(c.row, c.column), c.before);
    else
      ASSERT_EQ(rows, c.row);
    platform.QueueMenuChoice(res::ID_ADD_SECTION);
    platform.QueueModal({[](HeadlessWindow& add) { add.ClickButton(res::IDC_ADDSEC_CONFIRM); }});
    window.RightClickListEmptyArea(kList, {0, 0});
    ASSERT_EQ(platform.messageBoxes.back().text, "新增节成功");
    EXPECT_EQ(list().GetItemText(c.row, c.column), c.after);
    EXPECT_EQ(list().GetItemCount(), c.before ? rows : rows + 1);
  }
}

// The dialog's placement: the unaligned one by default for a PE32 image (its file is one the Windows
// loader refuses), the aligned one when its box is checked, and the aligned one only for a PE32+
// image (the main window holds one when it opens 64-bit files). The message names the aligned one.
TEST_F(MainWindowTest, AddSectionPlacesTheSectionAsTheDialogChose) {
  struct Case {
    const char* name;
    bool pe32Plus;
    bool clickBox;
    const char* message;
    std::uint32_t virtualAddress, sizeOfImage;
    bool boxChecked, boxEnabled;  // in the dialog as it closed
  };
  // Unaligned, the section starts at the old SizeOfImage, 0x2200. Aligned, that is rounded up to
  // the next multiple of 0x1000, 0x3000, and SizeOfImage becomes 0x4000.
  const Case cases[] = {
      {"unaligned by default", false, false, "新增节成功", 0x2200, 0x3200, false, true},
      {"aligned when checked", false, true, "新增节成功(对齐放置)", 0x3000, 0x4000, true, true},
      {"PE32+: aligned only", true, false, "新增节成功(对齐放置)", 0x3000, 0x4000, true, false},
      {"PE32+: the box cannot be cleared", true, true, "新增节成功(对齐放置)", 0x3000, 0x4000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The good drop comes first even for the PE32+ cases: it puts the window in the state of
    // showing an image and fills the tree that the menu depends on.
    window.DropFiles({Good()});
    const auto input = c.pe32Plus ? Write("wide.exe", test::Pe32PlusPlan(test::TwoSectionPlan())) : Good();
    // A drop would refuse the PE32+ file, so the image is loaded straight into the dialog, with
    // both widths allowed. The tree and the table keep what the drop showed.
    ASSERT_EQ(dialog.image.Load(input, pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus),
              pe::LoadFailure::None);
    ASSERT_EQ(dialog.image.layout().pe32Plus(), c.pe32Plus);
    window.SelectTreeItem(kTree, tree().Find("节头部"));
    platform.QueueMenuChoice(res::ID_ADD_SECTION);
    // In the last case the click falls on a disabled box, which has to stay checked and so still
    // gives the aligned placement.
    platform.QueueModal({[&](HeadlessWindow& add) {
      if (c.clickBox) add.ClickButton(res::IDC_ADDSEC_ALIGNED);
      add.ClickButton(res::IDC_ADDSEC_CONFIRM);
    }});
    window.RightClickListEmptyArea(kList, {0, 0});
    ASSERT_EQ(platform.messageBoxes.back().text, c.message);
    const HeadlessWindow& add = *platform.LastClosed(res::IDD_ADDSECTION);
    EXPECT_EQ(add.IsButtonChecked(res::IDC_ADDSEC_ALIGNED), c.boxChecked);
    EXPECT_EQ(add.disabled.count(res::IDC_ADDSEC_ALIGNED) == 0, c.boxEnabled);

    // The written file, read back apart.
    pe::LoadedImage written;
    ASSERT_EQ(written.Load(dialog.image.outputPath(), pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus),
              pe::LoadFailure::None);
    ASSERT_EQ(written.layout().numberOfSections(), 3);
    const pe::ByteView out = written.view();
    const std::uint32_t header = written.sectionTable() + 2 * 40;
    const std::uint32_t sectionAlignment = *out.u32(written.optionalHeader() + 32);
    ASSERT_EQ(sectionAlignment, 0x1000u);
    EXPECT_EQ(out.u32(header + 12), c.virtualAddress) << "VirtualAddress";
    EXPECT_EQ(written.layout().sizeOfImage(), c.sizeOfImage);
    // 0x2200 leaves 0x200 over when divided by 0x1000, while 0x3000 leaves nothing, so the box's
    // state and the alignment have to agree in all four cases.
    EXPECT_EQ(c.virtualAddress % sectionAlignment == 0, c.boxChecked) << "only the aligned placement loads";
  }
}

TEST_F(MainWindowTest, AddSectionFailureAndCancel) {
  ImagePlan full = test::TwoSectionPlan();
  // The optional header starts at 0x98 and takes 0xE0 bytes, and two section headers of 40 bytes
  // follow. The 39 bytes left are one short of a third header.
  full.sizeOfHeaders = 0x98 + 0xE0 + 2 * 40 + 39;  // no room for another header
  full.sections[0].pointerToRawData = 0x400;
  window.DropFiles({Write("full.exe", full)});
  window.SelectTreeItem(kTree, tree().Find("节头部"));
  platform.QueueMenuChoice(res::ID_ADD_SECTION);
  platform.QueueModal({[](HeadlessWindow& add) { add.ClickButton(res::IDC_ADDSEC_CONFIRM); }});
  window.RightClickListEmptyArea(kList, {0, 0});
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text, "新增节失败");
  // The message box only says that the addition failed; the reason goes to the debug output.
  EXPECT_EQ(platform.debugOutput, Row{"新增节失败:PE头的大小不足以放下一个节表的大小!"});

  platform.QueueMenuChoice(res::ID_ADD_SECTION);
  // The count of message boxes is not reset, so it has to stay at the one from the failure, both
  // for the closed dialog and for the dismissed menu.
  platform.QueueModal({[](HeadlessWindow& add) { add.ClickCloseBox(); }});
  window.RightClickListEmptyArea(kList, {0, 0});
  EXPECT_EQ(platform.messageBoxes.size(), 1u) << "the close box adds nothing and says nothing";
  platform.QueueMenuChoice(0);  // the menu dismissed
  window.RightClickListEmptyArea(kList, {0, 0});
  EXPECT_EQ(platform.messageBoxes.size(), 1u);
}

// "在十六进制中查看" opens the byte view with the bytes of the row under the menu selected: a
// header field's own bytes, a section's raw data, a directory's bytes through the section table
// (the Security entry's address is a file offset). A row of no bytes opens nothing.
TEST_F(MainWindowTest, ByteViewFromTheMenuSelectsTheRowsBytes) {
  ImagePlan plan = test::TwoSectionPlan();
  plan.directories[1] = {0x1010, 0x28};  // imports: in .text, file offset 0x410
  plan.directories[4] = {0xA10, 0x30};   // certificates: a file offset
  window.DropFiles({Write("a.exe", plan)});
  // Offsets follow from the header layout. Fourteen two-byte fields come before e_res, so it
  // starts at 14 * 2 = 0x1C; the signature at 0x80 takes 4 bytes, and the 20 bytes of the file
  // header from 0x84 put the optional header at 0x98. The import RVA 0x1010 becomes 0x1010 -
  // 0x1000 + 0x400 = 0x410, while the certificates' 0xA10 is used as it is.
  const struct {
    const char* node;
    int row;
    const char* selection;  // the byte view's selection box; null: no view opens
  } cases[] = {
      {"Dos 头部", 0, "偏移量 00000000 大小 00000002"},   // e_magic
      {"Dos 头部", 14, "偏移量 0000001C 大小 00000008"},  // e_res: four words
      {"Dos 头部", 18, "偏移量 0000003C 大小 00000004"},  // e_lfanew
      {"NT 头部", 0, "偏移量 00000080 大小 00000004"},
      {"文件头部", 0, "偏移量 00000084 大小 00000002"},
      {"可选头部", 0, "偏移量 00000098 大小 00000002"},
      {"节头部", 1, "偏移量 00000A00 大小 00000200"},
      {"数据目录", 1, "偏移量 00000410 大小 00000028"},
      {"数据目录", 4, "偏移量 00000A10 大小 00000030"},
      {"数据目录", 0, nullptr},  // no export directory
  };
  for (const auto& c : cases) {
    DoubleClickNode(c.node);
    // The bytes the table's model gives the row: the view opens at them, and they are where the
    // built image put the row's field, directory or section.
    const auto entry = std::find_if(header_tables::kHeaderTables.begin(), header_tables::kHeaderTables.end(),
                                    [&](const auto& table) { return table.treeText == std::string(c.node); });
    ASSERT_NE(entry, header_tables::kHeaderTables.end());
    // Built here from the dialog's image, so that the view is checked twice: against the literal
    // text of the case and against the range the table's own model gives.
    const std::optional<table::ByteRange> rowBytes =
        entry->build(dialog.image).BytesOf(static_cast<std::size_t>(c.row));
    ASSERT_EQ(rowBytes.has_value(), c.selection != nullptr) << c.node << " " << c.row;
    const auto before = platform.ClosedWindows().size();
    std::string highlighted;
    // Queued only when a view will open; otherwise the script would wait in the queue and run in
    // the window of a later case.
    if (c.selection)
      platform.QueueModal({[&](HeadlessWindow& view) {
        auto& bytes = view.VirtualList(res::IDC_BYTES_LIST);
        // Read inside the callback, while the view is open, at the row it has made current. An
        // empty text would mean that the range was set but not highlighted there.
        highlighted = bytes.HighlightedText(bytes.CurrentRow(), 1);
      }});
    platform.QueueMenuChoice(res::ID_VIEW_BYTES);
    window.RightClickListRow(kList, c.row, {1, 2});
    ASSERT_EQ(platform.ClosedWindows().size(), before + (c.selection ? 1 : 0)) << c.node << " " << c.row;
    if (!c.selection) continue;
    const HeadlessWindow& view = *platform.ClosedWindows().back();
    EXPECT_EQ(view.templateId(), res::IDD_BYTE_VIEW);
    EXPECT_EQ(view.EditText(res::IDC_BYTES_SELECTION), c.selection) << c.node << " " << c.row;
    EXPECT_EQ(view.EditText(res::IDC_BYTES_SELECTION), Selection(*rowBytes)) << c.node << " " << c.row;
    EXPECT_FALSE(highlighted.empty()) << c.node << " " << c.row;
  }
  EXPECT_EQ(platform.menus.back().items.back(), "打开…");
}

// The exception, architecture and global-pointer rows, which no viewer shows, open the byte view
// at their bytes when double-clicked.
TEST_F(MainWindowTest, DirectoriesWithoutAViewerOpenTheByteViewOnDoubleClick) {
  // In the first section file offset is RVA - 0xC00, so 0x1100 gives 0x500 and 0x1200 gives 0x600.
  // In the second it is RVA - 0x1600, so 0x2010 gives 0xA10.
  ImagePlan plan = test::TwoSectionPlan();
  plan.directories[3] = {0x1100, 0x18};
  plan.directories[7] = {0x1200, 0x10};
  // An entry with an address and no size still opens the view; the selection box then shows the
  // offset alone.
  plan.directories[8] = {0x2010, 0};
  window.DropFiles({Write("a.exe", plan)});
  const struct {
    const char* row;
    const char* selection;
  } cases[] = {
      {"Exception Directory", "偏移量 00000500 大小 00000018"},
      {"Architecture Specific Data", "偏移量 00000600 大小 00000010"},
      {"RVA Of GP", "偏移量 00000A10"},
  };
  for (const auto& c : cases) {
    const auto before = platform.ClosedWindows().size();
    OpenDirectory(c.row);
    ASSERT_EQ(platform.ClosedWindows().size(), before + 1) << c.row;
    EXPECT_EQ(platform.ClosedWindows().back()->templateId(), res::IDD_BYTE_VIEW) << c.row;
    EXPECT_EQ(platform.ClosedWindows().back()->EditText(res::IDC_BYTES_SELECTION), c.selection) << c.row;
  }
  // On another table the same rows are fields, which open nothing on a double-click.
  const auto before = platform.ClosedWindows().size();
  DoubleClickNode("Dos 头部");
  window.DoubleClickListRow(kList, 3);
  EXPECT_EQ(platform.ClosedWindows().size(), before);
}

}  // namespace
}  // namespace morvane::app
