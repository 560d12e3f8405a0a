#pragma once
// `dump` as text: every table with its column titles and every box with its label.

#include <string>

#include "cli/image_dump.h"

namespace morvane::cli {

// Each part under a heading "[name] title", in the order of the header tree and then of the
// data-directory rows; a lower list (thunks, relocation entries) under the row it belongs to.
std::string TextDump(const ImageDump& dump);

}  // namespace morvane::cli
