// The viewers as the user meets them: opened from the data-directory table of the main window.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/morvane_dlg.h"
#include "directories/certificate_model.h"
#include "directories/clr_model.h"
#include "directories/debug_model.h"
#include "directories/delay_import_model.h"
#include "directories/directory_viewers.h"
#include "directories/import_model.h"
#include "directories/relocation_model.h"
#include "directories/tls_model.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "ui/headless/headless_platform.h"
#include "viewers/viewer_dialog.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif

namespace morvane::viewers {
namespace {

using test::Put16;
using test::Put32;
using test::PutString;
using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessWindow;
using Row = std::vector<std::string>;

// .text: RVA 0x1000 at file offset 0x400; .data: RVA 0x2000 at 0x1400; 0x1000 bytes each.
std::size_t Foa(std::uint32_t rva) {
  return rva >= 0x2000 ? rva - 0x2000 + 0x1400 : rva - 0x1000 + 0x400;
}

// One image with every directory the viewers show.
std::vector<std::uint8_t> AllDirectories() {
  test::ImagePlan plan;
  plan.sections = {{".text", 0x1000, 0x1000, 0x400, 0x1000}, {".data", 0x2000, 0x1000, 0x1400, 0x1000}};
  plan.directories[1] = {0x2000, 0x3C};
  plan.directories[0] = {0x2400, 0x28};
  plan.directories[5] = {0x2600, 0x1C};
  plan.directories[9] = {0x2700, 0x18};
  plan.directories[2] = {0x2800, 0x100};
  plan.directories[6] = {0x2A00, 0x38};
  plan.directories[13] = {0x2B00, 0x40};
  plan.directories[14] = {0x2C00, 0x48};
  auto b = test::BuildPe(plan);
  // Imports: KERNEL32.dll by its lookup table, USER32.dll by its address table only.
  Put32(b, Foa(0x2000) + 0, 0x2100), Put32(b, Foa(0x2000) + 12, 0x2080), Put32(b, Foa(0x2000) + 16, 0x2200);
  Put32(b, Foa(0x2014) + 12, 0x2090), Put32(b, Foa(0x2014) + 16, 0x2300);
  PutString(b, Foa(0x2080), "KERNEL32.dll");
  PutString(b, Foa(0x2090), "USER32.dll");
  Put32(b, Foa(0x2100), 0x2180), Put32(b, Foa(0x2104), 0x80000010);
  Put16(b, Foa(0x2180), 0x248), PutString(b, Foa(0x2182), "ExitProcess");
  Put32(b, Foa(0x2300), 0x80000001);
  // Exports: ordinals 1 and 3 named, 2 an empty slot.
  const std::size_t e = Foa(0x2400);
  Put32(b, e + 12, 0x2480), Put32(b, e + 16, 1), Put32(b, e + 20, 3), Put32(b, e + 24, 2);
  Put32(b, e + 28, 0x2500), Put32(b, e + 32, 0x2520), Put32(b, e + 36, 0x2540);
  PutString(b, Foa(0x2480), "sample.dll");
  Put32(b, Foa(0x2500), 0x1010), Put32(b, Foa(0x2508), 0x1030);
  Put32(b, Foa(0x2520), 0x2560), Put32(b, Foa(0x2524), 0x2570);
  Put16(b, Foa(0x2540), 0), Put16(b, Foa(0x2542), 2);
  PutString(b, Foa(0x2560), "Alpha"), PutString(b, Foa(0x2570), "Gamma");
  // Relocations: two blocks of 0x10 and 0x0C bytes.
  const std::size_t r = Foa(0x2600);
  Put32(b, r, 0x1000), Put32(b, r + 4, 0x10);
  Put16(b, r + 8, 0x3123), Put16(b, r + 10, 0x0000), Put16(b, r + 12, 0xA010), Put16(b, r + 14, 0x3004);
  Put32(b, r + 16, 0x2000), Put32(b, r + 20, 0x0C), Put16(b, r + 24, 0x3010);
  // TLS, in virtual addresses.
  const std::size_t t = Foa(0x2700);
  Put32(b, t, 0x402000), Put32(b, t + 4, 0x402010), Put32(b, t + 8, 0x402020), Put32(b, t + 12, 0x402030);
  // Resources: one icon (type 3), ID 1, language 0x804, data at RVA 0x2900.
  const std::size_t s = Foa(0x2800);
  Put16(b, s + 14, 1), Put32(b, s + 16, 3), Put32(b, s + 20, 0x80000018);
  Put16(b, s + 0x18 + 14, 1), Put32(b, s + 0x28, 1), Put32(b, s + 0x2C, 0x80000030);
  Put16(b, s + 0x30 + 14, 1), Put32(b, s + 0x40, 0x804), Put32(b, s + 0x44, 0x48);
  Put32(b, s + 0x48, 0x2900), Put32(b, s + 0x4C, 0x20);
  // Debug: a CodeView entry (RSDS, age 3) and a POGO entry.
  const std::size_t d = Foa(0x2A00);
  Put32(b, d + 12, 2), Put32(b, d + 16, 0x30), Put32(b, d + 20, 0x2A40),
      Put32(b, d + 24, static_cast<std::uint32_t>(Foa(0x2A40)));
  Put32(b, d + 28 + 4, 0x5F000000), Put32(b, d + 28 + 12, 13), Put32(b, d + 28 + 16, 0x10);
  PutString(b, Foa(0x2A40), "RSDS");
  for (std::uint8_t k = 0; k < 16; ++k) b[Foa(0x2A44) + k] = static_cast<std::uint8_t>(0x10 + k);
  Put32(b, Foa(0x2A54), 3);
  PutString(b, Foa(0x2A58), "C:\\b\\sample.pdb");
  // Delay-load imports: dbghelp.dll, its name table naming MiniDumpWriteDump.
  const std::size_t y = Foa(0x2B00);
  Put32(b, y, 1), Put32(b, y + 4, 0x2B40), Put32(b, y + 12, 0x2B70), Put32(b, y + 16, 0x2B60);
  PutString(b, Foa(0x2B40), "dbghelp.dll");
  Put32(b, Foa(0x2B60), 0x2B80);
  Put16(b, Foa(0x2B80), 7), PutString(b, Foa(0x2B82), "MiniDumpWriteDump");
  // .NET: a COR20 header and its metadata root with two streams.
  test::ClrPlan clr;
  clr.metadataRva = 0x2C50;
  clr.streams = {{0x6C, 0x100, "#~"}, {0x16C, 0x40, "#Strings"}};
  test::PutClrHeader(b, Foa(0x2C00), Foa(0x2C50), clr);
  return b;
}

class ViewerDialogsTest : public ::testing::Test {
 protected:
  ViewerDialogsTest() : main(platform), window(platform.Show(main)) {
    window.DropFiles({dir.Write("all.dll", AllDirectories())});
    window.DoubleClickTreeItem(res::IDC_MAIN_TREE, window.Tree(res::IDC_MAIN_TREE).Find("数据目录"));
  }
  // Opens the viewer of a data-directory row with the user's actions inside it; returns its
  // window as it was when it closed. `windows` counts it and those the actions opened from it.
  HeadlessWindow& Open(const std::string& row, HeadlessPlatform::Script script = {},
                       std::size_t windows = 1) {
    platform.QueueModal(std::move(script));
    auto& list = window.List(res::IDC_MAIN_LIST);
    const auto before = platform.ClosedWindows().size();
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i, 0) == row) window.DoubleClickListRow(res::IDC_MAIN_LIST, i);
    EXPECT_EQ(platform.ClosedWindows().size(), before + windows) << row << " opened no viewer";
    return *platform.ClosedWindows().back();
  }
  static std::string Hex(std::size_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08zX", value);
    return text;
  }
  // The byte view's selection box for a range.
  static std::string Selection(const table::ByteRange& bytes) {
    return "偏移量 " + Hex(bytes.offset) + " 大小 " + Hex(bytes.size);
  }
  // What the main window gave the viewer's window to read.
  const pe::DirectoryInput& InputOf(directories::DirectoryViewer viewer) const {
    return main.viewerDlgs[static_cast<std::size_t>(viewer)]->input;
  }
  // Opens a viewer, clicks row 0 of `upper` (0 for none), chooses "在十六进制中查看" on row `index`
  // of `list`, and gives the byte view's selection box; empty when no byte view opened.
  std::string OpenBytesAt(const std::string& row, int upper, int list, int index) {
    std::string selection;
    Open(row, {[&](HeadlessWindow& v) {
           if (upper != 0) v.ClickListRow(upper, 0);
           const auto before = platform.ClosedWindows().size();
           platform.QueueMenuChoice(res::ID_VIEW_BYTES);
           v.RightClickListRow(list, index, {1, 2});
           ASSERT_EQ(platform.menus.back().menuIds, std::vector<int>{res::IDR_MENU_BYTES});
           ASSERT_EQ(platform.ClosedWindows().size(), before + 1);
           const HeadlessWindow& bytes = *platform.ClosedWindows().back();
           EXPECT_EQ(bytes.templateId(), res::IDD_BYTE_VIEW);
           selection = bytes.EditText(res::IDC_BYTES_SELECTION);
         }},
         2);
    return selection;
  }

  test::TempDir dir;
  HeadlessPlatform platform;
  app::CMorvaneDlg main;
  HeadlessWindow& window;
};

TEST_F(ViewerDialogsTest, ImportViewerListsDescriptorsAndTheClickedOnesThunks) {
  auto& w =
      Open("Import Directory", {[](HeadlessWindow& v) {
             EXPECT_EQ(v.List(res::IDC_IMPORT_THUNKS).GetHeaderItemCount(), 5);
             v.ClickListEmptyArea(res::IDC_IMPORT_DLLS);  // no row marked yet: nothing is read
             EXPECT_EQ(v.List(res::IDC_IMPORT_THUNKS).GetItemCount(), 0);
             v.ClickListRow(res::IDC_IMPORT_DLLS, 1);
             EXPECT_EQ(v.List(res::IDC_IMPORT_THUNKS).Cells(),
                       (std::vector<Row>{{"00002300", Hex(Foa(0x2300)), "80000001", "----", "Ordinal:1"}}));
             v.ClickListRow(res::IDC_IMPORT_DLLS, 0);
           }});
  EXPECT_EQ(w.caption, "导入表");
  auto& dlls = w.List(res::IDC_IMPORT_DLLS);
  EXPECT_EQ(dlls.ColumnTitles(),
            (Row{"DllName", " OriginalFirstThunk", "TimeDateStamp", "ForwarderChain", "名称", "FirstThunk"}));
  EXPECT_EQ(dlls.Cells(),
            (std::vector<Row>{{"KERNEL32.dll", "00002100", "00000000", "00000000", "00002080", "00002200"},
                              {"USER32.dll", "00000000", "00000000", "00000000", "00002090", "00002300"}}));
  auto& thunks = w.List(res::IDC_IMPORT_THUNKS);
  EXPECT_EQ(thunks.ColumnTitles(), (Row{"ThunkRva", " ThunkOffset", "ThunkValue", "Hint", "ApiName"}));
  EXPECT_EQ(thunks.Cells(),
            (std::vector<Row>{{"00002100", Hex(Foa(0x2100)), "00002180", "0248", "ExitProcess"},
                              {"00002104", Hex(Foa(0x2104)), "80000010", "----", "Ordinal:10"}}));
  // Reopening shows the descriptors once and an empty lower list.
  auto& again = Open("Import Directory");
  EXPECT_EQ(again.List(res::IDC_IMPORT_DLLS).GetItemCount(), 2);
  EXPECT_EQ(again.List(res::IDC_IMPORT_THUNKS).GetItemCount(), 0);
}

TEST_F(ViewerDialogsTest, ExportViewerFillsTenBoxesAndListsFunctionsByOrdinal) {
  platform.log.clear();
  auto& w = Open("Export Directory");
  EXPECT_EQ(w.caption, "导出表");
  const std::pair<int, const char*> boxes[] = {
      {1014, "00001800"}, {1016, "00000000"}, {1023, "00000001"}, {1015, "00002480"}, {1018, "sample.dll"},
      {1022, "00000003"}, {1021, "00000002"}, {1020, "00002500"}, {1019, "00002520"}, {1017, "00002540"}};
  for (const auto& [box, text] : boxes) EXPECT_EQ(w.EditText(box), text) << box;
  auto& functions = w.List(res::IDC_EXPORT_FUNCTIONS);
  EXPECT_EQ(functions.ColumnTitles(), (Row{"Ordinal", "RVA", "Offset", "Function Name"}));
  EXPECT_EQ(functions.Cells(), (std::vector<Row>{{"0001", "00001010", "00000410", "Alpha"},
                                                 {"0003", "00001030", "00000430", "Gamma"}}));
  // Rows go in at index 0 from the highest ordinal down.
  const auto first = std::find(platform.log.begin(), platform.log.end(), "list 1024: InsertItem 0 0003");
  const auto second = std::find(platform.log.begin(), platform.log.end(), "list 1024: InsertItem 0 0001");
  EXPECT_LT(first, second);
  EXPECT_NE(second, platform.log.end());
  EXPECT_EQ(Open("Export Directory").List(res::IDC_EXPORT_FUNCTIONS).GetItemCount(), 2) << "reopened";
}

TEST_F(ViewerDialogsTest, RelocationViewerListsBlocksAndTheClickedBlocksEntries) {
  auto& w = Open("Base Relocation Table", {[](HeadlessWindow& v) {
                   v.ClickListEmptyArea(res::IDC_RELOC_BLOCKS);  // no mark yet: the first block
                   EXPECT_EQ(v.List(res::IDC_RELOC_ENTRIES).GetItemCount(), 4);
                   v.ClickListRow(res::IDC_RELOC_BLOCKS, 1);
                   EXPECT_EQ(v.List(res::IDC_RELOC_ENTRIES).Cells(),
                             (std::vector<Row>{{"00000001", "3010", "00002010", "00001410", "HIGHLOW"},
                                               {"00000002", "0000", "00002000", "00001400", "ABSOLUTE"}}));
                   v.ClickListRow(res::IDC_RELOC_BLOCKS, 0);
                 }});
  EXPECT_EQ(w.caption, "重定位表");
  EXPECT_EQ(w.List(res::IDC_RELOC_BLOCKS).Cells(),
            (std::vector<Row>{{"0001", "00001000", "00000010", "4", Hex(Foa(0x2600))},
                              {"0002", "00002000", "0000000C", "2", Hex(Foa(0x2610))}}));
  EXPECT_EQ(w.List(res::IDC_RELOC_ENTRIES).Cells(),
            (std::vector<Row>{{"00000001", "3123", "00001123", "00000523", "HIGHLOW"},
                              {"00000002", "0000", "00001000", "00000400", "ABSOLUTE"},
                              {"00000003", "A010", "00001010", "00000410", ""},
                              {"00000004", "3004", "00001004", "00000404", "HIGHLOW"}}));
  EXPECT_EQ(Open("Base Relocation Table").List(res::IDC_RELOC_BLOCKS).GetItemCount(), 2) << "reopened";
}

// The lower list follows the upper list's selection however it moved: the arrow keys, which
// send no click, as well as the mouse. Before any row is selected the lower list stays empty.
TEST_F(ViewerDialogsTest, LowerListFollowsTheUpperListsSelectionByKeyboard) {
  const struct {
    const char* row;
    int upper, lower, column;  // the lower list's cell that tells the two upper rows apart
    std::string first, second;
  } cases[] = {
      {"Import Directory", res::IDC_IMPORT_DLLS, res::IDC_IMPORT_THUNKS, 0, "00002100", "00002300"},
      {"Base Relocation Table", res::IDC_RELOC_BLOCKS, res::IDC_RELOC_ENTRIES, 2, "00001123", "00002010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    std::vector<std::string> seen;
    Open(c.row, {[&](HeadlessWindow& v) {
           auto lowerCell = [&] {
             auto& lower = v.List(c.lower);
             return lower.GetItemCount() > 0 ? lower.GetItemText(0, c.column) : std::string("(empty)");
           };
           seen.push_back(lowerCell());
           v.SelectListRowByKeyboard(c.upper, 0);
           seen.push_back(lowerCell());
           v.SelectListRowByKeyboard(c.upper, 1);  // the arrow down
           seen.push_back(lowerCell());
           v.ClickListRow(c.upper, 0);
           seen.push_back(lowerCell());
           v.SelectListRowByKeyboard(c.upper, 1);
           seen.push_back(lowerCell());
         }});
    EXPECT_EQ(seen, (std::vector<std::string>{"(empty)", c.first, c.second, c.first, c.second}));
  }
}

// The widget calls of the viewers of two lists, in their order: columns set, rows added, columns
// sized when the window opens; the lower list emptied, refilled and sized on a click and on a row
// selected by the keyboard. Each list's run of like calls is one step ("upper rows").
TEST_F(ViewerDialogsTest, TwoListViewersMakeTheirWidgetCallsInOrder) {
  using Steps = std::vector<std::string>;
  const Steps refill = {"lower emptied", "lower rows", "lower sized"};
  // A click selects the row (which refills the lower list) and then clicks it (which refills it again).
  const Steps click = {"lower emptied", "lower rows", "lower sized",
                       "lower emptied", "lower rows", "lower sized"};
  const struct {
    const char* row;
    int upper, lower;
    int keyRow;  // the row the keyboard selects first; row 0 is clicked after
    Steps opening;
  } cases[] = {
      // The import viewer shows both lists' titles in full before the descriptors come in, and
      // fits its columns to them only after a walk that reached the terminator.
      {"Import Directory",
       res::IDC_IMPORT_DLLS,
       res::IDC_IMPORT_THUNKS,
       1,
       {"upper columns", "upper style", "upper sized", "lower columns", "lower style", "lower sized",
        "upper rows", "upper sized"}},
      // The relocation viewer fills its upper list first, then shows the lower list's titles.
      {"Base Relocation Table",
       res::IDC_RELOC_BLOCKS,
       res::IDC_RELOC_ENTRIES,
       1,
       {"upper columns", "upper style", "upper rows", "upper sized", "lower columns", "lower style",
        "lower sized"}},
      // The delay-load import viewer opens as the relocation viewer does.
      {"Delay Load Import Descriptors",
       res::IDC_DELAY_DLLS,
       res::IDC_DELAY_THUNKS,
       0,
       {"upper columns", "upper style", "upper rows", "upper sized", "lower columns", "lower style",
        "lower sized"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto steps = [&] {
      Steps found;
      for (const std::string& call : platform.log) {
        std::string list;
        for (const auto& [id, name] : {std::pair{c.upper, "upper"}, std::pair{c.lower, "lower"}})
          if (call.starts_with("list " + std::to_string(id) + ": ")) list = name;
        if (list.empty()) continue;
        const std::size_t at = call.find(": ") + 2;
        const std::string verb = call.substr(at, call.find(' ', at) - at);
        const std::string step = list + (verb == "InsertColumn"       ? " columns"
                                         : verb == "SetExtendedStyle" ? " style"
                                         : verb == "AutoSizeColumn"   ? " sized"
                                         : verb == "DeleteAllItems"   ? " emptied"
                                                                      : " rows");
        if (found.empty() || found.back() != step) found.push_back(step);
      }
      platform.log.clear();
      return found;
    };
    Steps opening, keyed, clicked;
    platform.log.clear();
    Open(c.row, {[&](HeadlessWindow& v) {
           opening = steps();
           v.SelectListRowByKeyboard(c.upper, c.keyRow);
           keyed = steps();
           v.ClickListRow(c.upper, 0);
           clicked = steps();
         }});
    EXPECT_EQ(opening, c.opening);
    EXPECT_EQ(keyed, refill);
    EXPECT_EQ(clicked, c.keyRow == 0 ? refill : click) << "a click on the selected row refills once";
  }
}

TEST_F(ViewerDialogsTest, TlsViewerShowsFiveFields) {
  auto& w = Open("Tls Directory");
  EXPECT_EQ(w.caption, "TLS");
  auto& list = w.List(res::IDC_TLS_LIST);
  EXPECT_EQ(list.ColumnTitles(), (Row{"成员", "FOA", "值", "值对应的FOA"}));
  const std::size_t t = Foa(0x2700);
  EXPECT_EQ(list.Cells(), (std::vector<Row>{{"StartAddressOfRawData", Hex(t), "00402000", "00001400"},
                                            {"EndAddressOfRawData", Hex(t + 4), "00402010", "00001410"},
                                            {"AddressOfIndex", Hex(t + 8), "00402020", "00001420"},
                                            {"AddressOfCallBacks", Hex(t + 12), "00402030", "00001430"},
                                            {"Characteristics", Hex(t + 20), "00000000", "00000000"}}));
  EXPECT_EQ(Open("Tls Directory").List(res::IDC_TLS_LIST).GetItemCount(), 5) << "reopened";
}

TEST_F(ViewerDialogsTest, DebugViewerShowsEachEntryAndWhereThePdbIs) {
  auto& w = Open("Debug Directory");
  EXPECT_EQ(w.caption, "调试目录");
  auto& list = w.List(res::IDC_DEBUG_LIST);
  EXPECT_EQ(list.ColumnTitles(),
            (Row{"序号", "FOA", "Characteristics", "TimeDateStamp", "Version", "Type", "类型", "SizeOfData",
                 "AddressOfRawData", "PointerToRawData", "CodeView", "GUID", "Age", "PdbPath"}));
  const std::size_t d = Foa(0x2A00);
  EXPECT_EQ(list.Cells(),
            (std::vector<Row>{{"00000001", Hex(d), "00000000", "00000000", "0000.0000", "00000002",
                               "CODEVIEW", "00000030", "00002A40", Hex(Foa(0x2A40)), "RSDS",
                               "{13121110-1514-1716-1819-1A1B1C1D1E1F}", "3", "C:\\b\\sample.pdb"},
                              {"00000002", Hex(d + 28), "00000000", "5F000000", "0000.0000", "0000000D",
                               "POGO", "00000010", "00000000", "00000000", "", "", "", ""}}));
}

TEST_F(ViewerDialogsTest, DelayImportViewerListsTheNameTableOfTheClickedDll) {
  auto& w = Open("Delay Load Import Descriptors",
                 {[](HeadlessWindow& v) { v.ClickListRow(res::IDC_DELAY_DLLS, 0); }});
  EXPECT_EQ(w.caption, "延迟导入表");
  EXPECT_EQ(w.List(res::IDC_DELAY_DLLS).Cells(),
            (std::vector<Row>{{"dbghelp.dll", "00000001", "00002B40", "00000000", "00002B70", "00002B60",
                               "00000000", "00000000", "00000000"}}));
  const std::vector<Row> names = {{"00002B60", Hex(Foa(0x2B60)), "00002B80", "0007", "MiniDumpWriteDump"}};
  EXPECT_EQ(w.List(res::IDC_DELAY_THUNKS).Cells(), names);
  // The row selected with the arrow keys, without a click, shows the same.
  auto& keyed = Open("Delay Load Import Descriptors",
                     {[](HeadlessWindow& v) { v.SelectListRowByKeyboard(res::IDC_DELAY_DLLS, 0); }});
  EXPECT_EQ(keyed.List(res::IDC_DELAY_THUNKS).Cells(), names);
}

TEST_F(ViewerDialogsTest, ClrViewerShowsTheHeaderTheMetadataRootAndItsStreams) {
  auto& w = Open("COM Runtime Description");
  EXPECT_EQ(w.caption, ".NET 头");
  auto& header = w.List(res::IDC_CLR_HEADER);
  EXPECT_EQ(header.ColumnTitles(), (Row{"成员", "偏移量", "大小", "值", "说明"}));
  ASSERT_EQ(header.GetItemCount(), 19);
  EXPECT_EQ(header.Cells()[5], (Row{"Flags", Hex(Foa(0x2C10)), "Dword", "00000001", "ILONLY"}));
  EXPECT_EQ(header.Cells()[6],
            (Row{"EntryPointToken", Hex(Foa(0x2C14)), "Dword", "06000001", "MethodDef #1"}));
  auto& metadata = w.List(res::IDC_CLR_METADATA);
  ASSERT_EQ(metadata.GetItemCount(), 8);
  EXPECT_EQ(metadata.Cells()[5], (Row{"Version", Hex(Foa(0x2C60)), "Byte[12]", "v4.0.30319", ""}));
  EXPECT_EQ(w.List(res::IDC_CLR_STREAMS).Cells(),
            (std::vector<Row>{{"00000001", "#~", "0000006C", "00000100", Hex(Foa(0x2C50) + 0x6C)},
                              {"00000002", "#Strings", "0000016C", "00000040", Hex(Foa(0x2C50) + 0x16C)}}));
}

TEST_F(ViewerDialogsTest, ResourceViewerShowsTheTreeAndTheSelectedItemsBoxes) {
  auto& w = Open("Resource Directory", {[](HeadlessWindow& v) {
                   auto& tree = v.Tree(res::IDC_RES_TREE);
                   ASSERT_EQ(tree.Roots().size(), 1u);
                   v.SelectTreeItem(res::IDC_RES_TREE, tree.Roots()[0]);
                   EXPECT_EQ(v.EditText(res::IDC_RES_DIR_NAMED), "0000");
                   EXPECT_EQ(v.EditText(res::IDC_RES_DIR_ID), "0001");
                   EXPECT_EQ(v.EditText(res::IDC_RES_ITEM_RVA), "");
                   v.SelectTreeItem(res::IDC_RES_TREE, tree.At(tree.Roots()[0]).children.at(0));
                 }});
  EXPECT_EQ(w.caption, "资源目录");
  auto& tree = w.Tree(res::IDC_RES_TREE);
  EXPECT_EQ(tree.style & 0x27u, 0x27u);
  EXPECT_EQ(tree.At(tree.Roots()[0]).text, "图标");
  EXPECT_EQ(tree.At(tree.At(tree.Roots()[0]).children[0]).text, "1");
  EXPECT_EQ(w.EditText(res::IDC_RES_ROOT_NAMED), "0000");
  EXPECT_EQ(w.EditText(res::IDC_RES_ROOT_ID), "0001");
  EXPECT_EQ(w.EditText(res::IDC_RES_ITEM_RVA), "00002900");
  EXPECT_EQ(w.EditText(res::IDC_RES_ITEM_FOA), "00001D00");
  EXPECT_EQ(w.EditText(res::IDC_RES_ITEM_SIZE), "00000020");
  EXPECT_EQ(w.EditText(res::IDC_RES_DIR_NAMED), "0000");
  EXPECT_EQ(w.EditText(res::IDC_RES_DIR_ID), "0001");
}

// A right-click on a row whose bytes are known offers "在十六进制中查看", which opens the byte
// view with the bytes the viewer's model gives that row selected: a thunk, a relocation block, a
// TLS field, a debug entry, a delay-load name-table entry, a .NET header field, a run of bytes, a
// metadata stream.
TEST_F(ViewerDialogsTest, RightClickOnARowOpensTheByteViewAtItsBytes) {
  using directories::BuildClrModel;
  using In = const pe::DirectoryInput&;
  using Build = table::TableModel (*)(In input);
  // The lower lists after a click on row 0, and the .NET header's three lists.
  const Build thunks = [](In in) { return directories::BuildImportThunkTable(in, 0); };
  const Build names = [](In in) { return directories::BuildDelayThunkTable(in, 0); };
  const Build blocks = directories::BuildRelocationBlockTable;
  const Build clrHeader = [](In in) { return BuildClrModel(in).header; };
  const Build clrMetadata = [](In in) { return BuildClrModel(in).metadata; };
  const Build clrStreams = [](In in) { return BuildClrModel(in).streams; };
  const struct {
    const char* row;
    int upper;  // its row 0 is clicked first to fill the lower list; 0 for none
    int list, index;
    Build model;            // the list as the viewer builds it
    table::ByteRange sits;  // where the built image put the row's structure
  } cases[] = {
      {"Import Directory", res::IDC_IMPORT_DLLS, res::IDC_IMPORT_THUNKS, 1, thunks, {Foa(0x2104), 4}},
      {"Base Relocation Table", 0, res::IDC_RELOC_BLOCKS, 1, blocks, {Foa(0x2610), 0x0C}},
      {"Tls Directory", 0, res::IDC_TLS_LIST, 3, directories::BuildTlsTable, {Foa(0x270C), 4}},
      {"Debug Directory", 0, res::IDC_DEBUG_LIST, 1, directories::BuildDebugTable, {Foa(0x2A00) + 28, 28}},
      {"Delay Load Import Descriptors",
       res::IDC_DELAY_DLLS,
       res::IDC_DELAY_THUNKS,
       0,
       names,
       {Foa(0x2B60), 4}},
      {"COM Runtime Description", 0, res::IDC_CLR_HEADER, 5, clrHeader, {Foa(0x2C10), 4}},
      {"COM Runtime Description", 0, res::IDC_CLR_METADATA, 5, clrMetadata, {Foa(0x2C60), 12}},
      {"COM Runtime Description", 0, res::IDC_CLR_STREAMS, 1, clrStreams, {Foa(0x2C50) + 0x16C, 0x40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const directories::DirectoryViewerEntry* viewer = directories::ViewerOfRow(c.row);
    ASSERT_NE(viewer, nullptr);
    const std::optional<table::ByteRange> bytes =
        c.model(InputOf(viewer->viewer)).BytesOf(static_cast<std::size_t>(c.index));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, c.sits);
    EXPECT_EQ(OpenBytesAt(c.row, c.upper, c.list, c.index), Selection(*bytes));
  }
  // A list whose rows stand for no bytes of their own offers nothing.
  Open("Import Directory", {[&](HeadlessWindow& v) {
         const auto menus = platform.menus.size();
         v.RightClickListRow(res::IDC_IMPORT_DLLS, 0, {1, 2});
         EXPECT_EQ(platform.menus.size(), menus);
       }});
}

// The byte view takes a row's bytes from the model the list was filled from, whatever its cells
// say: a list whose offset column moved opens at the same bytes, and a row without bytes offers none.
TEST_F(ViewerDialogsTest, ARowsBytesComeFromItsModelNotFromItsCells) {
  class MovedColumnsDlg : public ViewerDialog {
   public:
    MovedColumnsDlg(ui::Platform& platform, table::TableModel table)
        : ViewerDialog(res::IDD_DEBUG, platform), table_(std::move(table)) {}

   protected:
    bool OnInitDialog() override {
      FillList(res::IDC_DEBUG_LIST, table_);
      return true;
    }

   private:
    table::TableModel table_;
  };
  const pe::DirectoryInput input = InputOf(directories::DirectoryViewer::Debug);
  table::TableModel moved = directories::BuildDebugTable(input);
  ASSERT_EQ(moved.rows.size(), 2u);
  // "FOA" becomes the last column, and the first holds no number at all.
  for (auto* cells : {&moved.columns, &moved.rows[0], &moved.rows[1]})
    std::rotate(cells->begin() + 1, cells->begin() + 2, cells->end());
  for (auto& cells : moved.rows) cells[0] = "----";
  moved.rowBytes[0].reset();
  const table::ByteRange second = *moved.rowBytes[1];
  MovedColumnsDlg dialog(platform, moved);
  dialog.SetInput(input);
  std::string selection;
  platform.QueueModal({[&](HeadlessWindow& v) {
    const auto menus = platform.menus.size();
    v.RightClickListRow(res::IDC_DEBUG_LIST, 0, {1, 2});
    EXPECT_EQ(platform.menus.size(), menus) << "a row without bytes";
    platform.QueueMenuChoice(res::ID_VIEW_BYTES);
    v.RightClickListRow(res::IDC_DEBUG_LIST, 1, {1, 2});
    const HeadlessWindow& bytes = *platform.ClosedWindows().back();
    ASSERT_EQ(bytes.templateId(), res::IDD_BYTE_VIEW);
    selection = bytes.EditText(res::IDC_BYTES_SELECTION);
  }});
  dialog.DoModal();
  EXPECT_EQ(selection, Selection(second));
}

// In the resource viewer a right-click on the tree offers the byte view at the selected item's
// data; a directory's item has none, and nothing is offered.
TEST_F(ViewerDialogsTest, RightClickOnTheResourceTreeOpensTheByteViewAtTheSelectedData) {
  Open("Resource Directory", {[&](HeadlessWindow& v) {
         auto& tree = v.Tree(res::IDC_RES_TREE);
         v.SelectTreeItem(res::IDC_RES_TREE, tree.Roots()[0]);
         const auto menus = platform.menus.size();
         v.RightClickTree(res::IDC_RES_TREE, {3, 4});
         EXPECT_EQ(platform.menus.size(), menus) << "a type's directory has no data";
         v.SelectTreeItem(res::IDC_RES_TREE, tree.At(tree.Roots()[0]).children.at(0));
         platform.QueueMenuChoice(res::ID_VIEW_BYTES);
         v.RightClickTree(res::IDC_RES_TREE, {3, 4});
         ASSERT_EQ(platform.ClosedWindows().back()->templateId(), res::IDD_BYTE_VIEW);
         EXPECT_EQ(platform.ClosedWindows().back()->EditText(res::IDC_BYTES_SELECTION),
                   "偏移量 00001D00 大小 00000020");
       }},
       2);
}

#if MORVANE_TEST_SIGNING
TEST_F(ViewerDialogsTest, CertificateViewerListsTheEntriesAndShowsTheSelectedSignature) {
  // A signed image, and an X509 entry of 8 bytes after the signature.
  test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()));
  const std::size_t second = signed_.bytes.size();
  Put32(signed_.bytes, second, 8), Put16(signed_.bytes, second + 4, 0x0200),
      Put16(signed_.bytes, second + 6, 1);
  Put32(signed_.bytes, 0x98 + 96 + 36, signed_.tableSize + 8);
  window.DropFiles({dir.Write("signed.dll", signed_.bytes)});
  window.DoubleClickTreeItem(res::IDC_MAIN_TREE, window.Tree(res::IDC_MAIN_TREE).Find("数据目录"));
  const std::string digest = test::HexText(signed_.digest);
  const std::vector<std::pair<int, std::string>> details = {
      {res::IDC_CERT_SIGNER, "O=Morvane,CN=Morvane Test Signer"},
      {res::IDC_CERT_ISSUER, "CN=Morvane Test CA"},
      {res::IDC_CERT_SERIAL, "1234ABCD"},
      {res::IDC_CERT_DIGEST_ALGORITHM, "SHA256"},
      {res::IDC_CERT_SIGNING_TIME, "2026-12-17 12:34:56 UTC"},
      {res::IDC_CERT_SIGNED_DIGEST, digest},
      {res::IDC_CERT_TIMESTAMP_AUTHORITY, ""},
      {res::IDC_CERT_DIGEST_CHECK, "一致"},
      {res::IDC_CERT_SIGNATURE_CHECK, "签名有效"},
      {res::IDC_CERT_VERDICT, "一致（未检查证书链）"}};
  // The bytes the model gives the X509 entry and the signature's second certificate: the entry's
  // dwLength bytes, and a DER SEQUENCE inside the signature's WIN_CERTIFICATE.
  const directories::CertificateModel model =
      directories::BuildCertificateModel(InputOf(directories::DirectoryViewer::Certificates));
  ASSERT_EQ(model.signatures.BytesOf(1), (table::ByteRange{second, 8}));
  ASSERT_EQ(model.certificates.size(), 2u);
  const std::optional<table::ByteRange> carried = model.certificates[0].BytesOf(1);
  ASSERT_TRUE(carried.has_value());
  EXPECT_GT(carried->offset, signed_.tableOffset + 8u);
  EXPECT_LE(carried->offset + carried->size, signed_.tableOffset + std::uint64_t{signed_.tableSize});
  EXPECT_EQ(signed_.bytes[carried->offset], 0x30);
  auto& w = Open("Security Directory", {[&](HeadlessWindow& v) {
                   // The first signature's details before any click; the X509 entry has none.
                   for (const auto& [box, text] : details) EXPECT_EQ(v.EditText(box), text) << box;
                   // The lower list shows the signer's certificate and its CA's.
                   EXPECT_EQ(v.List(res::IDC_CERT_CERTIFICATES).GetItemCount(), 2);
                   EXPECT_EQ(v.List(res::IDC_CERT_CERTIFICATES).Cells()[0][3], "签名者");
                   v.ClickListRow(res::IDC_CERT_LIST, 1);
                   for (const auto& [box, text] : details) EXPECT_EQ(v.EditText(box), "") << box;
                   EXPECT_EQ(v.List(res::IDC_CERT_CERTIFICATES).GetItemCount(), 0);
                   // A right-click on an entry opens the byte view at its dwLength bytes.
                   platform.QueueMenuChoice(res::ID_VIEW_BYTES);
                   v.RightClickListRow(res::IDC_CERT_LIST, 1, {1, 2});
                   EXPECT_EQ(platform.ClosedWindows().back()->EditText(res::IDC_BYTES_SELECTION),
                             Selection(*model.signatures.BytesOf(1)));
                   // The arrow keys bring the first row's details and certificates back.
                   v.SelectListRowByKeyboard(res::IDC_CERT_LIST, 0);
                   EXPECT_EQ(v.List(res::IDC_CERT_CERTIFICATES).GetItemCount(), 2);
                   // A right-click on a certificate opens the byte view at its DER.
                   platform.QueueMenuChoice(res::ID_VIEW_BYTES);
                   v.RightClickListRow(res::IDC_CERT_CERTIFICATES, 1, {1, 2});
                   EXPECT_EQ(platform.ClosedWindows().back()->EditText(res::IDC_BYTES_SELECTION),
                             Selection(*carried));
                 }},
                 3);
  EXPECT_EQ(w.caption, "证书表");
  auto& list = w.List(res::IDC_CERT_LIST);
  EXPECT_EQ(list.ColumnTitles(), (Row{"序号", "FOA", "dwLength", "wRevision", "wCertificateType", "类型",
                                      "签名者", "颁发者", "序列号", "摘要算法", "签名时间", "签名摘要",
                                      "映像摘要", "摘要", "签名", "结论", "时间戳机构", "签名层次"}));
  ASSERT_EQ(list.GetItemCount(), 2);
  const Row first = list.Cells()[0];
  EXPECT_EQ(first[5], "PKCS_SIGNED_DATA");
  EXPECT_EQ(Row(first.begin() + 13, first.end()),
            (Row{"一致", "签名有效", "一致（未检查证书链）", "", "主签名"}));
  EXPECT_EQ(list.Cells()[1], (Row{"00000002", Hex(second), "00000008", "0200", "0001", "X509", "", "", "", "",
                                  "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(
      w.List(res::IDC_CERT_CERTIFICATES).ColumnTitles(),
      (Row{"序号", "FOA", "大小", "角色", "主题", "颁发者", "序列号", "有效期自", "有效期至", "密钥算法"}));
  for (const auto& [box, text] : details) EXPECT_EQ(w.EditText(box), text) << box;
}
#endif

}  // namespace
}  // namespace morvane::viewers
