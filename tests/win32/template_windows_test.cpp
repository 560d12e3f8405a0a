// Each dialog template becomes a window of the dialog manager whose caption, size, font and
// controls (ids, classes, styles, rectangles in dialog units converted by the system) are the
// template's.

#include <cwctype>
#include <numeric>
#include <string>

#include "directories/import_model.h"
#include "pe/text_codec.h"
#include "res/resource_ids.h"
#include "res/resources.h"
#include "ui/list_view_helpers.h"
#include "win32_fixture.h"

namespace morvane::test::win32 {

namespace {

// Pixels of a rectangle in dialog units, converted by the system for this dialog: position and
// size each on their own, as the dialog manager places a control.
RECT DialogUnits(HWND dialog, int x, int y, int cx, int cy) {
  RECT converted{x, y, cx, cy};
  MapDialogRect(dialog, &converted);
  return {converted.left, converted.top, converted.left + converted.right, converted.top + converted.bottom};
}

// A child's rectangle in its dialog's client coordinates.
RECT ClientRectOf(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool SameClass(const std::string& a, const std::string& b) {
  return pe::Utf8ToUtf16(a).size() == pe::Utf8ToUtf16(b).size() &&
         CompareStringOrdinal(pe::Utf8ToUtf16(a).c_str(), -1, pe::Utf8ToUtf16(b).c_str(), -1, TRUE) ==
             CSTR_EQUAL;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

class TemplateWindowTest : public Win32FrontEndTest, public ::testing::WithParamInterface<int> {};

TEST_P(TemplateWindowTest, HasTheTemplatesCaptionSizeFontAndStyles) {
  const res::DialogTemplate& dialogTemplate = *res::FindDialogTemplate(GetParam());
  ui::Dialog dialog(dialogTemplate.id, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  HWND hwnd = window.hwnd();

  EXPECT_EQ(WindowText(hwnd), dialogTemplate.caption);
  RECT client{};
  GetClientRect(hwnd, &client);
  const RECT size = DialogUnits(hwnd, 0, 0, dialogTemplate.cx, dialogTemplate.cy);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  const auto style = static_cast<std::uint32_t>(GetWindowLongW(hwnd, GWL_STYLE));
  EXPECT_EQ(style & dialogTemplate.style, dialogTemplate.style)
      << Hex(style) << " from " << Hex(dialogTemplate.style);
  const auto exStyle = static_cast<std::uint32_t>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  EXPECT_EQ(exStyle & dialogTemplate.exStyle, dialogTemplate.exStyle) << Hex(exStyle);

  // The template's font, at its points for the screen's resolution.
  LOGFONTW font{};
  ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
  EXPECT_EQ(pe::Utf16ToUtf8(font.lfFaceName).rfind(dialogTemplate.fontName, 0), 0u)
      << pe::Utf16ToUtf8(font.lfFaceName);
  EXPECT_EQ(font.lfWeight, dialogTemplate.fontWeight);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(font.lfHeight, -MulDiv(dialogTemplate.fontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72));
  // The font the system found has the template's character set (the main window's GB2312);
  // the dialog manager itself asks for the default one.
  if (dialogTemplate.fontCharset != DEFAULT_CHARSET) {
    HGDIOBJ before = SelectObject(screen, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    EXPECT_EQ(GetTextCharset(screen), dialogTemplate.fontCharset);
    SelectObject(screen, before);
  }
  ReleaseDC(nullptr, screen);

  HICON big = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  EXPECT_NE(big, nullptr) << "every window carries the application icon";
  platform.Destroy(dialog);
}

TEST_P(TemplateWindowTest, HasTheTemplatesControlsInTabOrder) {
  const res::DialogTemplate& dialogTemplate = *res::FindDialogTemplate(GetParam());
  ui::Dialog dialog(dialogTemplate.id, platform);
  Win32DialogWindow& window = platform.Show(dialog);
  HWND hwnd = window.hwnd();

  HWND child = GetWindow(hwnd, GW_CHILD);
  for (const auto& control : dialogTemplate.controls) {
    SCOPED_TRACE("control " + std::to_string(control.id) + " \"" + control.text + "\"");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), control.id);
    EXPECT_TRUE(SameClass(ClassName(child), res::ControlClassName(control.kind))) << ClassName(child);
    // A list view keeps its rows in the front end: LVS_OWNERDATA is the one style added.
    const std::uint32_t added = control.kind == res::ControlClass::ListView ? LVS_OWNERDATA : 0;
    // The dialog manager may draw a border as a sunken client edge (the three-dimensional look),
    // and the scroll-bar bits say whether a scroll bar shows now.
    const auto style = static_cast<std::uint32_t>(GetWindowLongW(child, GWL_STYLE));
    const auto exStyle = static_cast<std::uint32_t>(GetWindowLongW(child, GWL_EXSTYLE));
    constexpr auto kSystemsOwn = static_cast<std::uint32_t>(WS_BORDER | WS_HSCROLL | WS_VSCROLL);
    EXPECT_EQ(style & ~kSystemsOwn, (control.style | added) & ~kSystemsOwn)
        << Hex(style) << " from " << Hex(control.style);
    if (control.style & WS_BORDER) {
      EXPECT_TRUE((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE)) << Hex(exStyle);
    }
    EXPECT_EQ(exStyle & control.exStyle, control.exStyle) << Hex(exStyle);
    const RECT expected = DialogUnits(hwnd, control.x, control.y, control.cx, control.cy);
    const RECT actual = ClientRectOf(child);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    if (control.kind == res::ControlClass::Icon) {
      // An icon control takes the size of its icon, the application's.
      EXPECT_NE(SendMessageW(child, STM_GETICON, 0, 0), 0);
    } else {
      EXPECT_EQ(actual.right, expected.right);
      EXPECT_EQ(actual.bottom, expected.bottom);
      if (control.kind != res::ControlClass::ListView && control.kind != res::ControlClass::TreeView) {
        EXPECT_EQ(WindowText(child), control.text);
      }
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(child, nullptr) << "a control that the template does not have";
  platform.Destroy(dialog);
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, TemplateWindowTest, ::testing::ValuesIn(res::DialogTemplateIds()),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Template" + std::to_string(param.param);
                         });

// A list's columns are as wide as their titles and widest cells, the last one too: a long name in
// the viewers' last column shows whole and the list scrolls sideways to it. When room is left,
// the last column also takes the rest of the list's width.
TEST_F(Win32FrontEndTest, TheLastColumnShowsItsWidestTextAndFillsTheRestWhenRoomIsLeft) {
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
    Win32DialogWindow& window = platform.Show(dialog);
    ui::ListView& list = *window.GetListView(c.listId);
    HWND hwnd = GetDlgItem(window.hwnd(), c.listId);
    const int last = static_cast<int>(c.columns.size()) - 1;
    const auto widths = [&] {
      std::vector<int> out;
      for (int column = 0; column <= last; ++column) out.push_back(ListView_GetColumnWidth(hwnd, column));
      return out;
    };
    RECT client{};
    GetClientRect(hwnd, &client);

    // Short texts: the last column takes the rest of the width.
    ui::SetColumns(list, c.columns);
    std::vector<std::string> row(c.columns.size(), "0001");
    ui::AddRow(list, 0, row);
    ui::AutosizeColumns(list);
    Pump(platform, 100);
    std::vector<int> shortWidths = widths();
    EXPECT_EQ(std::accumulate(shortWidths.begin(), shortWidths.end(), 0), client.right);

    // A long name: the column is as wide as the name, more than the width left, and the list
    // scrolls sideways.
    row.back() = longName;
    ui::AddRow(list, 1, row);
    ui::AutosizeColumns(list);
    Pump(platform, 100);
    const std::vector<int> longWidths = widths();
    const int nameWidth = ListView_GetStringWidth(hwnd, pe::Utf8ToUtf16(longName).c_str());
    const int others = std::accumulate(longWidths.begin(), longWidths.end() - 1, 0);
    ASSERT_GT(nameWidth, client.right - others) << "the name is wider than the room left";
    EXPECT_GT(longWidths.back(), nameWidth) << "the name is cut";
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_HSCROLL) << "no horizontal scroll bar";
    // The other columns are sized as before.
    EXPECT_TRUE(std::equal(shortWidths.begin(), shortWidths.end() - 1, longWidths.begin()));
    platform.Destroy(dialog);
  }
}

// Every text reaches the system's wide calls as UTF-16 and comes back as the same UTF-8.
TEST(WideTextTest, TextsCrossAsUtf16AndComeBackUnchanged) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"", L""},
      {"Morvane", L"Morvane"},
      {"不是有效的PE文件", L"\x4E0D\x662F\x6709\x6548\x7684PE\x6587\x4EF6"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // beyond the first plane: a surrogate pair
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pe::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(pe::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
  // A byte that starts no UTF-8 sequence becomes U+FFFD rather than cutting the text short.
  EXPECT_EQ(pe::Utf8ToUtf16(std::string("a\xFF") + "b"), std::wstring(L"a\xFFFD") + L"b");
}

}  // namespace morvane::test::win32
