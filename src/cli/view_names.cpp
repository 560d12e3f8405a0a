/*
 * Builds the list of views once, header tables before directory viewers, and translates between
 * views, names and places in that list. ViewByName searches the list using the names ViewName
 * takes from the entries, while ViewIndex computes a place without searching.
 */
#include "cli/view_names.h"

namespace morvane::cli {

namespace {

struct NameOf {
  std::string_view operator()(header_tables::HeaderNode node) const {
    return header_tables::EntryOf(node).name;
  }
  std::string_view operator()(directories::DirectoryViewer viewer) const {
    return directories::EntryOf(viewer).name;
  }
};

std::array<View, kViewCount> AllViews() {
  std::array<View, kViewCount> views{};
  std::size_t k = 0;
  for (const auto& entry : header_tables::kHeaderTables) views[k++] = entry.node;
  for (const auto& entry : directories::kDirectoryViewers) views[k++] = entry.viewer;
  return views;
}

}  // namespace

const std::array<View, kViewCount> kAllViews = AllViews();

std::string_view ViewName(View view) {
  return std::visit(NameOf{}, view);
}

std::optional<View> ViewByName(std::string_view name) {
  for (const View view : kAllViews)
    if (ViewName(view) == name) return view;
  return std::nullopt;
}

// Relies on each enumerator's value being its entry's place in its own list; otherwise ViewSet
// bits and kAllViews would disagree.
std::size_t ViewIndex(View view) {
  if (const auto* node = std::get_if<header_tables::HeaderNode>(&view))
    return static_cast<std::size_t>(*node);
  return header_tables::kHeaderTables.size() +
         static_cast<std::size_t>(std::get<directories::DirectoryViewer>(view));
}

}  // namespace morvane::cli
