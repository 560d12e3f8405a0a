#pragma once
// Everything `dump` prints for one image: the header tables and what each viewer shows, built
// by the same model builders as the windows.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/view_names.h"
#include "directories/viewer_contents.h"
#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::cli {

using directories::CutCount;
using directories::DumpTally;

// A viewer's note: why one of its walks stopped before its end marker.
struct ViewNote {
  directories::DirectoryViewer viewer;
  std::string text;
};

struct ImageDump {
  bool pe32Plus = false;  // the image's format: PE32+ (64-bit) or PE32
  ViewSet views;          // the parts asked for
  std::vector<std::pair<header_tables::HeaderNode, table::TableModel>>
      headerTables;  // those asked for, in tree order
  // The viewers asked for, in the order of their rows; absent where the viewer would not open. A
  // whole dump of a PE32 image leaves out the PE32+ views (exceptions).
  std::vector<std::pair<directories::DirectoryViewer, std::optional<directories::ViewerContents>>> viewers;
  // What the lower lists spend and what was cut, counted as a writer builds them.
  std::shared_ptr<DumpTally> tally = std::make_shared<DumpTally>();
};

// The upper lists, boxes and trees are built here; the lower lists when a writer asks for them
// (they hold the file's block until they are dropped). With `limited`,
// every list and text of the dump is spent from one directories::OutputBudget::ForFile of the file's
// size, so that the work and the output stay linear in the file whatever it says; without, nothing
// but the longest text is cut.
ImageDump BuildImageDump(const pe::LoadedImage& image, const ViewSet& views, bool limited = true);

// What was cut: texts cut short (cells and boxes) and lists that lost rows. Complete once the dump
// has been written (its lower lists built).
CutCount CountCuts(const ImageDump& dump);

// Every viewer's notes, viewer by viewer in the order of the dump. Complete once the dump has been
// written (its lower lists built).
std::vector<ViewNote> CollectNotes(const ImageDump& dump);

}  // namespace morvane::cli
