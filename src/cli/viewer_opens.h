#pragma once
// Which directory viewers a double-click on their data-directory row opens.

#include "cli/view_names.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

// The main window's rules (views::ViewerOpens) for the views that are viewers; false for the others.
bool ViewerOpens(const pe::LoadedImage& image, View viewer);

}  // namespace morvane::cli
