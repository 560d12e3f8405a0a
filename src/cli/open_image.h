#pragma once
// Opening FILE the way a drop onto the main window does, without the window.

#include <filesystem>

#include "pe/load_failure.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

// Reads the file whole, checks the MZ and PE signatures and refuses a 64-bit image, in the
// order of the drop. Sets filePath and outputPath. Returns None on success, else the first
// failure, whose message is pe::LoadFailureText.
pe::LoadFailure OpenImage(const std::filesystem::path& path, pe::LoadedImage& image);

}  // namespace morvane::cli
