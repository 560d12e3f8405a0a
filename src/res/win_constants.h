#pragma once
// The numeric values of the window framework that the templates and the dialogs' logic are written
// in: window and control styles, dialog results and message box flags. Every front end maps them.
// Each group is a namespace named after its Win32 prefix (WS::POPUP for WS_POPUP), so that these
// names never meet the macros of <windows.h>.

#include <cstdint>

namespace morvane::res {

// Dialog results and the standard command ids of Enter and Esc.
namespace ID {
constexpr int OK = 1;
constexpr int CANCEL = 2;
constexpr int ABORT = 3;
constexpr int RETRY = 4;
constexpr int IGNORE_ = 5;  // IDIGNORE; <windows.h> takes the plain name as a macro
constexpr int YES = 6;
constexpr int NO = 7;
constexpr int TRYAGAIN = 10;
constexpr int CONTINUE = 11;
}  // namespace ID

// Window styles.
namespace WS {
constexpr std::uint32_t POPUP = 0x80000000;
constexpr std::uint32_t CHILD = 0x40000000;
constexpr std::uint32_t MINIMIZE = 0x20000000;
constexpr std::uint32_t VISIBLE = 0x10000000;
constexpr std::uint32_t CAPTION = 0x00C00000;
constexpr std::uint32_t BORDER = 0x00800000;
constexpr std::uint32_t VSCROLL = 0x00200000;
constexpr std::uint32_t HSCROLL = 0x00100000;
constexpr std::uint32_t SYSMENU = 0x00080000;
constexpr std::uint32_t THICKFRAME = 0x00040000;
constexpr std::uint32_t GROUP = 0x00020000;        // on a control
constexpr std::uint32_t MINIMIZEBOX = 0x00020000;  // on a window
constexpr std::uint32_t TABSTOP = 0x00010000;      // on a control
constexpr std::uint32_t MAXIMIZEBOX = 0x00010000;  // on a window
}  // namespace WS

namespace WS_EX {
constexpr std::uint32_t ACCEPTFILES = 0x00000010;
constexpr std::uint32_t CLIENTEDGE = 0x00000200;
constexpr std::uint32_t RIGHT = 0x00001000;
constexpr std::uint32_t APPWINDOW = 0x00040000;
}  // namespace WS_EX

// Dialog template styles.
namespace DS {
constexpr std::uint32_t FIXEDSYS = 0x0008;
constexpr std::uint32_t SETFONT = 0x0040;
constexpr std::uint32_t MODALFRAME = 0x0080;
}  // namespace DS

// Control styles.
namespace ES {
constexpr std::uint32_t CENTER = 0x0001;
constexpr std::uint32_t RIGHT = 0x0002;
constexpr std::uint32_t AUTOHSCROLL = 0x0080;
constexpr std::uint32_t READONLY = 0x0800;
}  // namespace ES

namespace BS {
constexpr std::uint32_t PUSHBUTTON = 0x0000;
constexpr std::uint32_t DEFPUSHBUTTON = 0x0001;
constexpr std::uint32_t AUTOCHECKBOX = 0x0003;  // a check box that a click checks and clears
constexpr std::uint32_t TYPEMASK = 0x000F;      // the bits that say which kind of button
}  // namespace BS

namespace SS {
constexpr std::uint32_t LEFT = 0x0000;
constexpr std::uint32_t ICON = 0x0003;
}  // namespace SS

namespace LVS {
constexpr std::uint32_t REPORT = 0x0001;
constexpr std::uint32_t ALIGNLEFT = 0x0800;
// In a template: the dialog gives the rows as they are drawn (ui::VirtualListView).
constexpr std::uint32_t OWNERDATA = 0x1000;
}  // namespace LVS

namespace LVS_EX {
constexpr std::uint32_t FULLROWSELECT = 0x00000020;
}  // namespace LVS_EX

namespace TVS {
constexpr std::uint32_t HASBUTTONS = 0x0001;
constexpr std::uint32_t HASLINES = 0x0002;
constexpr std::uint32_t LINESATROOT = 0x0004;
constexpr std::uint32_t SHOWSELALWAYS = 0x0020;
}  // namespace TVS

// Message box buttons and icons.
namespace MB {
// The buttons: the low four bits.
constexpr unsigned OK = 0x00000000;
constexpr unsigned OKCANCEL = 0x00000001;
constexpr unsigned ABORTRETRYIGNORE = 0x00000002;
constexpr unsigned YESNOCANCEL = 0x00000003;
constexpr unsigned YESNO = 0x00000004;
constexpr unsigned RETRYCANCEL = 0x00000005;
constexpr unsigned CANCELTRYCONTINUE = 0x00000006;
constexpr unsigned TYPEMASK = 0x0000000F;
constexpr unsigned ICONHAND = 0x00000010;
constexpr unsigned ICONQUESTION = 0x00000020;
constexpr unsigned ICONEXCLAMATION = 0x00000030;
constexpr unsigned ICONASTERISK = 0x00000040;
}  // namespace MB

}  // namespace morvane::res
