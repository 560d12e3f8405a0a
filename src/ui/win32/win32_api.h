#pragma once
// <windows.h>, the common controls and the shell's file drop, for the files of the Win32 front
// end only: no shared header includes this.

// The widget layer first: its method names must be read before <windows.h> makes the
// functions of the same names (SetWindowText, MessageBox, ...) into macros.
#include "ui/dialog.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#undef MessageBox
#undef OutputDebugString
#undef SetWindowText
#undef GetWindowText
#undef SetDlgItemText
#undef GetDlgItemText
