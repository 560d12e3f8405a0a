#pragma once
// Everything `dump` prints for one image: the header tables and what each viewer shows, built
// by the same model builders as the windows.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/lower_lists.h"
#include "cli/view_names.h"
#include "pe/loaded_image.h"
#include "table/table_model.h"
#include "viewers/output_budget.h"

namespace morvane::cli {

// A viewer's edit box: its control id (the text dump prints the label beside it), the key the
// JSON gives it (the PE/COFF field it shows) and its text.
struct Box {
  int id = 0;
  std::string_view key;
  std::string text;
};
// A viewer's boxes, in the order the viewer fills them.
using Boxes = std::vector<Box>;

struct ExportDump {
  Boxes boxes;  // the ten boxes of the export directory, DirectoryOffset to AddressOfNameOrdinals
  table::TableModel functions;
  std::vector<int> cutBoxes;  // ids of the boxes whose text from the file was cut short
};

struct ImportDump {
  table::TableModel dlls;
  LowerLists thunks;  // thunks.Build(k): the lower list after clicking row k
};

struct RelocationDump {
  table::TableModel blocks;
  LowerLists entries;  // entries.Build(k): the lower list after clicking block row k
};

struct ResourceNodeDump {
  std::string label;
  Boxes boxes;  // the five boxes of the selected directory and item after selecting this item
  std::vector<ResourceNodeDump> children;
};

struct ResourceDump {
  Boxes root;  // the root directory's two counts
  std::vector<ResourceNodeDump> tree;
};

// What was cut: texts cut short (cells and boxes) and lists that lost rows.
struct CutCount {
  std::size_t texts = 0;
  std::size_t lists = 0;
  // Counts the table's cut cells and whether it lost rows.
  void Add(const table::TableModel& table);
};

// The budget the dump's lists spend, and the cuts of the lower lists built so far.
struct DumpTally {
  viewers::OutputBudget budget = viewers::OutputBudget::Unlimited();
  CutCount lowerCuts;
};

struct ImageDump {
  ViewSet views;                                                 // the parts asked for
  std::vector<std::pair<View, table::TableModel>> headerTables;  // those asked for, in tree order
  // A viewer that was asked for but would not open is absent.
  std::optional<ExportDump> exports;
  std::optional<ImportDump> imports;
  std::optional<ResourceDump> resources;
  std::optional<RelocationDump> relocations;
  std::optional<table::TableModel> tls;
  // What the lower lists spend and what was cut, counted as a writer builds them.
  std::shared_ptr<DumpTally> tally = std::make_shared<DumpTally>();
};

// The upper lists, boxes and trees are built here; the lower lists when a writer asks for them
// (they hold the file's block until they are dropped). With `limited`,
// every list and text of the dump is spent from one viewers::OutputBudget::ForFile of the file's
// size, so that the work and the output stay linear in the file whatever it says; without, nothing
// but the longest text is cut.
ImageDump BuildImageDump(const pe::LoadedImage& image, const ViewSet& views, bool limited = true);

// What was cut: texts cut short (cells and boxes) and lists that lost rows. Complete once the dump
// has been written (its lower lists built).
CutCount CountCuts(const ImageDump& dump);

}  // namespace morvane::cli
