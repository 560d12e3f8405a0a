#pragma once
// What a directory viewer shows, in one shape for every viewer: parts in the order a reader meets
// them, each one member of the viewer's JSON object and one block of its text. The command line
// prints these; the windows put the same models into their controls.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "directories/cell_values.h"
#include "directories/lower_lists.h"
#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::directories {

// A viewer's edit box: its control id (the text dump prints the label beside it), the key the
// JSON gives it (the PE/COFF field it shows) and its text.
struct Box {
  int id = 0;
  std::string_view key;
  std::string text;
};
// A viewer's boxes, in the order the viewer fills them.
using Boxes = std::vector<Box>;

// An item of a viewer's tree and the boxes that selecting it fills.
struct TreeNode {
  std::string label;
  Boxes boxes;
  std::vector<TreeNode> children;
};

struct Tree {
  std::vector<int> columns;  // the boxes that each item fills, in order
  std::vector<TreeNode> nodes;
};

// One of: the boxes, a list, the lower list of each row of the list before it, a tree.
struct ViewerPart {
  std::string key;
  std::variant<Boxes, table::TableModel, LowerLists, Tree> value;
  // The columns of the list (or of each lower list) whose JSON gives stable values.
  std::vector<ColumnValues> jsonValues = {};
};

struct ViewerContents {
  std::vector<ViewerPart> parts;
  bool singleList = false;    // the viewer is one list, and its JSON value is that list itself
  std::vector<int> cutBoxes;  // ids of the boxes whose text from the file was cut short
  // Why a walk of the viewer stopped early, beside the notes its lists carry: the model's own
  // (boxes and trees), and those of the lower lists built so far.
  std::vector<std::string> notes;
  std::shared_ptr<std::vector<std::string>> lowerNotes = std::make_shared<std::vector<std::string>>();
};

// What was cut: texts cut short (cells and boxes) and lists that lost rows.
struct CutCount {
  std::size_t texts = 0;
  std::size_t lists = 0;
  // Counts the table's cut cells and whether it lost rows.
  void Add(const table::TableModel& table);
};

// The budget that a dump's lists spend, and the cuts of the lower lists built so far.
struct DumpTally {
  OutputBudget budget = OutputBudget::Unlimited();
  CutCount lowerCuts;
};

// What each viewer shows for the image. The lower lists are built when a writer asks for them; they
// hold the file's block until they are dropped.
using ContentsBuilder = ViewerContents (*)(const pe::LoadedImage& image,
                                           const std::shared_ptr<DumpTally>& tally);
ViewerContents ExportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents ImportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents ResourceContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents RelocationContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents TlsContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents DelayImportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents BoundImportContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents IatContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents LoadConfigContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents DebugContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents CertificateContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents ExceptionContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents ClrContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents RichContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);
ViewerContents OverlayContents(const pe::LoadedImage& image, const std::shared_ptr<DumpTally>& tally);

// The cuts of the upper lists and boxes (the lower lists count theirs in the tally as they are built).
CutCount CountCuts(const ViewerContents& contents);

// Every note of the viewer in the order the text dump prints them: each list's after it, those of
// the lower lists (built so far) after them, the model's last.
std::vector<std::string> Notes(const ViewerContents& contents);

}  // namespace morvane::directories
