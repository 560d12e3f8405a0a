#pragma once
// Everything `dump` prints for one image: the header tables and what each viewer shows, built
// by the same model builders as the windows.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/view_names.h"
#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::cli {

// {control id, text} of a viewer's edit boxes, in the order the viewer fills them.
using Boxes = std::vector<std::pair<int, std::string>>;

struct ExportDump {
  Boxes boxes;  // the ten boxes 1014, 1016, 1023, 1015, 1018, 1022, 1021, 1020, 1019, 1017
  table::TableModel functions;
  std::vector<int> cutBoxes;  // boxes whose text from the file was cut short
};

struct ImportDump {
  table::TableModel dlls;
  std::vector<table::TableModel> thunks;  // thunks[k]: the lower list after clicking row k
};

struct RelocationDump {
  table::TableModel blocks;
  std::vector<table::TableModel> entries;  // entries[k]: the lower list after clicking block row k
};

struct ResourceNodeDump {
  std::string label;
  Boxes boxes;  // boxes 1031, 1017, 1032, 1033, 1034 after selecting this item
  std::vector<ResourceNodeDump> children;
};

struct ResourceDump {
  Boxes root;  // boxes 1029 and 1030
  std::vector<ResourceNodeDump> tree;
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
  // The output budget ran out: lists or texts were cut for want of it, not only at their limits.
  bool budgetSpent = false;
};

// The image must be open (Load succeeded). With `limited`, every list and text of the dump is
// spent from one viewers::OutputBudget::ForFile of the file's size, so that the work and the output
// stay linear in the file whatever it says; without, nothing but the longest text is cut.
ImageDump BuildImageDump(const pe::LoadedImage& image, const ViewSet& views, bool limited = true);

// What was cut: texts cut short (cells and boxes) and lists that lost rows.
struct CutCount {
  std::size_t texts = 0;
  std::size_t lists = 0;
};
CutCount CountCuts(const ImageDump& dump);

}  // namespace morvane::cli
