/*
 * Holds the program's user interface as plain data: dialog layouts, popup menus, keyboard
 * shortcuts, one string and an icon computed pixel by pixel. Small builder functions turn
 * positions and texts into control records with shared style sets, and the dialog table is
 * composed from them. The dialog, menu and icon data are built on first use inside function-local
 * statics and stay unchanged until the program ends, so the lookup functions can hand out
 * references and pointers into them. Lookups go by the ids of resource_ids.h and report an unknown
 * id with a null pointer, an empty list or an empty string.
 */
#include "res/resources.h"

#include <array>
#include <string>
#include <utility>

#include "res/resource_ids.h"
#include "res/version.h"
#include "res/win_constants.h"

namespace morvane::res {

namespace {

// DS::SETFONT must stay: Windows reads the font fields of a dialog template only when it is set.
// WS::VISIBLE is absent because the system's modal dialog calls show the window themselves.
constexpr std::uint32_t kModal =
    WS::POPUP | WS::CAPTION | WS::SYSMENU | DS::MODALFRAME | DS::SETFONT | DS::FIXEDSYS;
// Base of every control's style here; a control created without WS::VISIBLE would stay hidden
// until shown by code.
constexpr std::uint32_t kChild = WS::CHILD | WS::VISIBLE;
constexpr std::uint32_t kReportList = kChild | LVS::REPORT | LVS::ALIGNLEFT | WS::BORDER | WS::TABSTOP;
// Centring is an edit style here, while right alignment comes from the extended style that
// RightEdit adds, so kRightEdit alone is left-aligned.
constexpr std::uint32_t kCentredEdit = kChild | ES::CENTER | ES::AUTOHSCROLL | WS::BORDER | WS::TABSTOP;
constexpr std::uint32_t kRightEdit = kChild | ES::AUTOHSCROLL | WS::BORDER | WS::TABSTOP;
// No button style is named because the plain push button is the zero value; a default button is
// made by ORing BS::DEFPUSHBUTTON over this.
constexpr std::uint32_t kPush = kChild | WS::TABSTOP;

// All labels share IDC_STATIC (-1), so code cannot find one by id. A text that must be addressed
// needs a record with its own id, as IDC_ADDSEC_PLACEMENT_NOTE has. WS::GROUP makes each label
// start a new group, which ends the arrow-key group of the controls before it.
ControlTemplate Label(std::string text, int x, int y, int cx, int cy) {
  return {IDC_STATIC, ControlClass::Static, std::move(text), x, y, cx, cy, kChild | WS::GROUP, 0};
}
// Takes no extra styles; a list that needs one, such as the byte view with LVS::OWNERDATA, is
// written out as a full record in the table.
ControlTemplate List(int id, int x, int y, int cx, int cy) {
  return {id, ControlClass::ListView, "", x, y, cx, cy, kReportList, 0};
}
ControlTemplate CentredEdit(int id, int x, int y, int cx, int cy) {
  return {id, ControlClass::Edit, "", x, y, cx, cy, kCentredEdit, 0};
}
// WS_EX::RIGHT aligns the text, and extra is ORed into the normal style, not the extended one. The
// table passes ES::READONLY there for boxes that must refuse typing.
ControlTemplate RightEdit(int id, int x, int y, int cx, int cy, std::uint32_t extra = 0) {
  return {id, ControlClass::Edit, "", x, y, cx, cy, kRightEdit | extra, WS_EX::RIGHT};
}
// A box that shows a long text from the file, left-aligned, for reading and copying.
ControlTemplate TextBox(int id, int x, int y, int cx, int cy) {
  // ES::READONLY blocks typing but still allows selecting and copying, which a disabled box would
  // not. ES::AUTOHSCROLL lets a text wider than the box be scrolled through instead of being cut
  // at its edge.
  return {id, ControlClass::Edit,
          "", x,
          y,  cx,
          cy, kChild | ES::AUTOHSCROLL | ES::READONLY | WS::BORDER | WS::TABSTOP,
          0};
}
// The About box passes WS::GROUP in extra as well as the default-button style, so its button
// starts its own group after the labels.
ControlTemplate Button(int id, const char* text, int x, int y, int cx, int cy, std::uint32_t extra = 0) {
  return {id, ControlClass::Button, text, x, y, cx, cy, kPush | extra, 0};
}
// BS::AUTOCHECKBOX flips the mark on each click by itself, so the dialog's code has to read the
// state but not toggle it.
ControlTemplate CheckBox(int id, const char* text, int x, int y, int cx, int cy) {
  return {id, ControlClass::Button, text, x, y, cx, cy, kChild | BS::AUTOCHECKBOX | WS::TABSTOP, 0};
}

// Gives the viewers one font and frame. Sizes and positions are in dialog units, which scale with
// the dialog's font: a height of 8 is one line of text, so changing the font here resizes all
// these dialogs together.
DialogTemplate ModalDialog(int id, const char* caption, int cx, int cy,
                           std::vector<ControlTemplate> controls) {
  // The values are matched to fields by position. The 0 after kModal is the extended style, the
  // place where the main window's record has WS_EX::APPWINDOW and WS_EX::ACCEPTFILES.
  return {id, caption, cx, cy, "MS Shell Dlg", 8, 400, 1, kModal, 0, std::move(controls)};
}

// The table is built once, on the first call, and is const from then on, so addresses of its
// elements stay valid for callers that keep them.
const std::vector<DialogTemplate>& Dialogs() {
  // The order of controls is also the tab order, so moving a record changes keyboard navigation.
  // Control ids are unique only within one dialog: 1012 is both IDC_ADDSEC_SIZE and
  // IDC_IMPORT_DLLS. Stacked lists may overlap by one unit so that their borders meet: in the
  // import dialog the first ends at 7 + 83 = 90 and the second starts at 89, ending at 183, which
  // leaves the margin of 7 in a height of 190.
  static const std::vector<DialogTemplate> dialogs = {
      {IDD_ABOUTBOX,
       "关于 Morvane",
       170,
       62,
       "MS Shell Dlg",
       9,
       400,
       1,
       kModal,
       0,
       {
           {IDC_STATIC, ControlClass::Icon, "", 14, 14, 21, 20, kChild | SS::ICON, 0},
           Label(std::string("Morvane，版本 ") + kShortVersion, 42, 14, 114, 8),
           Label("32 位 PE 文件查看与添加区段", 42, 26, 114, 8),
           Button(1, "确定", 113, 41, 50, 14, BS::DEFPUSHBUTTON | WS::GROUP),
       }},
      {IDD_MORVANE_DIALOG,
       "PE解析",
       381,
       202,
       "楷体",
       12,
       400,
       134,
       WS::POPUP | WS::VISIBLE | WS::CAPTION | WS::SYSMENU | WS::THICKFRAME | DS::SETFONT,
       WS_EX::APPWINDOW | WS_EX::ACCEPTFILES,
       {
           {IDC_MAIN_TREE, ControlClass::TreeView, "", 4, 7, 77, 188,
            kChild | WS::BORDER | WS::HSCROLL | WS::TABSTOP, 0},
           {IDC_MAIN_LIST, ControlClass::ListView, "", 81, 7, 293, 188, kReportList, 0},
       }},
      // The caption ends in a blank, kept as the window has always shown it.
      ModalDialog(IDD_CALC, "RVA <==> FOA 计算器 ", 175, 102,
                  {
                      Label("RVA <->FOA <->VA", 16, 15, 68, 8),
                      Label("FOA:", 15, 53, 18, 8),
                      Label("VA:", 17, 72, 12, 8),
                      Label("RVA:", 16, 34, 17, 8),
                      CentredEdit(IDC_CALC_RVA, 39, 30, 76, 14),
                      CentredEdit(IDC_CALC_FOA, 39, 50, 76, 14),
                      CentredEdit(IDC_CALC_VA, 39, 70, 76, 14),
                      Button(IDC_CALC_CLEAR, "清除", 121, 51, 39, 14),
                      Button(IDC_CALC_CONVERT, "转换", 121, 71, 39, 14),
                  }),
      ModalDialog(IDD_ADDSECTION, "增加区段", 165, 176,
                  {
                      Label("参数设置", 20, 14, 33, 8),
                      Label("区段名:", 20, 26, 28, 8),
                      Label("区段大小(十六进制):", 20, 56, 73, 8),
                      Label("区段预填充(十六进制,字节):", 20, 86, 100, 8),
                      Label("区段属性:", 20, 116, 36, 8),
                      Button(IDC_ADDSEC_CONFIRM, "确定", 103, 148, 38, 14),
                      CentredEdit(IDC_ADDSEC_NAME, 20, 38, 120, 14),
                      CentredEdit(IDC_ADDSEC_SIZE, 20, 68, 120, 14),
                      CentredEdit(IDC_ADDSEC_FILL, 20, 98, 120, 14),
                      CentredEdit(IDC_ADDSEC_CHARACTERISTICS, 20, 128, 120, 14),
                      // The placement, beside the button and under it, after the boxes in tab order.
                      CheckBox(IDC_ADDSEC_ALIGNED, "对齐放置", 20, 150, 78, 10),
                      {IDC_ADDSEC_PLACEMENT_NOTE, ControlClass::Static, "未对齐放置的文件 Windows 无法加载",
                       20, 165, 140, 8, kChild | WS::GROUP, 0},
                  }),
      ModalDialog(IDD_IMPORT, "导入表", 425, 190,
                  {List(IDC_IMPORT_DLLS, 7, 7, 411, 83), List(IDC_IMPORT_THUNKS, 7, 89, 411, 94)}),
      ModalDialog(IDD_EXPORT, "导出表", 309, 235,
                  {
                      Label("导出信息：", 7, 7, 41, 8),
                      Label("导出表偏移：", 14, 20, 49, 8),
                      Label("特征值：", 14, 39, 33, 8),
                      Label("基址：", 14, 58, 25, 8),
                      Label("名称：", 14, 77, 25, 8),
                      Label("名称字串：", 14, 96, 41, 8),
                      RightEdit(IDC_EXPORT_OFFSET, 70, 21, 57, 14, ES::READONLY),
                      RightEdit(IDC_EXPORT_CHARACTERISTICS, 70, 39, 57, 14),
                      RightEdit(IDC_EXPORT_BASE, 70, 57, 57, 14),
                      RightEdit(IDC_EXPORT_NAME, 70, 75, 57, 14),
                      RightEdit(IDC_EXPORT_NAME_TEXT, 54, 93, 73, 14),
                      Label("函数数量：", 141, 22, 41, 8),
                      Label("函数名数量：", 141, 41, 49, 8),
                      Label("函数地址：", 141, 60, 41, 8),
                      Label("函数名称地址：", 141, 79, 57, 8),
                      Label("函数名序号地址：", 141, 98, 65, 8),
                      RightEdit(IDC_EXPORT_NUMBER_OF_FUNCTIONS, 207, 23, 57, 14),
                      RightEdit(IDC_EXPORT_NUMBER_OF_NAMES, 207, 41, 57, 14),
                      RightEdit(IDC_EXPORT_FUNCTIONS_ADDRESS, 207, 59, 57, 14),
                      RightEdit(IDC_EXPORT_NAMES, 207, 77, 57, 14),
                      RightEdit(IDC_EXPORT_NAME_ORDINALS, 207, 95, 57, 14),
                      List(IDC_EXPORT_FUNCTIONS, 7, 110, 295, 118),
                  }),
      ModalDialog(IDD_RELOCATION, "重定位表", 309, 226,
                  {List(IDC_RELOC_BLOCKS, 7, 7, 295, 110), List(IDC_RELOC_ENTRIES, 7, 116, 295, 103)}),
      ModalDialog(IDD_TLS, "TLS", 331, 176, {List(IDC_TLS_LIST, 7, 7, 317, 162)}),
      ModalDialog(IDD_DELAY_IMPORT, "延迟导入表", 425, 190,
                  {List(IDC_DELAY_DLLS, 7, 7, 411, 83), List(IDC_DELAY_THUNKS, 7, 89, 411, 94)}),
      ModalDialog(IDD_BOUND_IMPORT, "绑定导入表", 331, 176, {List(IDC_BOUND_LIST, 7, 7, 317, 162)}),
      ModalDialog(IDD_IAT, "导入地址表", 331, 176, {List(IDC_IAT_LIST, 7, 7, 317, 162)}),
      ModalDialog(
          IDD_LOAD_CONFIG, "加载配置", 331, 226,
          {List(IDC_LOAD_CONFIG_FIELDS, 7, 7, 317, 150), List(IDC_LOAD_CONFIG_HANDLERS, 7, 156, 317, 63)}),
      // The byte view: the list's rows are the file's, 16 bytes a row, given as they are drawn.
      ModalDialog(
          IDD_BYTE_VIEW, "十六进制查看", 440, 262,
          {
              {IDC_BYTES_LIST, ControlClass::ListView, "", 7, 7, 426, 208, kReportList | LVS::OWNERDATA, 0},
              Label("FOA:", 7, 224, 18, 8),
              CentredEdit(IDC_BYTES_FOA, 27, 221, 60, 14),
              Label("RVA:", 95, 224, 18, 8),
              CentredEdit(IDC_BYTES_RVA, 115, 221, 60, 14),
              Label("VA:", 183, 224, 14, 8),
              CentredEdit(IDC_BYTES_VA, 199, 221, 76, 14),
              Button(IDC_BYTES_GO, "转到", 283, 221, 40, 14),
              Label("选中:", 7, 244, 22, 8),
              RightEdit(IDC_BYTES_SELECTION, 31, 241, 160, 14, ES::READONLY),
          }),
      ModalDialog(IDD_CLR, ".NET 头", 331, 266,
                  {List(IDC_CLR_HEADER, 7, 7, 317, 110), List(IDC_CLR_METADATA, 7, 121, 317, 70),
                   List(IDC_CLR_STREAMS, 7, 195, 317, 64)}),
      ModalDialog(IDD_RICH, "Rich 头", 331, 196,
                  {
                      Label("XOR 密钥：", 7, 10, 41, 8),
                      RightEdit(IDC_RICH_KEY, 52, 7, 57, 14, ES::READONLY),
                      Label("DanS 偏移：", 118, 10, 45, 8),
                      RightEdit(IDC_RICH_START, 166, 7, 57, 14, ES::READONLY),
                      Label("校验和：", 7, 28, 33, 8),
                      RightEdit(IDC_RICH_CHECKSUM, 52, 25, 57, 14, ES::READONLY),
                      Label("校验：", 118, 28, 25, 8),
                      RightEdit(IDC_RICH_VALID, 166, 25, 57, 14, ES::READONLY),
                      List(IDC_RICH_LIST, 7, 45, 317, 144),
                  }),
      ModalDialog(IDD_OVERLAY, "附加数据", 331, 146,
                  {
                      Label("起始偏移：", 7, 10, 41, 8),
                      RightEdit(IDC_OVERLAY_START, 52, 7, 57, 14, ES::READONLY),
                      Label("大小：", 118, 10, 25, 8),
                      RightEdit(IDC_OVERLAY_SIZE, 166, 7, 57, 14, ES::READONLY),
                      Label("内容：", 7, 28, 25, 8),
                      RightEdit(IDC_OVERLAY_KIND, 52, 25, 171, 14, ES::READONLY),
                      List(IDC_OVERLAY_BYTES, 7, 45, 317, 94),
                  }),
      ModalDialog(IDD_DEBUG, "调试目录", 425, 176, {List(IDC_DEBUG_LIST, 7, 7, 411, 162)}),
      ModalDialog(IDD_CERTIFICATES, "证书表", 425, 318,
                  {
                      List(IDC_CERT_LIST, 7, 7, 411, 90),
                      Label("签名者：", 7, 106, 49, 8),
                      Label("颁发者：", 7, 123, 49, 8),
                      Label("序列号：", 7, 140, 49, 8),
                      Label("摘要算法：", 7, 157, 49, 8),
                      Label("签名时间：", 190, 157, 45, 8),
                      Label("签名摘要：", 7, 174, 49, 8),
                      Label("时间戳机构：", 7, 191, 49, 8),
                      Label("摘要：", 7, 208, 49, 8),
                      Label("签名：", 150, 208, 25, 8),
                      Label("结论：", 270, 208, 25, 8),
                      TextBox(IDC_CERT_SIGNER, 58, 103, 360, 14),
                      TextBox(IDC_CERT_ISSUER, 58, 120, 360, 14),
                      TextBox(IDC_CERT_SERIAL, 58, 137, 360, 14),
                      TextBox(IDC_CERT_DIGEST_ALGORITHM, 58, 154, 120, 14),
                      TextBox(IDC_CERT_SIGNING_TIME, 238, 154, 180, 14),
                      TextBox(IDC_CERT_SIGNED_DIGEST, 58, 171, 360, 14),
                      TextBox(IDC_CERT_TIMESTAMP_AUTHORITY, 58, 188, 360, 14),
                      TextBox(IDC_CERT_DIGEST_CHECK, 58, 205, 80, 14),
                      TextBox(IDC_CERT_SIGNATURE_CHECK, 178, 205, 80, 14),
                      TextBox(IDC_CERT_VERDICT, 298, 205, 120, 14),
                      List(IDC_CERT_CERTIFICATES, 7, 224, 411, 87),
                  }),
      ModalDialog(IDD_RESOURCE, "资源目录", 309, 182,
                  {
                      {IDC_RES_TREE, ControlClass::TreeView, "", 7, 7, 177, 168,
                       kChild | WS::BORDER | WS::HSCROLL | WS::TABSTOP, 0},
                      Label("根目录", 193, 13, 25, 8),
                      Label("名称条目：", 202, 26, 41, 8),
                      Label("ID条目：", 202, 42, 32, 8),
                      Label("选中的目录", 193, 58, 41, 8),
                      Label("名称条目：", 202, 75, 41, 8),
                      Label("ID条目：", 202, 92, 32, 8),
                      Label("选中的项目", 193, 106, 41, 8),
                      Label("RVA：", 202, 121, 22, 8),
                      Label("FOA：", 202, 136, 23, 8),
                      Label("大小：", 201, 151, 25, 8),
                      RightEdit(IDC_RES_ROOT_NAMED, 239, 23, 54, 14),
                      RightEdit(IDC_RES_ROOT_ID, 239, 40, 54, 14),
                      RightEdit(IDC_RES_DIR_NAMED, 239, 72, 54, 14),
                      RightEdit(IDC_RES_DIR_ID, 239, 89, 54, 14),
                      RightEdit(IDC_RES_ITEM_RVA, 239, 115, 54, 14),
                      RightEdit(IDC_RES_ITEM_FOA, 239, 133, 54, 14),
                      RightEdit(IDC_RES_ITEM_SIZE, 239, 150, 54, 14),
                  }),
  };
  return dialogs;
}

// The menus are kept as small pieces because several can be joined into one popup, as the notes on
// their ids describe. ID_ADDRESS_CONVERT stands in two of them, so one command handler serves
// both.
const std::vector<MenuTemplate>& Menus() {
  static const std::vector<MenuTemplate> menus = {
      {IDR_MENU_SECTIONS, "弹出菜单1", {{ID_ADDRESS_CONVERT, "地址转换"}, {ID_ADD_SECTION, "添加区段"}}},
      {IDR_MENU_TABLE, "弹出菜单2", {{ID_ADDRESS_CONVERT, "地址转换"}}},
      {IDR_MENU_OPEN, "弹出菜单3", {{ID_OPEN_FILE, "打开…"}}},
      {IDR_MENU_BYTES, "弹出菜单4", {{ID_VIEW_BYTES, "在十六进制中查看"}}},
      {IDR_MENU_VIEWS, "弹出菜单5", {{ID_SHOW_RICH, "Rich 头"}, {ID_SHOW_OVERLAY, "附加数据"}}},
  };
  return menus;
}

// Each entry ties a letter to one dialog, so the same key can mean something else in another. The
// letters are uppercase, equal to the Windows virtual-key codes. Ctrl is not part of an entry;
// code that turns these into shortcuts has to add it.
constexpr std::array<Accelerator, 3> kAccelerators = {{{IDD_MORVANE_DIALOG, 'O', ID_OPEN_FILE},
                                                       {IDD_BYTE_VIEW, 'G', ID_BYTES_GOTO},
                                                       {IDD_BYTE_VIEW, 'C', ID_BYTES_COPY}}};

// A 5 x 7 pixel font for the two letters of the icon.
constexpr std::array<const char*, 7> kLetterP = {"####.", "#...#", "#...#", "####.",
                                                 "#....", "#....", "#...."};
// Each row needs at least five characters, because the drawing loop reads columns 0 to 4 without
// checking the length. Only '#' paints; any other character leaves the page colour.
constexpr std::array<const char*, 7> kLetterE = {"#####", "#....", "#....", "####.",
                                                 "#....", "#....", "#####"};

// Paints in layers: transparent background, then the page, then the letters over it. The order
// matters, since a later pixel simply replaces an earlier one.
std::vector<std::uint32_t> DrawIcon() {
  // Pixels are 0xAARRGGBB, so zero is fully transparent and whatever is not painted lets the
  // background through.
  std::vector<std::uint32_t> pixels(kIconSize * kIconSize, 0x00000000);
  // Rows are stored one after another from the top: pixel (4, 1) is at index kIconSize + 4. There
  // is no bounds check, and the page reaches x = 27 and y = 30, so kIconSize must be at least 31.
  auto set = [&](int x, int y, std::uint32_t argb) {
    pixels[static_cast<std::size_t>(y) * kIconSize + static_cast<std::size_t>(x)] = argb;
  };
  // A page with a folded corner, blue, with "PE" in white.
  for (int y = 1; y < 31; ++y)
    for (int x = 4; x < 28; ++x) {
      // Cuts the top right corner along a diagonal. In row 1 the columns from 21 on are left out,
      // in row 7 only column 27, and from row 8 on none.
      const bool corner = x - 20 > y - 1;
      if (corner) continue;
      // The last test draws the fold itself, from (20, 1) down to (27, 8), where it meets the
      // right border; without it the cut would have no outline.
      const bool edge = x == 4 || x == 27 || y == 1 || y == 30 || x - 20 == y - 1;
      set(x, y, edge ? 0xFF0B3D91 : 0xFF2F6FD6);
    }
  // Each font row is painted twice, so a 5 x 7 glyph becomes 5 wide and 14 high. The loops rely on
  // seven rows, the size fixed by the parameter's type.
  auto letter = [&](const std::array<const char*, 7>& rows, int left, int top) {
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (rows[static_cast<std::size_t>(r)][c] == '#')
          for (int dy = 0; dy < 2; ++dy) set(left + c, top + r * 2 + dy, 0xFFFFFFFF);
  };
  // The P covers columns 9 to 13 and the E columns 17 to 21, both in rows 10 to 23, which is below
  // the fold and inside the border.
  letter(kLetterP, 9, 10);
  letter(kLetterE, 17, 10);
  return pixels;
}

}  // namespace

const std::vector<DialogTemplate>& DialogTemplates() {
  return Dialogs();
}

// Returns a fresh list in table order, which the caller may sort or change without touching the
// templates.
std::vector<int> DialogTemplateIds() {
  std::vector<int> ids;
  ids.reserve(Dialogs().size());
  for (const auto& dialog : Dialogs()) ids.push_back(dialog.id);
  return ids;
}

// The first match wins, so a second template with the same id would never be found. The pointer
// leads into the static table: it stays valid, and the caller must not delete it. An unknown id
// gives null, which callers have to check.
const DialogTemplate* FindDialogTemplate(int id) {
  for (const auto& dialog : Dialogs())
    if (dialog.id == id) return &dialog;
  return nullptr;
}

// Same contract as FindDialogTemplate, over the menu table.
const MenuTemplate* FindMenu(int id) {
  for (const auto& menu : Menus())
    if (menu.id == id) return &menu;
  return nullptr;
}

// Copies the matching entries in table order: IDD_BYTE_VIEW gives the G and C entries, while a
// dialog without shortcuts, such as IDD_CALC, gives an empty list.
std::vector<Accelerator> AcceleratorsOf(int dialogId) {
  std::vector<Accelerator> found;
  for (const Accelerator& accelerator : kAccelerators)
    if (accelerator.dialogId == dialogId) found.push_back(accelerator);
  return found;
}

// An unknown id gives an empty string rather than an error. In the text, & marks the letter after
// it as the access key when a menu shows it.
std::string LoadResourceString(int id) {
  if (id == IDS_ABOUTBOX) return "关于 Morvane(&A)...";
  return {};
}

// These are the window class names under which Windows registers the controls, so they must be
// kept to the letter.
const char* ControlClassName(ControlClass kind) {
  switch (kind) {
    case ControlClass::ListView:
      return "SysListView32";
    case ControlClass::TreeView:
      return "SysTreeView32";
    case ControlClass::Edit:
      return "Edit";
    case ControlClass::Button:
      return "Button";
    case ControlClass::Static:
    // Windows has no separate icon class: an icon is a static control, and the SS::ICON style in
    // its record is what makes it show a picture.
    case ControlClass::Icon:
      return "Static";
  }
  // Reached only by a value that no case names. With no default branch, a compiler that checks
  // switches over enums can point out a kind added without a case.
  return "";
}

// The icon is drawn on the first call and the same pixels are shared by later ones.
const std::vector<std::uint32_t>& ApplicationIconPixels() {
  static const std::vector<std::uint32_t> pixels = DrawIcon();
  return pixels;
}

}  // namespace morvane::res
