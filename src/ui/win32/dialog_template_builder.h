#pragma once
// A dialog template of src/res as the extended in-memory template (DLGTEMPLATEEX) that the
// system's dialog manager creates windows from.

#include <cstdint>
#include <vector>

#include "res/resources.h"

namespace morvane::ui::win32 {

// The template's bytes, in 32-bit words so that the block starts on a DWORD boundary. The
// icon control has no text: its icon is set once the window exists.
std::vector<std::uint32_t> BuildDialogTemplate(const res::DialogTemplate& dialogTemplate);

// The style a control window is created with: the template's, plus LVS_OWNERDATA on a list view,
// whose rows live in the front end rather than in the control.
std::uint32_t CreatedControlStyle(const res::ControlTemplate& control);

}  // namespace morvane::ui::win32
