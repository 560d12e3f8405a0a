#pragma once
// The parts of an image that `dump` prints, by the names of its JSON keys and of `--view`.

#include <array>
#include <bitset>
#include <optional>
#include <string_view>

#include "views/header_tables.h"

namespace morvane::cli {

// The six header tables in the order of the header tree, then the five viewers in the order of
// their data-directory rows (0 export, 1 import, 2 resource, 5 base relocation, 9 TLS).
enum class View {
  Dos,
  Nt,
  File,
  Optional,
  Directories,
  Sections,
  Exports,
  Imports,
  Resources,
  Relocations,
  Tls
};

constexpr std::size_t kViewCount = 11;
constexpr std::array<View, kViewCount> kAllViews = {
    View::Dos,     View::Nt,      View::File,      View::Optional,    View::Directories, View::Sections,
    View::Exports, View::Imports, View::Resources, View::Relocations, View::Tls,
};

using ViewSet = std::bitset<kViewCount>;

// "dos", "nt", "file", "optional", "directories", "sections", "exports", "imports",
// "resources", "relocations", "tls".
std::string_view ViewName(View view);
std::optional<View> ViewByName(std::string_view name);
bool IsHeaderTable(View view);
// The header tree's node of a header table.
views::HeaderNode HeaderNodeOf(View headerTable);

inline bool Contains(const ViewSet& set, View view) {
  return set.test(static_cast<std::size_t>(view));
}
inline void Add(ViewSet& set, View view) {
  set.set(static_cast<std::size_t>(view));
}

}  // namespace morvane::cli
