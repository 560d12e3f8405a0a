#pragma once
// The label a viewer's dialog template shows beside an edit box, for the text dump.

#include <string>

namespace morvane::cli {

// The static label that stands left of the box on its line (the nearest by vertical centre);
// the box id in decimal when the template has no such label.
std::string BoxLabel(int dialogId, int boxId);

}  // namespace morvane::cli
