#pragma once
// The parts of an image that `dump` prints: the header tables in the order of the header tree, then
// the directory viewers in the order of their data-directory rows, each named as its list entry
// names it (`--view NAME` and the JSON key).

#include <array>
#include <bitset>
#include <optional>
#include <string_view>
#include <variant>

#include "directories/directory_viewers.h"
#include "header_tables/header_table_list.h"

namespace morvane::cli {

using View = std::variant<header_tables::HeaderNode, directories::DirectoryViewer>;

constexpr std::size_t kViewCount =
    header_tables::kHeaderTables.size() + directories::kDirectoryViewers.size();

// Every view in that order.
extern const std::array<View, kViewCount> kAllViews;

using ViewSet = std::bitset<kViewCount>;

std::string_view ViewName(View view);
std::optional<View> ViewByName(std::string_view name);
// The view's place in kAllViews.
std::size_t ViewIndex(View view);

inline bool IsHeaderTable(View view) {
  return std::holds_alternative<header_tables::HeaderNode>(view);
}

inline bool Contains(const ViewSet& set, View view) {
  return set.test(ViewIndex(view));
}
inline void Add(ViewSet& set, View view) {
  set.set(ViewIndex(view));
}

}  // namespace morvane::cli
