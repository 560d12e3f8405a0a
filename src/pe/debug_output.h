#pragma once
// The channel on which the image writer reports why it failed; front ends route it to the
// debugger output or to standard error.

#include <functional>
#include <string_view>

namespace morvane::pe {

using DebugOutput = std::function<void(std::string_view)>;

}  // namespace morvane::pe
