#pragma once
// Which directory viewers a double-click on their data-directory row opens.

#include "cli/view_names.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

// The main window's rules: the export viewer needs an export directory that can be placed, the
// relocation viewer a non-zero DataDirectory[5].Size, the TLS and resource viewers a non-zero
// VirtualAddress in DataDirectory[9] and [2]; the import viewer always opens. False for a view
// that is not a viewer.
bool ViewerOpens(const pe::LoadedImage& image, View viewer);

}  // namespace morvane::cli
