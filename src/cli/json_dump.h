#pragma once
// `dump --json`: one JSON object per image, or the object that says why it did not open.

#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/image_dump.h"
#include "cli/open_failure.h"

namespace morvane::cli {

using Json = nlohmann::ordered_json;  // keys keep the order of the windows

// The shape of the JSON output (docs/dump.schema.json), in every object as "schema". Raised when a
// key is renamed or removed, so that a reader can tell which shape it has.
constexpr int kJsonSchema = 4;

// Writes {"schema": 4, "path": ..., "views": {...}, "viewers": {...}} and a newline. A TABLE is
// {"columns": [TITLE, ...], "keys": [KEY, ...], "rows": [{KEY: CELL, ...}, ...]}: the window's titles,
// and the stable English key of each column (TableModel::keys) by which every row names its cells; a
// viewer's boxes are keyed by the PE/COFF field they show; a viewer that would not open is null;
// parts not asked for are left out. Written a table at a time, so that the JSON values of a large
// image are never all held at once.
void WriteDumpJson(std::ostream& out, std::string_view path, const ImageDump& dump);
// The same JSON and newline, added to the end of `text`.
void AppendDumpJson(std::string& text, std::string_view path, const ImageDump& dump);
// {"schema": 4, "path": ..., "error": MESSAGE, "reason": REASON}: a file that did not open.
Json ErrorToJson(std::string_view path, const OpenRefusal& refusal);
// UTF-8 on one line; a byte sequence that is not UTF-8 (a path, say) becomes U+FFFD.
std::string JsonText(const Json& json);

}  // namespace morvane::cli
