#pragma once
// `dump --json`: one JSON object per image, or the object that says why it did not open.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/image_dump.h"

namespace morvane::cli {

using Json = nlohmann::ordered_json;  // keys keep the order of the windows

// {"path": ..., "views": {...}, "viewers": {...}}: a TABLE is {"columns": [...], "rows": [[...]]};
// a viewer that would not open is null; parts not asked for are left out.
Json DumpToJson(std::string_view path, const ImageDump& dump);
// {"path": ..., "error": ...}
Json ErrorToJson(std::string_view path, std::string_view message);
// UTF-8 on one line; a byte sequence that is not UTF-8 (a path, say) becomes U+FFFD.
std::string JsonText(const Json& json);

}  // namespace morvane::cli
