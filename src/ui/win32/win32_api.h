#pragma once
// <windows.h>, the common controls, the common file dialog and the shell's file drop, for the files of the
// Win32 front end only: no shared header includes this.

#include "ui/dialog.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The common controls and the shell need <windows.h> first.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
