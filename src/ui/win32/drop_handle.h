#pragma once
// A drop handle (HDROP) built in memory, as a file manager hands one to a window with
// WM_DROPFILES: the command line's file is opened through it.

#include <filesystem>
#include <vector>

#include "ui/win32/win32_api.h"

namespace morvane::ui::win32 {

// A DROPFILES block with wide paths; the window that receives it releases it (DragFinish).
// Null when there is no memory for it.
HDROP MakeDropHandle(const std::vector<std::filesystem::path>& files, POINT point = {0, 0});

}  // namespace morvane::ui::win32
