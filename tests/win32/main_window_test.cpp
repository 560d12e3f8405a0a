// The main window on Win32: a real WM_DROPFILES opens the sample, whose tree and table, read back
// with the controls' own messages, are the headless front end's; the viewers open modally from
// the data-directory rows; the context menus, the system menu's About item and the message
// boxes of a failed open are the system's own.

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "app/morvane_dlg.h"
#include "header_tables/header_tables.h"
#include "pe/load_failure.h"
#include "pe/loaded_image.h"
#include "pe/text_codec.h"
#include "res/resource_ids.h"
#include "res/resources.h"
#include "res/version.h"
#include "support/pe_builder.h"
#include "ui/headless/headless_platform.h"
#include "ui/win32/drop_handle.h"
#include "win32_fixture.h"

namespace morvane::test::win32 {

namespace {

using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessWindow;

std::string PathText(const std::filesystem::path& path) {
  return pe::Utf16ToUtf8(path.wstring());
}

void HeadlessOutline(const ui::headless::HeadlessTreeView& tree, const std::vector<ui::TreeView::Item>& items,
                     int depth, std::vector<std::string>& out) {
  for (auto item : items) {
    out.push_back(std::string(static_cast<std::size_t>(depth), ' ') + tree.At(item).text);
    HeadlessOutline(tree, tree.At(item).children, depth + 1, out);
  }
}

std::vector<std::string> HeadlessOutline(const ui::headless::HeadlessTreeView& tree) {
  std::vector<std::string> out;
  HeadlessOutline(tree, tree.Roots(), 0, out);
  return out;
}

// What a window shows in its lists and trees, by control id.
struct Shown {
  std::map<int, std::vector<std::string>> titles;
  std::map<int, std::vector<std::vector<std::string>>> cells;
  std::map<int, std::vector<std::string>> trees;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(HeadlessWindow& window) {
  Shown shown;
  for (auto& [id, list] : window.lists) {
    shown.titles[id] = list.ColumnTitles();
    shown.cells[id] = list.Cells();
  }
  for (auto& [id, tree] : window.trees) shown.trees[id] = HeadlessOutline(tree);
  return shown;
}

Shown ShownBy(const Win32DialogWindow& window) {
  Shown shown;
  for (const auto& control : window.dialogTemplate().controls) {
    HWND hwnd = GetDlgItem(window.hwnd(), control.id);
    if (control.kind == res::ControlClass::ListView) {
      shown.titles[control.id] = ListTitles(hwnd);
      shown.cells[control.id] = ListCells(hwnd);
    } else if (control.kind == res::ControlClass::TreeView) {
      shown.trees[control.id] = TreeOutline(hwnd);
    }
  }
  return shown;
}

void PrintTo(const Shown& shown, std::ostream* out) {
  for (const auto& [id, rows] : shown.cells) {
    *out << "\nlist " << id << ": " << rows.size() << " rows";
    for (std::size_t row = 0; row < rows.size() && row < 3; ++row) {
      *out << "\n ";
      for (const auto& cell : rows[row]) *out << " [" << cell << "]";
    }
  }
  for (const auto& [id, items] : shown.trees) {
    *out << "\ntree " << id << ":";
    for (const auto& item : items) *out << " [" << item << "]";
  }
}

// The headless front end's main window with the same file dropped onto it.
struct HeadlessReference {
  explicit HeadlessReference(const std::filesystem::path& file) : window(platform.Show(dialog)) {
    window.DropFiles({file});
  }
  HeadlessPlatform platform;
  app::CMorvaneDlg dialog{platform};
  HeadlessWindow& window;
};

// Every column of a list is wide enough for its title as its header draws it (three edges of
// margin each side).
void ExpectTitlesFit(HWND list) {
  HWND header = ListView_GetHeader(list);
  HDC dc = GetDC(header);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
  const auto titles = ListTitles(list);
  for (std::size_t column = 0; column < titles.size(); ++column) {
    const std::wstring title = pe::Utf8ToUtf16(titles[column]);
    SIZE extent{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
    EXPECT_GE(ListView_GetColumnWidth(list, static_cast<int>(column)),
              extent.cx + 6 * GetSystemMetrics(SM_CXEDGE))
        << titles[column];
  }
  SelectObject(dc, before);
  ReleaseDC(header, dc);
}

// A window of another thread in the foreground, as a file manager's is while a file is dropped
// from it.
class ForegroundElsewhere {
 public:
  ForegroundElsewhere() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    WaitForSingleObject(ready_, 10000);
  }
  ~ForegroundElsewhere() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  ForegroundElsewhere(const ForegroundElsewhere&) = delete;
  ForegroundElsewhere& operator=(const ForegroundElsewhere&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Takes the foreground again, from its own thread.
  void Activate() const { PostMessageW(hwnd_, WM_APP, 0, 0); }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
      SetForegroundWindow(hwnd);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  static DWORD WINAPI Run(LPVOID self) {
    auto& me = *static_cast<ForegroundElsewhere*>(self);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MorvaneTestElsewhere";
    RegisterClassW(&windowClass);
    me.hwnd_ = CreateWindowExW(0, windowClass.lpszClassName, L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               0, 0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetForegroundWindow(me.hwnd_);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists
    SetEvent(me.ready_);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(me.hwnd_);
    return 0;
  }

  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HWND hwnd_ = nullptr;
};

const std::vector<std::string> kViewerRows = {"Export Directory", "Import Directory", "Resource Directory",
                                              "Base Relocation Table", "Tls Directory"};

}  // namespace

class MainWindowTest : public Win32FrontEndTest {
 protected:
  void SetUp() override {
    Win32FrontEndTest::SetUp();
    // A folder with Chinese characters and a space: the paths cross as UTF-16.
    folder = dir.path() / std::filesystem::path(u8"样本 文件");
    std::filesystem::create_directories(folder);
    sample = folder / "sample.dll";
    std::filesystem::copy_file(ProgramFolder() / "sample.dll", sample);
    window = &platform.Show(dialog);
    main = window->hwnd();
    tree = GetDlgItem(main, res::IDC_MAIN_TREE);
    list = GetDlgItem(main, res::IDC_MAIN_LIST);
  }
  void TearDown() override {
    platform.Destroy(dialog);
    Win32FrontEndTest::TearDown();
  }

  // Drops files onto the window as a file manager does: a WM_DROPFILES with a drop handle.
  void Drop(const std::vector<std::filesystem::path>& files) {
    RECT rect{};
    GetClientRect(list, &rect);
    HDROP drop = ui::win32::MakeDropHandle(files, {rect.right / 2, rect.bottom / 2});
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
    Pump(platform, 50);
  }
  void Open(const std::filesystem::path& file) {
    Drop({file});
    ASSERT_TRUE(WaitUntil(platform, [&] { return WindowText(main) == PathText(file); })) << "not opened";
  }
  void ShowDataDirectory() {
    HTREEITEM optional = FindTreeItem(tree, "可选头部");
    ASSERT_NE(optional, nullptr);
    if (!IsExpanded(tree, optional)) DoubleClickTreeItem(platform, tree, optional);
    ASSERT_TRUE(IsExpanded(tree, optional));
    DoubleClickTreeItem(platform, tree, FindTreeItem(tree, "数据目录"));
  }
  int RowOf(const std::string& text) {
    const auto cells = ListCells(list);
    for (std::size_t row = 0; row < cells.size(); ++row)
      if (!cells[row].empty() && cells[row][0] == text) return static_cast<int>(row);
    return -1;
  }
  // The point of a row's first cell in the list's client coordinates.
  POINT PointOnRow(int row) {
    RECT rect{};
    rect.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  TempDir dir;
  std::filesystem::path folder;
  std::filesystem::path sample;
  app::CMorvaneDlg dialog{platform};
  Win32DialogWindow* window = nullptr;
  HWND main = nullptr;
  HWND tree = nullptr;
  HWND list = nullptr;
};

std::vector<HWND> askedToStayOnTop;

// Records the windows that ask the system to place them among the topmost windows.
LRESULT CALLBACK RecordTopmostRequests(int code, WPARAM wParam, LPARAM lParam) {
  const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent.message == WM_WINDOWPOSCHANGING) {
    const auto& position = *reinterpret_cast<const WINDOWPOS*>(sent.lParam);
    if (!(position.flags & SWP_NOZORDER) && position.hwndInsertAfter == HWND_TOPMOST)
      askedToStayOnTop.push_back(sent.hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The main window asks to stay above the other windows (its ex-style is checked with the window's
// other styles below, and for morvane.exe itself in program_test.cpp).
TEST_F(MainWindowTest, AsksToStayAboveOtherWindows) {
  askedToStayOnTop.clear();
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordTopmostRequests, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  app::CMorvaneDlg second(platform);
  HWND secondWindow = platform.Show(second).hwnd();
  UnhookWindowsHookEx(hook);
  EXPECT_NE(std::find(askedToStayOnTop.begin(), askedToStayOnTop.end(), secondWindow),
            askedToStayOnTop.end());
  platform.Destroy(second);
}

TEST_F(MainWindowTest, StartsEmptyAsAFixedWindowThatAcceptsFiles) {
  EXPECT_EQ(WindowText(main), "PE解析");
  const auto style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_POPUP),
            static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(main, GWL_EXSTYLE));
  EXPECT_TRUE(exStyle & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "the window stays above the others";
  EXPECT_NE(SendMessageW(main, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(main, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  EXPECT_EQ(ListTitles(list).size(), 0u);
}

TEST_F(MainWindowTest, ADropOpensTheFirstFileAndShowsWhatTheHeadlessFrontEndShows) {
  const auto other = dir.Write("other.bin", {'n', 'o', 't'});
  Drop({sample, other});
  ASSERT_TRUE(WaitUntil(platform, [&] { return WindowText(main) == PathText(sample); }));

  HeadlessReference reference(sample);
  EXPECT_EQ(reference.window.caption, PathText(sample));
  EXPECT_EQ(TreeOutline(tree), HeadlessOutline(reference.window.Tree(res::IDC_MAIN_TREE)));
  EXPECT_EQ(TreeOutline(tree), (std::vector<std::string>{"Dos 头部", "NT 头部", " 文件头部", "可选头部",
                                                         " 数据目录", "节头部"}));
  EXPECT_EQ(ShownBy(*window), ShownBy(reference.window));
  ASSERT_GT(ListCells(list).size(), 0u);
  EXPECT_EQ(ListCells(list)[0][0], "e_magic");
  // Buttons and lines at the root, and full-row selection, as the window set them.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(tree, GWL_STYLE)) & 0x27u, 0x27u);
  EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
  ExpectTitlesFit(list);
}

TEST_F(MainWindowTest, TreeDoubleClicksShowTheTablesTheHeadlessFrontEndShows) {
  Open(sample);
  HeadlessReference reference(sample);
  auto& headlessTree = reference.window.Tree(res::IDC_MAIN_TREE);
  for (const char* node : {"节头部", "NT 头部", "文件头部", "可选头部", "数据目录", "Dos 头部"}) {
    SCOPED_TRACE(node);
    HTREEITEM item = FindTreeItem(tree, node);
    ASSERT_NE(item, nullptr);
    DoubleClickTreeItem(platform, tree, item);
    reference.window.DoubleClickTreeItem(res::IDC_MAIN_TREE, headlessTree.Find(node));
    EXPECT_EQ(ShownBy(*window), ShownBy(reference.window));
    EXPECT_EQ(TreeView_GetSelection(tree), item);
  }
  // The tree's own handling of the double-click expanded the two nodes with a child.
  EXPECT_TRUE(IsExpanded(tree, FindTreeItem(tree, "NT 头部")));
  EXPECT_TRUE(IsExpanded(tree, FindTreeItem(tree, "可选头部")));
}

TEST_F(MainWindowTest, EachDataDirectoryRowOpensItsViewerModallyWithTheHeadlessFrontEndsLists) {
  Open(sample);
  ShowDataDirectory();
  HeadlessReference reference(sample);
  reference.window.DoubleClickTreeItem(res::IDC_MAIN_TREE,
                                       reference.window.Tree(res::IDC_MAIN_TREE).Find("数据目录"));
  ASSERT_EQ(ShownBy(*window), ShownBy(reference.window));

  int opened = 0;
  for (const std::string& name : kViewerRows) {
    SCOPED_TRACE(name);
    const int row = RowOf(name);
    ASSERT_GE(row, 0);
    // What the headless front end's viewer shows when it opens.
    Shown expected;
    int expectedTemplate = 0;
    reference.platform.QueueModal({[&](HeadlessWindow& viewer) {
      expected = ShownBy(viewer);
      expectedTemplate = viewer.templateId();
    }});
    reference.window.DoubleClickListRow(res::IDC_MAIN_LIST, row);
    ASSERT_NE(expectedTemplate, 0) << "the sample has this directory";
    std::size_t filled = 0;
    for (const auto& [id, rows] : expected.cells) filled += rows.size();
    for (const auto& [id, items] : expected.trees) filled += items.size();
    ASSERT_GT(filled, 0u) << "the viewer shows something to compare";

    bool seen = false;
    WhenWindowOpens(platform, expectedTemplate, [&](Win32DialogWindow& viewer) {
      seen = true;
      // Modal: owned by the main window, which takes no input meanwhile.
      EXPECT_EQ(GetWindow(viewer.hwnd(), GW_OWNER), main);
      EXPECT_FALSE(IsWindowEnabled(main));
      EXPECT_EQ(ShownBy(viewer), expected);
      EXPECT_EQ(WindowText(viewer.hwnd()), res::FindDialogTemplate(expectedTemplate)->caption);
      for (const auto& control : viewer.dialogTemplate().controls)
        if (control.kind == res::ControlClass::ListView)
          ExpectTitlesFit(GetDlgItem(viewer.hwnd(), control.id));
      PostKey(viewer.hwnd(), VK_ESCAPE);
    });
    DoubleClickListRow(platform, list, row);
    ASSERT_TRUE(WaitUntil(platform, [&] { return seen && platform.OpenWindows().size() == 1; }))
        << "no viewer";
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0)), row);
    ++opened;
  }
  EXPECT_EQ(opened, 5);
}

// The certificate viewer checks real signatures with the system's own cryptography: on each of
// Debian's signed boot images that the window opens (the PE32 ones) every signature is good, and
// on its forged copy (a section byte changed, the signed digest replaced to match) none is. The
// folder of tests/signatures/signed_corpus.py is named by MORVANE_SIGNED_CORPUS, as
// scripts/test-windows.sh does; without it the test is skipped.
TEST_F(MainWindowTest, TheCertificateViewerTellsARealSignedFileFromItsForgedCopy) {
  const wchar_t* named = _wgetenv(L"MORVANE_SIGNED_CORPUS");
  if (named == nullptr || !std::filesystem::is_directory(std::filesystem::path(named) / "forged"))
    GTEST_SKIP() << "MORVANE_SIGNED_CORPUS names no folder of signed_corpus.py";
  const std::filesystem::path corpus(named);
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(corpus / "real"))
    if (pe::LoadedImage image; image.Load(entry.path()) == pe::LoadFailure::None)
      names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << "the corpus holds no image that the window opens";

  for (const auto& name : names) {
    for (const std::string kind : {"real", "forged"}) {
      const std::filesystem::path file = corpus / kind / name;
      SCOPED_TRACE(PathText(file));
      Open(file);
      ShowDataDirectory();
      const int row = RowOf("Security Directory");
      ASSERT_GE(row, 0);
      HeadlessReference reference(file);
      reference.window.DoubleClickTreeItem(res::IDC_MAIN_TREE,
                                           reference.window.Tree(res::IDC_MAIN_TREE).Find("数据目录"));
      Shown expected;
      reference.platform.QueueModal({[&](HeadlessWindow& viewer) { expected = ShownBy(viewer); }});
      reference.window.DoubleClickListRow(res::IDC_MAIN_LIST, row);

      bool seen = false;
      std::vector<std::string> verdicts;
      std::string verdictBox;
      WhenWindowOpens(platform, res::IDD_CERTIFICATES, [&](Win32DialogWindow& viewer) {
        seen = true;
        EXPECT_EQ(ShownBy(viewer), expected);
        HWND signatures = GetDlgItem(viewer.hwnd(), res::IDC_CERT_LIST);
        const auto titles = ListTitles(signatures);
        const auto column =
            static_cast<std::size_t>(std::find(titles.begin(), titles.end(), "结论") - titles.begin());
        for (const auto& cells : ListCells(signatures))
          if (column < cells.size()) verdicts.push_back(cells[column]);
        verdictBox = WindowText(GetDlgItem(viewer.hwnd(), res::IDC_CERT_VERDICT));
        PostKey(viewer.hwnd(), VK_ESCAPE);
      });
      DoubleClickListRow(platform, list, row);
      ASSERT_TRUE(WaitUntil(platform, [&] { return seen && platform.OpenWindows().size() == 1; }))
          << "no certificate viewer";
      const std::string verdict = kind == "real" ? "一致（未检查证书链）" : "不一致";
      ASSERT_FALSE(verdicts.empty());
      for (const auto& shown : verdicts) EXPECT_EQ(shown, verdict);
      EXPECT_EQ(verdictBox, verdict);
    }
  }
}

// The empty window offers no menu (Ctrl+O opens a file there).
TEST_F(MainWindowTest, BeforeAnyFileARightClickOffersNoMenu) {
  bool menu = false;
  WhenMenuOpens([&](const MenuSeen& seen) {
    menu = true;
    ChooseMenuItem(seen, -1);
  });
  RightClickList(platform, list, {40, 40});
  Pump(platform, 300);
  EXPECT_FALSE(menu);
  ForgetPendingActions();
}

// Ctrl+O and "打开…" show the system's file dialog; the chosen file (its folder's name in
// Chinese, with a space) opens as a dropped one does, and cancelling changes nothing.
TEST_F(MainWindowTest, OpenFromTheFileDialogShowsWhatADropShows) {
  bool cancelled = false;
  WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) {
    cancelled = true;
    EXPECT_EQ(seen.owner, main);
    ChooseInFileDialog(seen.hwnd, {});
  });
  SetFocus(tree);
  WithKeysHeld({VK_CONTROL}, [&] {
    PostKey(tree, 'O');
    Pump(platform, 100);
  });
  ASSERT_TRUE(WaitUntil(platform, [&] { return PendingActions() == 0; })) << "no file dialog";
  Pump(platform, 100);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(WindowText(main), "PE解析");
  EXPECT_EQ(TreeOutline(tree), std::vector<std::string>{});

  WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) { ChooseInFileDialog(seen.hwnd, sample); });
  SetFocus(tree);
  WithKeysHeld({VK_CONTROL}, [&] {
    PostKey(tree, 'O');
    Pump(platform, 100);
  });
  ASSERT_TRUE(WaitUntil(platform, [&] { return WindowText(main) == PathText(sample); })) << "not opened";
  HeadlessReference reference(sample);
  EXPECT_EQ(ShownBy(*window), ShownBy(reference.window));

  // "打开…", last in the table's menu, shows the same dialog; cancelled, the file stays.
  bool shown = false;
  WhenMenuOpens([&](const MenuSeen& menu) {
    EXPECT_EQ(menu.items,
              (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
    WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) {
      shown = true;
      ChooseInFileDialog(seen.hwnd, {});
    });
    ChooseMenuItem(menu, static_cast<int>(menu.items.size()) - 1);
  });
  RightClickList(platform, list, {40, 40});
  ASSERT_TRUE(WaitUntil(platform, [&] { return PendingActions() == 0; }));
  Pump(platform, 100);
  EXPECT_TRUE(shown);
  EXPECT_EQ(WindowText(main), PathText(sample));
}

// Shift+F10 and the Menu key show the right-click's menu at the row that holds the selection mark.
TEST_F(MainWindowTest, TheContextMenuKeyShowsTheMenuAtTheSelectedRow) {
  Open(sample);
  const POINT row = PointOnRow(3);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
  PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
  Pump(platform, 100);
  RECT rowRect{};
  rowRect.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rowRect));
  POINT expected{rowRect.left + 4, (rowRect.top + rowRect.bottom) / 2};
  ClientToScreen(list, &expected);
  for (const bool shiftF10 : {true, false}) {
    SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the Menu key");
    MenuSeen seen;
    RECT menuRect{};
    WhenMenuOpens([&](const MenuSeen& menu) {
      seen = menu;
      GetWindowRect(menu.hwnd, &menuRect);
      ChooseMenuItem(menu, -1);
    });
    if (shiftF10)
      WithKeysHeld({VK_SHIFT}, [&] {
        PostSysKeyDown(list, VK_F10);
        Pump(platform, 100);
      });
    else
      PostKey(list, VK_APPS);
    ASSERT_TRUE(WaitUntil(platform, [&] { return PendingActions() == 0; })) << "no menu";
    EXPECT_EQ(seen.items,
              (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
    EXPECT_LE(std::abs(menuRect.left - expected.x) + std::abs(menuRect.top - expected.y), 2)
        << "the menu opens at the row";
  }
}

// In the import and relocation viewers the lower list follows the upper list's selection when
// the arrow keys move it, as the headless front end's viewers show it.
TEST_F(MainWindowTest, TheArrowKeysInAViewersUpperListRefillItsLowerList) {
  Open(sample);
  ShowDataDirectory();
  const struct {
    const char* row;
    int templateId, upper, lower;
  } cases[] = {
      {"Import Directory", res::IDD_IMPORT, res::IDC_IMPORT_DLLS, res::IDC_IMPORT_THUNKS},
      {"Base Relocation Table", res::IDD_RELOCATION, res::IDC_RELOC_BLOCKS, res::IDC_RELOC_ENTRIES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    HeadlessReference reference(sample);
    reference.window.DoubleClickTreeItem(res::IDC_MAIN_TREE,
                                         reference.window.Tree(res::IDC_MAIN_TREE).Find("数据目录"));
    std::vector<std::vector<std::string>> expected;
    reference.platform.QueueModal({[&](HeadlessWindow& viewer) {
      viewer.ClickListRow(c.upper, 0);
      viewer.SelectListRowByKeyboard(c.upper, 1);
      expected = viewer.List(c.lower).Cells();
    }});
    reference.window.DoubleClickListRow(res::IDC_MAIN_LIST, RowOf(c.row));
    ASSERT_FALSE(expected.empty()) << "the sample's second row has entries";

    std::vector<std::vector<std::string>> first;
    std::vector<std::vector<std::string>> shown;
    WhenWindowOpens(platform, c.templateId, [&](Win32DialogWindow& viewer) {
      HWND upper = GetDlgItem(viewer.hwnd(), c.upper);
      HWND lower = GetDlgItem(viewer.hwnd(), c.lower);
      const POINT top = [&] {
        RECT rect{};
        rect.left = LVIR_LABEL;
        SendMessageW(upper, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
      }();
      PostMessageW(upper, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(top.x, top.y));
      PostMessageW(upper, WM_LBUTTONUP, 0, MAKELPARAM(top.x, top.y));
      Pump(platform, 100);
      first = ListCells(lower);
      PostKey(upper, VK_DOWN);
      Pump(platform, 100);
      shown = ListCells(lower);
      PostKey(viewer.hwnd(), VK_ESCAPE);
    });
    DoubleClickListRow(platform, list, RowOf(c.row));
    ASSERT_TRUE(WaitUntil(platform, [&] {
      return PendingActions() == 0 && platform.OpenWindows().size() == 1;
    })) << "no viewer";
    EXPECT_NE(first, expected) << "the first row's entries differ from the second's";
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(MainWindowTest, RightClickOffersTheMenusAtThePointerAndTheirCommandsRun) {
  Open(sample);
  // With no tree node selected: menu 136, the converter only. It converts.
  const POINT point = PointOnRow(2);
  POINT screen = point;
  ClientToScreen(list, &screen);
  std::vector<std::string> items;
  RECT menuRect{};
  std::string foa;
  WhenMenuOpens([&](const MenuSeen& menu) {
    items = menu.items;
    GetWindowRect(menu.hwnd, &menuRect);
    WhenWindowOpens(platform, res::IDD_CALC, [&](Win32DialogWindow& calc) {
      EXPECT_EQ(GetWindow(calc.hwnd(), GW_OWNER), main);
      HWND rva = GetDlgItem(calc.hwnd(), res::IDC_CALC_RVA);
      EXPECT_EQ(GetFocus(), rva) << "the first tab stop has the focus";
      for (wchar_t c : std::wstring(L"14B0")) PostMessageW(rva, WM_CHAR, c, 1);
      PostMessageW(GetDlgItem(calc.hwnd(), res::IDC_CALC_CONVERT), BM_CLICK, 0, 0);
      WaitUntil(
          platform, [&] { return !WindowText(GetDlgItem(calc.hwnd(), res::IDC_CALC_FOA)).empty(); }, 5000);
      foa = WindowText(GetDlgItem(calc.hwnd(), res::IDC_CALC_FOA));
      PostKey(calc.hwnd(), VK_ESCAPE);
    });
    ChooseMenuItem(menu, 0);
  });
  RightClickList(platform, list, point);
  ASSERT_TRUE(
      WaitUntil(platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }));
  EXPECT_EQ(items,
            (std::vector<std::string>{"地址转换", "在十六进制中查看", "Rich 头", "附加数据", "打开…"}));
  EXPECT_LE(std::abs(menuRect.left - screen.x) + std::abs(menuRect.top - screen.y), 2)
      << "the menu opens at the pointer";
  EXPECT_EQ(foa, "000008B0");

  // With "节头部" selected by a single click: menu 133; its second item appends a section.
  ClickTreeItem(platform, tree, FindTreeItem(tree, "节头部"));
  ASSERT_EQ(TreeView_GetSelection(tree), FindTreeItem(tree, "节头部"));
  MessageBoxSeen box;
  WhenMenuOpens([&](const MenuSeen& menu) {
    items = menu.items;
    EXPECT_EQ(menu.commands,
              (std::vector<int>{res::ID_ADDRESS_CONVERT, res::ID_ADD_SECTION, res::ID_VIEW_BYTES,
                                res::ID_SHOW_RICH, res::ID_SHOW_OVERLAY, res::ID_OPEN_FILE}));
    WhenWindowOpens(platform, res::IDD_ADDSECTION, [&](Win32DialogWindow& add) {
      EXPECT_EQ(WindowText(GetDlgItem(add.hwnd(), res::IDC_ADDSEC_NAME)), ".Vek");
      WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) {
        box = seen;
        PostKey(seen.hwnd, VK_RETURN);
      });
      PostMessageW(GetDlgItem(add.hwnd(), res::IDC_ADDSEC_CONFIRM), BM_CLICK, 0, 0);
    });
    ChooseMenuItem(menu, 1);
  });
  RightClickList(platform, list, PointOnRow(0));
  ASSERT_TRUE(
      WaitUntil(platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }));
  EXPECT_EQ(items, (std::vector<std::string>{"地址转换", "添加区段", "在十六进制中查看", "Rich 头",
                                             "附加数据", "打开…"}));
  EXPECT_EQ(box.caption, "Vek");
  EXPECT_EQ(box.texts, (std::vector<std::string>{"新增节成功"}));
  EXPECT_EQ(box.owner, main);
  EXPECT_TRUE(std::filesystem::exists(folder / "sample_New.dll"));
}

namespace {

// The width of a control's text in its font, in pixels.
int TextWidth(HWND control) {
  const std::wstring text = pe::Utf8ToUtf16(WindowText(control));
  HDC dc = GetDC(control);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(control, dc);
  return static_cast<int>(size.cx);
}

int ClientWidth(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  return static_cast<int>(client.right);
}

}  // namespace

// The check box "对齐放置", clicked, writes the section where the Windows loader wants it, and the
// message says so; the section table on show has the new row at once. For a PE32+ image (held when
// 64-bit files open) the box is checked and greyed, and its note says why.
TEST_F(MainWindowTest, TheAlignedPlacementBoxWritesALoadableSection) {
  Open(sample);
  DoubleClickTreeItem(platform, tree, FindTreeItem(tree, "节头部"));
  const std::size_t sections = ListCells(list).size();
  struct Seen {
    bool checkedAtStart = true, enabled = false, checkedAfterClick = false;
    std::string note;
    MessageBoxSeen box;
  };
  const auto addSection = [&](bool click) {
    Seen seen;
    WhenMenuOpens([&](const MenuSeen& menu) {
      WhenWindowOpens(platform, res::IDD_ADDSECTION, [&](Win32DialogWindow& add) {
        HWND box = GetDlgItem(add.hwnd(), res::IDC_ADDSEC_ALIGNED);
        EXPECT_EQ(WindowText(box), "对齐放置");
        seen.checkedAtStart = IsDlgButtonChecked(add.hwnd(), res::IDC_ADDSEC_ALIGNED) == BST_CHECKED;
        seen.enabled = IsWindowEnabled(box) != FALSE;
        HWND note = GetDlgItem(add.hwnd(), res::IDC_ADDSEC_PLACEMENT_NOTE);
        seen.note = WindowText(note);
        // Both texts show whole in the dialog's font: the box's beside its check mark.
        EXPECT_LE(TextWidth(box) + GetSystemMetrics(SM_CXMENUCHECK) + 4, ClientWidth(box));
        EXPECT_LE(TextWidth(note), ClientWidth(note));
        if (click) SendMessageW(box, BM_CLICK, 0, 0);
        seen.checkedAfterClick = IsDlgButtonChecked(add.hwnd(), res::IDC_ADDSEC_ALIGNED) == BST_CHECKED;
        WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& shown) {
          seen.box = shown;
          PostKey(shown.hwnd, VK_RETURN);
        });
        PostMessageW(GetDlgItem(add.hwnd(), res::IDC_ADDSEC_CONFIRM), BM_CLICK, 0, 0);
      });
      ChooseMenuItem(menu, 1);
    });
    RightClickList(platform, list, PointOnRow(0));
    EXPECT_TRUE(
        WaitUntil(platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }));
    return seen;
  };

  const Seen narrow = addSection(true);
  EXPECT_FALSE(narrow.checkedAtStart);
  EXPECT_TRUE(narrow.enabled);
  EXPECT_TRUE(narrow.checkedAfterClick);
  EXPECT_EQ(narrow.note, "未对齐放置的文件 Windows 无法加载");
  EXPECT_EQ(narrow.box.texts, (std::vector<std::string>{"新增节成功(对齐放置)"}));
  const auto cells = ListCells(list);
  ASSERT_EQ(cells.size(), sections + 1) << "the table on show has the new row";
  EXPECT_EQ(cells.back()[0], ".Vek");
  pe::LoadedImage written;
  ASSERT_EQ(written.Load(folder / "sample_New.dll"), pe::LoadFailure::None);
  const std::uint32_t alignment = *written.view().u32(written.optionalHeader() + 32);
  const std::uint32_t address =
      *written.view().u32(written.sectionTable() + static_cast<std::uint32_t>(sections) * 40 + 12);
  EXPECT_EQ(address % alignment, 0u) << address;
  EXPECT_EQ(written.layout().sizeOfImage(), address + alignment);

  const auto wide = dir.Write("wide.dll", BuildPe(Pe32PlusPlan(TwoSectionPlan())));
  ASSERT_EQ(dialog.image.Load(wide, pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus),
            pe::LoadFailure::None);
  const Seen wider = addSection(false);
  EXPECT_TRUE(wider.checkedAtStart);
  EXPECT_FALSE(wider.enabled);
  EXPECT_EQ(wider.note, "64位PE文件只能对齐放置");
  EXPECT_EQ(wider.box.texts, (std::vector<std::string>{"新增节成功(对齐放置)"}));
}

// "在十六进制中查看" opens the byte view with the row's field selected: e_crlc, 2 bytes at 6, the
// bytes the DOS header's model gives its row.
TEST_F(MainWindowTest, TheMenuOpensTheByteViewAtTheFieldsBytes) {
  Open(sample);
  ASSERT_EQ(header_tables::BuildDosHeaderTable(dialog.image).BytesOf(3), (table::ByteRange{6, 2}));
  std::string selection;
  int focused = -1;
  WhenMenuOpens([&](const MenuSeen& menu) {
    EXPECT_EQ(menu.commands, (std::vector<int>{res::ID_ADDRESS_CONVERT, res::ID_VIEW_BYTES, res::ID_SHOW_RICH,
                                               res::ID_SHOW_OVERLAY, res::ID_OPEN_FILE}));
    WhenWindowOpens(platform, res::IDD_BYTE_VIEW, [&](Win32DialogWindow& view) {
      EXPECT_EQ(GetWindow(view.hwnd(), GW_OWNER), main);
      selection = WindowText(GetDlgItem(view.hwnd(), res::IDC_BYTES_SELECTION));
      focused = static_cast<int>(SendMessageW(GetDlgItem(view.hwnd(), res::IDC_BYTES_LIST), LVM_GETNEXTITEM,
                                              static_cast<WPARAM>(-1), LVNI_FOCUSED));
      PostKey(view.hwnd(), VK_ESCAPE);
    });
    ChooseMenuItem(menu, 1);
  });
  RightClickList(platform, list, PointOnRow(3));
  ASSERT_TRUE(
      WaitUntil(platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }));
  EXPECT_EQ(selection, "偏移量 00000006 大小 00000002");
  EXPECT_EQ(focused, 0);
}

TEST_F(MainWindowTest, TheSystemMenusAboutItemOpensTheAboutBox) {
  HMENU menu = GetSystemMenu(main, FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), 16u);
  wchar_t text[128] = {};
  GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 128, MF_BYPOSITION);
  EXPECT_EQ(pe::Utf16ToUtf8(text), "关于 Morvane(&A)...");
  MENUITEMINFOW separator{};
  separator.cbSize = sizeof(separator);
  separator.fMask = MIIM_FTYPE;
  GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &separator);
  EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

  std::vector<std::string> texts;
  bool icon = false;
  WhenWindowOpens(platform, res::IDD_ABOUTBOX, [&](Win32DialogWindow& about) {
    EXPECT_EQ(GetWindow(about.hwnd(), GW_OWNER), main);
    EXPECT_EQ(WindowText(about.hwnd()), "关于 Morvane");
    for (HWND child = GetWindow(about.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!WindowText(child).empty()) texts.push_back(WindowText(child));
      icon = icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    }
    // Enter presses the default button.
    PostKey(about.hwnd(), VK_RETURN);
  });
  // The system sends this when the item is chosen from the window menu.
  PostMessageW(main, WM_SYSCOMMAND, 16, 0);
  ASSERT_TRUE(
      WaitUntil(platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], std::string("Morvane，版本 ") + res::kShortVersion);
  EXPECT_EQ(texts[2], "确定");
  EXPECT_TRUE(icon);
}

// F1 opens the About box, as in the Qt window, wherever the focus is in the main window; not
// while a modal window is open over it.
TEST_F(MainWindowTest, F1OpensTheAboutBox) {
  SetForegroundWindow(main);
  SetFocus(tree);
  Pump(platform, 100);
  ASSERT_EQ(GetForegroundWindow(), main);
  int abouts = 0;
  std::size_t openDuringAbout = 0;
  WhenWindowOpens(platform, res::IDD_ABOUTBOX, [&](Win32DialogWindow& about) {
    ++abouts;
    EXPECT_EQ(GetWindow(about.hwnd(), GW_OWNER), main);
    EXPECT_EQ(GetForegroundWindow(), about.hwnd());
    // F1 in the About box opens no second one.
    TypeKey(VK_F1);
    Pump(platform, 300);
    openDuringAbout = platform.OpenWindows().size();
    TypeKey(VK_RETURN);
  });
  TypeKey(VK_F1);
  ASSERT_TRUE(WaitUntil(
      platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }, 5000))
      << "F1 opened no About box";
  EXPECT_EQ(abouts, 1);
  EXPECT_EQ(openDuringAbout, 2u);

  // Again with the focus on the table.
  SetFocus(list);
  WhenWindowOpens(platform, res::IDD_ABOUTBOX, [&](Win32DialogWindow& about) {
    ++abouts;
    PostKey(about.hwnd(), VK_ESCAPE);
  });
  TypeKey(VK_F1);
  ASSERT_TRUE(WaitUntil(
      platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }, 5000));
  EXPECT_EQ(abouts, 2);
}

// The system menu's About item works by key and by mouse. Under Wine the menu also holds Wine's
// own "关于 Wine(&A)" before ours, and A chooses the first item with that key; ours is reached with
// the arrow keys (Up from the top wraps to it, the last item) and Enter, or by a click.
TEST_F(MainWindowTest, TheSystemMenusAboutItemWorksByKeyAndByMouse) {
  SetForegroundWindow(main);
  SetFocus(tree);
  Pump(platform, 100);
  const std::string ours = "关于 Morvane(&A)...";
  struct Way {
    const char* name;
    bool mouse;
  };
  for (const Way way : {Way{"keys", false}, Way{"mouse", true}}) {
    SCOPED_TRACE(way.name);
    bool opened = false;
    int abouts = 0;
    WhenMenuOpens([&](const MenuSeen& menu) {
      ASSERT_FALSE(menu.items.empty());
      const auto index = static_cast<int>(menu.items.size()) - 1;
      EXPECT_EQ(menu.items.back(), ours);
      EXPECT_EQ(menu.commands.back(), res::IDM_ABOUTBOX);
      auto popup = reinterpret_cast<HMENU>(SendMessageW(menu.hwnd, MN_GETHMENU, 0, 0));
      if (way.mouse) {
        RECT item{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, popup, static_cast<UINT>(index), &item));
        ClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
      } else {
        // The menu's own loop reads the keys: nothing here may take them from it.
        TypeKey(VK_UP);
        TypeKey(VK_RETURN);
      }
      opened = true;
    });
    WhenWindowOpens(platform, res::IDD_ABOUTBOX, [&](Win32DialogWindow& about) {
      ++abouts;
      EXPECT_EQ(GetWindow(about.hwnd(), GW_OWNER), main);
      PostKey(about.hwnd(), VK_RETURN);
    });
    TypeKeys({VK_MENU, VK_SPACE});
    const bool done = WaitUntil(
        platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }, 5000);
    if (!done && FindWindowW(L"#32768", nullptr)) {
      // Leave the menu, so that the test ends.
      TypeKey(VK_ESCAPE);
      TypeKey(VK_ESCAPE);
      Pump(platform, 200);
    }
    EXPECT_TRUE(opened) << "Alt+Space opened no menu";
    EXPECT_TRUE(done) << "our About box did not open";
    EXPECT_EQ(abouts, 1);
    ForgetPendingActions();
  }
}

TEST_F(MainWindowTest, AFailedOpenShowsItsMessageBox) {
  Open(sample);
  const auto notPe = dir.Write("notes.txt", std::vector<std::uint8_t>(200, 'a'));
  const auto aFolder = folder / "a folder.dll";
  std::filesystem::create_directory(aFolder);
  pe::LoadedImage probe;
  const pe::LoadFailure readFailure = probe.ReadFileToBuffer(aFolder);
  ASSERT_NE(readFailure, pe::LoadFailure::None);

  struct Case {
    std::filesystem::path file;
    std::string text;
    std::string caption;
    bool owned;
    bool icon;
  };
  const Case cases[] = {
      {notPe, "不是有效的PE文件", "Morvane", true, true},
      {aFolder, std::string(pe::LoadFailureText(readFailure)), "Vek", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageBoxSeen box;
    int boxes = 0;
    WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) {
      box = seen;
      ++boxes;
      PostKey(seen.hwnd, VK_RETURN);
    });
    Drop({c.file});
    ASSERT_TRUE(WaitUntil(platform, [&] { return boxes == 1 && !IsWindow(box.hwnd); }));
    Pump(platform, 200);
    EXPECT_EQ(box.texts, (std::vector<std::string>{c.text}));
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.owner, c.owned ? main : nullptr);
    EXPECT_EQ(box.hasIcon, c.icon);
    EXPECT_EQ(box.buttons.size(), 1u);
    // A box without an owner stays above the topmost main window.
    if (!c.owned) {
      EXPECT_TRUE(box.topmost);
    }
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    EXPECT_EQ(WindowText(main), PathText(sample)) << "the caption keeps the last file shown";
  }
}

// A file dropped from another program's window, which keeps the foreground: the message box of a
// refusal takes the keyboard, so that Enter typed on the keyboard dismisses it.
TEST_F(MainWindowTest, TheBoxOfARefusedDropTakesTheKeyboard) {
  const auto notPe = dir.Write("notes.txt", std::vector<std::uint8_t>(200, 'a'));
  const auto aFolder = folder / "a folder.dll";
  std::filesystem::create_directory(aFolder);
  ForegroundElsewhere elsewhere;
  for (const auto& refused : {notPe, aFolder}) {
    SCOPED_TRACE(PathText(refused));
    elsewhere.Activate();
    ASSERT_TRUE(WaitUntil(
        platform, [&] { return GetForegroundWindow() == elsewhere.hwnd(); }, 5000));
    HWND box = nullptr;
    HWND foreground = nullptr;
    WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) {
      box = seen.hwnd;
      foreground = GetForegroundWindow();
      // Typed, not posted to the box: the key goes where the system sends the keyboard's keys.
      TypeKey(VK_RETURN);
    });
    Drop({refused});
    const bool dismissed = WaitUntil(
        platform, [&] { return box && !IsWindow(box); }, 5000);
    if (box && IsWindow(box)) PostKey(box, VK_RETURN);
    Pump(platform, 100);
    EXPECT_TRUE(dismissed) << "Enter did not reach the box";
    EXPECT_EQ(foreground, box);
  }
}

// A refused drop empties the table. Its columns go, and so do their titles on the screen, at once:
// the header's place shows one plain colour, as before any file, not the titles of the last table
// until something paints over them.
TEST_F(MainWindowTest, ARefusedDropLeavesNoColumnTitlesOnTheScreen) {
  HWND header = ListView_GetHeader(list);
  const auto plain = [](const std::vector<std::uint32_t>& pixels) {
    return !pixels.empty() && std::count(pixels.begin(), pixels.end(), pixels.front()) ==
                                  static_cast<std::ptrdiff_t>(pixels.size());
  };
  Pump(platform, 200);
  ASSERT_TRUE(plain(ClientPixels(header)));
  // A real PE32+ image: the command line reads it, the window refuses it as it always has.
  const auto wideFile = dir.Write("wide.exe", BuildPe(morvane::test::Pe32PlusPlan(TwoSectionPlan())));
  const auto aFolder = folder / "a folder.dll";
  std::filesystem::create_directory(aFolder);

  for (const auto& refused : {wideFile, aFolder}) {
    SCOPED_TRACE(PathText(refused));
    Drop({sample});
    ASSERT_TRUE(WaitUntil(platform, [&] { return ListTitles(list).size() == 4; }));
    Pump(platform, 200);
    ASSERT_FALSE(plain(ClientPixels(header))) << "the titles are on the screen";

    HWND box = nullptr;
    std::vector<std::string> texts;
    WhenMessageBoxOpens(platform, [&](const MessageBoxSeen& seen) {
      box = seen.hwnd;
      texts = seen.texts;
      PostKey(seen.hwnd, VK_RETURN);
    });
    Drop({refused});
    ASSERT_TRUE(WaitUntil(platform, [&] { return box && !IsWindow(box); }));
    if (refused == wideFile) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), "此为64位PE文件,本工具仅支持32位PE文件解析"),
                texts.end());
    }
    Pump(platform, 200);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_TRUE(plain(ClientPixels(header))) << "the old titles are still shown";
  }
}

}  // namespace morvane::test::win32
