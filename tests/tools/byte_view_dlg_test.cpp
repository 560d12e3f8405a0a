/*
 * Exercises the byte view on a small two-section image through a headless platform. Most tests set
 * the layout and selection, show the view, send it keys, clicks or typed text, and compare the
 * selection, current row, highlight and boxes; the last goes through ShowBytes and its modal loop.
 * Loops over cases make a new view for each case and destroy its window at the end, so that no
 * case starts from the caret or boxes of the one before.
 */
#include "tools/byte_view_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/loaded_image.h"
#include "support/pe_builder.h"
#include "tools/hex_text.h"
#include "ui/headless/headless_platform.h"

namespace morvane::tools {
namespace {

using ui::Key;
using ui::TextSpan;
using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessVirtualListView;
using ui::headless::HeadlessWindow;

constexpr int kList = res::IDC_BYTES_LIST;

// .text: RVA 0x1000, raw 0x400-0xA00; .data: RVA 0x2000, raw 0xA00-0xC00; ImageBase 0x400000.
// The file ends 5 bytes after the .data section's raw data, so its last row is short; the first
// row of .text holds known bytes.
pe::LoadedImage Image() {
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.fileSize = 0xC05;
  std::vector<std::uint8_t> bytes = test::BuildPe(plan);
  // Sixteen bytes, exactly one row: thirteen of text, then three that the text column shows as
  // dots.
  test::PutBytes(bytes, 0x400,
                 {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!', 0x00, 0x7F, 0xFF});
  test::PutBytes(bytes, 0xC00, {0x01, 0x41, 0x42, 0x43, 0x20});
  pe::LoadedImage image;
  image.AdoptBuffer(std::move(bytes));
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(image.ParseImage(), pe::LoadFailure::None);
  return image;
}

class ByteViewTest : public ::testing::Test {
 protected:
  // The layout comes from the parsed image, so image is declared ahead of dialog and outlives it.
  ByteViewTest() : image(Image()), dialog(platform) { dialog.layout = image.layout(); }

  // The selection is set before Show, because the view cuts it to the file and scrolls to it on
  // opening. The window is still open on return, ready for the test to drive.
  HeadlessWindow& Open(std::uint64_t offset, std::uint64_t size) {
    dialog.selection = {offset, size};
    return platform.Show(dialog);
  }
  HeadlessVirtualListView& list(HeadlessWindow& window) { return window.VirtualList(kList); }

  pe::LoadedImage image;
  HeadlessPlatform platform;
  CByteViewDlg dialog;
};

TEST_F(ByteViewTest, RowsAreSixteenBytesOfOffsetHexAndText) {
  HeadlessWindow& window = Open(0, 0);
  HeadlessVirtualListView& rows = list(window);
  EXPECT_EQ(rows.source.columns, (std::vector<std::string>{"偏移量", "十六进制", "文本"}));
  EXPECT_EQ(rows.RowCount(), 0xC1) << "0xC05 bytes: 0xC0 whole rows and a short one";
  EXPECT_EQ(rows.Cell(0, 0), "00000000");
  EXPECT_EQ(rows.Cell(0, 1).substr(0, 5), "4D 5A");
  EXPECT_EQ(rows.Cell(0x40, 0), "00000400");
  EXPECT_EQ(rows.Cell(0x40, 1), "48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 00 7F FF");
  EXPECT_EQ(rows.Cell(0x40, 2), "Hello, world!...");
  EXPECT_EQ(rows.Cell(0xC0, 0), "00000C00");
  EXPECT_EQ(rows.Cell(0xC0, 1), "01 41 42 43 20");
  EXPECT_EQ(rows.Cell(0xC0, 2), ".ABC ");
  EXPECT_EQ(rows.Cell(0xC1, 1), "") << "no row beyond the file";
}

// The selection is highlighted byte for byte in the hexadecimal and text columns, across rows,
// and the view opens at its first row.
TEST_F(ByteViewTest, OpensAtTheSelectionWithItsBytesHighlighted) {
  HeadlessWindow& window = Open(0x405, 0x12);
  HeadlessVirtualListView& rows = list(window);
  EXPECT_EQ(rows.CurrentRow(), 0x40);
  // Together with the next check: the row lies within the page shown, wherever in it.
  EXPECT_LE(rows.topRow, 0x40);
  EXPECT_GT(rows.topRow + rows.RowsPerPage(), 0x40);
  // Spans are a start and a length in characters. The selection is 18 bytes, 11 in row 0x40 and 7
  // in row 0x41. A byte takes three characters with its space, and the last has no space: the
  // first hex span starts at 5 * 3 = 15 and is 11 * 3 - 1 = 32 long, the second 7 * 3 - 1 = 20.
  const struct {
    int row, column;
    TextSpan span;
  } cases[] = {
      {0x40, 0, {}},     {0x40, 1, {15, 32}}, {0x40, 2, {5, 11}}, {0x41, 1, {0, 20}},
      {0x41, 2, {0, 7}}, {0x3F, 1, {}},       {0x42, 1, {}},      {0x42, 2, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rows.Highlight(c.row, c.column), c.span) << c.row << " " << c.column;
  EXPECT_EQ(rows.HighlightedText(0x40, 1), "2C 20 77 6F 72 6C 64 21 00 7F FF");
  EXPECT_EQ(rows.HighlightedText(0x40, 2), ", world!...");
  EXPECT_EQ(window.EditText(res::IDC_BYTES_SELECTION), "偏移量 00000405 大小 00000012");
}

TEST_F(ByteViewTest, ASelectionBeyondTheFileIsCutToIt) {
  // A start beyond the file becomes an empty selection at its end, 0xC05, which still falls in the
  // last row. In the last case offset plus size wraps around to 0x10 in 64 bits, and that must not
  // pass for a range inside the file.
  const struct {
    std::uint64_t offset, size;
    table::ByteRange shown;
  } cases[] = {
      {0xC00, 0x100, {0xC00, 5}},
      {0xC04, 1, {0xC04, 1}},
      {0x5000, 4, {0xC05, 0}},
      {0xFFFFFFFFFFFFFFF0, 0x20, {0xC05, 0}},
  };
  for (const auto& c : cases) {
    CByteViewDlg view(platform);
    view.layout = image.layout();
    view.selection = {c.offset, c.size};
    HeadlessWindow& window = platform.Show(view);
    EXPECT_EQ(view.selection, c.shown) << c.offset;
    EXPECT_EQ(window.VirtualList(kList).CurrentRow(), 0xC0) << c.offset;
    platform.Destroy(view);
  }
}

// Arrows move a byte or a row, Page Up/Down a page, Home and End to the file's ends; with Shift
// the selection runs from where the keys started; moves stop at the file's ends.
TEST_F(ByteViewTest, KeysMoveAndExtendTheSelection) {
  struct Press {
    Key key;
    bool shift;
  };
  // The page depends on the list's height, so it is measured on an open view instead of being
  // written down.
  const int page = 16 * list(Open(0, 1)).RowsPerPage();
  platform.Destroy(dialog);
  // Down from 0xBFA aims at 0xC0A, past the end but in an existing row, so it stops at 0xC04; from
  // 0xC02 there is no row below and nothing moves. Shift+Up from 0x405 keeps the starting byte
  // selected, which gives 0x405 - 0x3F5 + 1 = 0x11 bytes.
  const struct {
    std::uint64_t start;
    std::vector<Press> presses;
    table::ByteRange selected;
  } cases[] = {
      {0x405, {{Key::Right, false}}, {0x406, 1}},
      {0x405, {{Key::Left, false}}, {0x404, 1}},
      {0x405, {{Key::Down, false}}, {0x415, 1}},
      {0x405, {{Key::Up, false}}, {0x3F5, 1}},
      {0x405, {{Key::Home, false}}, {0, 1}},
      {0x405, {{Key::End, false}}, {0xC04, 1}},
      {0x3, {{Key::Up, false}}, {0x3, 1}},
      {0x0, {{Key::Left, false}}, {0x0, 1}},
      {0xC04, {{Key::Right, false}}, {0xC04, 1}},
      {0xBFA, {{Key::Down, false}}, {0xC04, 1}},  // to the short last row: its last byte
      {0xC02, {{Key::Down, false}}, {0xC02, 1}},
      {0x405, {{Key::Right, true}, {Key::Right, true}}, {0x405, 3}},
      {0x405, {{Key::Up, true}}, {0x3F5, 0x11}},
      {0x405, {{Key::Right, true}, {Key::Left, false}}, {0x405, 1}},
      {0x405, {{Key::End, true}}, {0x405, 0xC05 - 0x405}},
      {0x10, {{Key::PageDown, false}}, {0x10 + static_cast<std::uint64_t>(page), 1}},
      {0x10, {{Key::PageUp, false}}, {0, 1}},
  };
  for (const auto& c : cases) {
    CByteViewDlg view(platform);
    view.layout = image.layout();
    view.selection = {c.start, 1};
    HeadlessWindow& window = platform.Show(view);
    for (const Press& press : c.presses) window.PressKey(kList, press.key, press.shift);
    EXPECT_EQ(view.selection, c.selected) << std::hex << c.start;
    // The current row follows the caret, not the start of the selection: after Shift+End from
    // 0x405 it is row 0xC0, although the selection begins in row 0x40.
    EXPECT_EQ(window.VirtualList(kList).CurrentRow(), static_cast<int>(view.caret / 16))
        << std::hex << c.start;
    platform.Destroy(view);
  }
}

TEST_F(ByteViewTest, EndShowsTheLastRowAndAClickSelectsARowsFirstByte) {
  HeadlessWindow& window = Open(0, 1);
  window.PressKey(kList, Key::End);
  HeadlessVirtualListView& rows = list(window);
  EXPECT_EQ(rows.CurrentRow(), 0xC0);
  // The last row stands at the bottom of the page, with no empty rows below it.
  EXPECT_EQ(rows.topRow, 0xC1 - rows.RowsPerPage()) << "scrolled as little as shows the last row";
  EXPECT_EQ(rows.HighlightedText(0xC0, 2), " ");
  window.ClickVirtualListRow(kList, 0x41);
  EXPECT_EQ(dialog.selection, (table::ByteRange{0x410, 1}));
  EXPECT_EQ(rows.HighlightedText(0x41, 1), rows.Cell(0x41, 1).substr(0, 2));
}

// "Go to" reads the box that last had the focus as the address converter does, shows the
// converter's three results, and selects the byte at the file offset; an address with no file
// offset in the file leaves the view where it was.
TEST_F(ByteViewTest, GoToTakesAFileOffsetAnRvaOrAVa) {
  // Offset 0x634 is 0x234 into .text, so RVA 0x1234 and VA 0x401234. RVA 0x1800 lies past the
  // section's 0x600 raw bytes and has no file offset; VA 0x300000 is below ImageBase and has no
  // RVA. For an offset outside the file the RVA box is empty and the VA box shows ImageBase alone.
  const struct {
    int box;
    const char* text;
    const char *rva, *foa, *va;
    bool moves;
  } cases[] = {
      {res::IDC_BYTES_FOA, "634", "00001234", "00000634", "00401234", true},
      {res::IDC_BYTES_RVA, "1234", "00001234", "00000634", "00401234", true},
      {res::IDC_BYTES_VA, "401234", "00001234", "00000634", "00401234", true},
      {res::IDC_BYTES_FOA, "40", "00000040", "00000040", "00400040", true},  // in the headers
      {res::IDC_BYTES_RVA, "1800", "00001800", "", "00401800", false},
      {res::IDC_BYTES_VA, "300000", "", "", "00300000", false},
      {res::IDC_BYTES_FOA, "C05", "", "00000C05", "00400000", false},  // just beyond the file
      {res::IDC_BYTES_FOA, "FFFFFFFF", "", "FFFFFFFF", "00400000", false},
  };
  for (const bool byButton : {true, false}) {
    for (const auto& c : cases) {
      CByteViewDlg view(platform);
      view.layout = image.layout();
      // Differs from the target of the cases that move, so a view left in place can be told from
      // one that moved.
      view.selection = {0x10, 4};
      HeadlessWindow& window = platform.Show(view);
      window.Type(c.box, c.text);
      if (byButton)
        window.ClickButton(res::IDC_BYTES_GO);
      else
        window.PressEnter();
      EXPECT_FALSE(window.ended()) << "Enter goes, it does not close";
      EXPECT_EQ(window.EditText(res::IDC_BYTES_RVA), c.rva) << c.text;
      EXPECT_EQ(window.EditText(res::IDC_BYTES_FOA), c.foa) << c.text;
      EXPECT_EQ(window.EditText(res::IDC_BYTES_VA), c.va) << c.text;
      // A move selects a single byte; otherwise the four bytes at 0x10 and row 1 must remain.
      const table::ByteRange expected =
          c.moves ? table::ByteRange{ParseHex(c.foa), 1} : table::ByteRange{0x10, 4};
      EXPECT_EQ(view.selection, expected) << c.text;
      EXPECT_EQ(window.VirtualList(kList).CurrentRow(), static_cast<int>(expected.offset / 16)) << c.text;
      platform.Destroy(view);
    }
  }
}

// Ctrl+G takes the keyboard to the go-to box used last (the file offset's at first).
TEST_F(ByteViewTest, CtrlGFocusesTheGoToBoxUsedLast) {
  HeadlessWindow& window = Open(0, 1);
  EXPECT_EQ(window.focus, kList) << "the list takes the keys when the view opens";
  window.PressCtrlKey('G');
  EXPECT_EQ(window.focus, res::IDC_BYTES_FOA);
  window.Type(res::IDC_BYTES_VA, "401000");
  // A key in the list between the two must not change which box is remembered.
  window.PressKey(kList, Key::Down);
  window.PressCtrlKey('G');
  EXPECT_EQ(window.focus, res::IDC_BYTES_VA);
  window.PressEnter();
  // VA 0x401000 is RVA 0x1000, the start of .text, at offset 0x400 in the file.
  EXPECT_EQ(dialog.selection, (table::ByteRange{0x400, 1}));
}

TEST_F(ByteViewTest, CtrlCCopiesTheSelectedBytesAsHexadecimalText) {
  HeadlessWindow& window = Open(0x40A, 6);
  window.PressCtrlKey('C');
  ASSERT_EQ(platform.clipboard.size(), 1u);
  EXPECT_EQ(platform.clipboard.back(), "6C 64 21 00 7F FF");
  window.PressKey(kList, Key::End);
  // Extends back from the file's last byte, 0xC04, to 0xC03: two bytes, copied in file order
  // although the caret moved backwards.
  window.PressKey(kList, Key::Left, true);
  window.PressCtrlKey('C');
  EXPECT_EQ(platform.clipboard.back(), "43 20");
  platform.Destroy(dialog);

  CByteViewDlg empty(platform);
  empty.layout = image.layout();
  // An empty selection inside the file, so that it is the size and not the offset that stops the
  // copy.
  empty.selection = {0x400, 0};
  platform.Show(empty).PressCtrlKey('C');
  EXPECT_EQ(platform.clipboard.size(), 2u) << "nothing selected: the clipboard is left alone";
}

// ShowBytes is the one call that opens the view modally at a structure's bytes.
TEST_F(ByteViewTest, ShowBytesOpensTheViewModallyAtTheBytes) {
  // Filled in by the script while the view is open. The script does not close the window, yet
  // ShowBytes returns when it has run.
  std::string highlighted;
  int current = -1;
  platform.QueueModal({[&](HeadlessWindow& window) {
    current = window.VirtualList(kList).CurrentRow();
    highlighted = window.VirtualList(kList).HighlightedText(0x40, 2);
  }});
  ShowBytes(platform, image.layout(), 0x400, 5);
  const HeadlessWindow* closed = platform.LastClosed(res::IDD_BYTE_VIEW);
  // ASSERT, because the checks below go through the pointer.
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->caption, "十六进制查看");
  EXPECT_EQ(closed->EditText(res::IDC_BYTES_SELECTION), "偏移量 00000400 大小 00000005");
  EXPECT_EQ(current, 0x40);
  EXPECT_EQ(highlighted, "Hello");
}

}  // namespace
}  // namespace morvane::tools
