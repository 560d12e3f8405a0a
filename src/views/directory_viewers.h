#pragma once
// The directory viewers that data-directory rows open, and when a double-click opens them.

#include <optional>
#include <string_view>

#include "pe/loaded_image.h"

namespace morvane::views {

enum class DirectoryViewer { Export, Import, Resource, Relocation, Tls };

// The viewer of a data-directory row, by the row's name; none for the other rows.
std::optional<DirectoryViewer> ViewerOfRow(std::string_view rowName);

// The export viewer needs an export directory that can be placed, the relocation viewer a
// non-zero DataDirectory[5].Size, the TLS and resource viewers a non-zero VirtualAddress in
// DataDirectory[9] and [2]; the import viewer always opens (empty when there are no imports).
bool ViewerOpens(const pe::LoadedImage& image, DirectoryViewer viewer);

}  // namespace morvane::views
