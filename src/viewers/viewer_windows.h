#pragma once
// The window of each directory viewer, made for a platform.

#include <memory>

#include "directories/directory_viewers.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

// Null for a viewer that only the command line shows.
std::unique_ptr<ViewerDialog> MakeViewerWindow(directories::DirectoryViewer viewer, ui::Platform& platform);

}  // namespace morvane::viewers
