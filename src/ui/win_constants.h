#pragma once
// The numeric values of the window framework that the dialogs' logic states itself in:
// styles, dialog results, message box flags and system command ids. Every front end maps them.

#include <cstdint>

namespace morvane::ui {

// Dialog results and standard command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Window styles.
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
constexpr std::uint32_t DS_MODALFRAME = 0x80;
constexpr std::uint32_t DS_SETFONT = 0x40;
constexpr std::uint32_t DS_FIXEDSYS = 0x0008;
constexpr std::uint32_t WS_EX_RIGHT = 0x00001000;
constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000;
constexpr std::uint32_t WS_EX_ACCEPTFILES = 0x00000010;
constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;

// Control styles.
constexpr std::uint32_t ES_CENTER = 0x0001;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr std::uint32_t ES_READONLY = 0x0800;
constexpr std::uint32_t BS_PUSHBUTTON = 0x0000;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr std::uint32_t SS_LEFT = 0x0000;
constexpr std::uint32_t SS_ICON = 0x0003;
constexpr std::uint32_t LVS_REPORT = 0x0001;
constexpr std::uint32_t LVS_ALIGNLEFT = 0x0800;
constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x00000020;
constexpr std::uint32_t TVS_HASBUTTONS = 0x0001;
constexpr std::uint32_t TVS_HASLINES = 0x0002;
constexpr std::uint32_t TVS_LINESATROOT = 0x0004;
constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x0020;

// Message box flags and results.
constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;

// System menu.
constexpr int IDM_ABOUTBOX = 0x0010;

}  // namespace morvane::ui
