// The byte view on Win32: an LVS_OWNERDATA list that knows only its number of rows and asks for
// the texts it draws; real keys, a click and Ctrl+C reaching the dialog.

#include <string>
#include <vector>

#include "pe/loaded_image.h"
#include "pe/text_codec.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "tools/byte_view_dlg.h"
#include "win32_fixture.h"

namespace morvane::test::win32 {

namespace {

// Returns the clipboard's Unicode text as UTF-8, or an empty string when the clipboard can't be
// opened or holds no such text. The handle belongs to the clipboard, so it is unlocked but not
// freed, and the text is copied out before the clipboard is closed.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = pe::Utf16ToUtf8(wide);
      GlobalUnlock(data);
    }
  CloseClipboard();
  return text;
}

}  // namespace

TEST_F(Win32FrontEndTest, TheByteViewIsAnOwnerDataListThatRealKeysMove) {
  ImagePlan plan = TwoSectionPlan();
  // 0xC05 bytes make 0xC0 full rows of 16 and a last row of 5, so the list must count 0xC1 rows
  // and the final one is short.
  plan.fileSize = 0xC05;
  std::vector<std::uint8_t> bytes = BuildPe(plan);
  PutBytes(bytes, 0x400, {'H', 'e', 'l', 'l', 'o'});
  pe::LoadedImage image;
  image.AdoptBuffer(std::move(bytes));
  ASSERT_EQ(image.ParseImage(), pe::LoadFailure::None);

  tools::CByteViewDlg dialog(platform);
  dialog.layout = image.layout();
  dialog.selection = {0x400, 5};
  Win32DialogWindow& window = platform.Show(dialog);
  HWND list = GetDlgItem(window.hwnd(), res::IDC_BYTES_LIST);
  Pump(platform, 100);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0xC1);
  EXPECT_EQ(ListTitles(list), (std::vector<std::string>{"偏移量", "十六进制", "文本"}));
  EXPECT_EQ(ListCellText(list, 0x40, 0), "00000400");
  EXPECT_EQ(ListCellText(list, 0x40, 1).substr(0, 14), "48 65 6C 6C 6F");
  EXPECT_EQ(ListCellText(list, 0x40, 2).substr(0, 5), "Hello");
  EXPECT_EQ(ListCellText(list, 0xC0, 1), "00 00 00 00 00");
  // A search that starts at -1 covers the list from its first row. The selected offset 0x400
  // divided by 16 gives row 0x40.
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0x40);

  SetFocus(list);
  // The pump runs inside the callback so that the list handles the key while Ctrl still counts as
  // held.
  WithKeysHeld({VK_CONTROL}, [&] {
    PostKey(list, 'C');
    Pump(platform, 100);
  });
  EXPECT_EQ(ClipboardText(), "48 65 6C 6C 6F");

  PostKey(list, VK_END);
  Pump(platform, 100);
  // End goes to the file's last byte, 0xC05 - 1 = 0xC04, not to the end of a full row.
  EXPECT_EQ(dialog.selection, (table::ByteRange{0xC04, 1}));
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0xC0);
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  EXPECT_GT(top + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 0xC0) << "the last row is shown";
  WithKeysHeld({VK_SHIFT}, [&] {
    PostKey(list, VK_UP);
    Pump(platform, 100);
  });
  // Up moves one row back, from 0xC04 to 0xBF4. Both ends count, so the range is 0xC04 - 0xBF4 + 1
  // = 0x11 bytes.
  EXPECT_EQ(dialog.selection, (table::ByteRange{0xBF4, 0x11}));

  RECT row{};
  // LVM_GETITEMRECT reads from the left field which rectangle is wanted, so it is set before the
  // message is sent.
  row.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(top + 1), reinterpret_cast<LPARAM>(&row));
  // Both button messages are posted before the pump, so the release is already queued if the list
  // waits for it while handling the press.
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 8, (row.top + row.bottom) / 2));
  PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(row.left + 8, (row.top + row.bottom) / 2));
  Pump(platform, 100);
  EXPECT_EQ(dialog.selection, (table::ByteRange{static_cast<std::uint64_t>(top + 1) * 16, 1}));
  platform.Destroy(dialog);
}

}  // namespace morvane::test::win32
