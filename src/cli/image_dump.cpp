#include "cli/image_dump.h"

#include "directories/directory_viewers.h"
#include "header_tables/header_table_list.h"

namespace morvane::cli {

ImageDump BuildImageDump(const pe::LoadedImage& image, const ViewSet& views, bool limited) {
  ImageDump dump;
  if (limited) dump.tally->budget = directories::OutputBudget::ForFile(image.fileSize());
  dump.views = views;
  dump.pe32Plus = image.layout().pe32Plus();
  for (const header_tables::HeaderTableEntry& entry : header_tables::kHeaderTables)
    if (Contains(views, entry.node)) dump.headerTables.emplace_back(entry.node, entry.build(image));
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers) {
    if (!Contains(views, entry.viewer)) continue;
    // A whole dump of a PE32 image leaves out the views that only a PE32+ image has, so that it
    // reads as it always has; one asked for by name is there, empty.
    if (entry.opens == directories::OpensWhen::Pe32PlusPlaced && !dump.pe32Plus && views.all()) continue;
    std::optional<directories::ViewerContents> contents;
    if (directories::ViewerOpens(image, entry)) contents = entry.contents(image, dump.tally);
    dump.viewers.emplace_back(entry.viewer, std::move(contents));
  }
  return dump;
}

CutCount CountCuts(const ImageDump& dump) {
  CutCount count = dump.tally->lowerCuts;
  for (const auto& [viewer, contents] : dump.viewers) {
    if (!contents) continue;
    const CutCount upper = directories::CountCuts(*contents);
    count.texts += upper.texts;
    count.lists += upper.lists;
  }
  return count;
}

std::vector<ViewNote> CollectNotes(const ImageDump& dump) {
  std::vector<ViewNote> notes;
  for (const auto& [viewer, contents] : dump.viewers)
    if (contents)
      for (std::string& text : directories::Notes(*contents)) notes.push_back({viewer, std::move(text)});
  return notes;
}

}  // namespace morvane::cli
