#include "cli/text_dump.h"

#include <cstdint>

#include "cli/box_labels.h"
#include "cli/terminal_text.h"
#include "cli/text_table.h"
#include "header_tables/header_tables.h"
#include "res/resources.h"

namespace morvane::cli {

namespace {

using directories::Boxes;
using directories::DirectoryViewerEntry;

// The window's caption; a viewer without a window goes by its data-directory row, else its name.
std::string ViewerTitle(const DirectoryViewerEntry& viewer) {
  const res::DialogTemplate* dialog = res::FindDialogTemplate(viewer.dialog);
  if (dialog != nullptr) return dialog->caption;
  return viewer.row ? header_tables::DataDirectoryName(*viewer.row) : std::string(viewer.name);
}

void AppendHeading(std::string& out, View view, const std::string& title) {
  if (!out.empty()) out += '\n';
  out += '[';
  out += ViewName(view);
  out += "] ";
  out += TerminalText(title);  // a lower list's heading names its row: a text from the file
  out += '\n';
}

// Boxes as a table of label and text, without titles: on screen they are not a list.
void AppendBoxes(std::string& out, const DirectoryViewerEntry& viewer, const Boxes& boxes) {
  table::TableModel table;
  table.columns = {"", ""};
  for (const directories::Box& box : boxes) table.rows.push_back({BoxLabel(viewer.dialog, box.id), box.text});
  std::string lines;
  AppendTextTable(lines, table);
  out.append(lines, lines.find('\n') + 1);  // without the empty title line
}

// A line under a table that was cut, saying what is missing.
void AppendCutNote(std::string& out, const table::TableModel& table) {
  if (!table.cutCells.empty()) {
    out += "(truncated: texts cut short in row";
    out += table.cutCells.size() > 1 ? "s" : "";
    constexpr std::size_t kRowsNamed = 8;
    std::size_t named = 0, last = SIZE_MAX;
    for (const auto& cell : table.cutCells) {
      if (cell.first == last) continue;
      last = cell.first;
      if (named++ == kRowsNamed) {
        out += " ...";
        break;
      }
      out += ' ';
      out += std::to_string(cell.first + 1);
    }
    out += ")\n";
  }
  if (table.rowsCut)
    out += "(truncated: the rest of this list is beyond the output budget; --no-limit shows it)\n";
}

// A line per note, saying why a walk of the viewer stopped early.
void AppendNotes(std::string& out, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) out += "(note: " + note + ")\n";
}

// A viewer's list, with what was cut and why its walk stopped early.
void AppendTable(std::string& out, const table::TableModel& table) {
  AppendTextTable(out, table);
  AppendCutNote(out, table);
  AppendNotes(out, table.notes);
}

void AppendTreeNode(table::TableModel& table, const directories::TreeNode& node, int depth) {
  std::vector<std::string> row{std::string(2 * static_cast<std::size_t>(depth), ' ') + node.label};
  for (const directories::Box& box : node.boxes) row.push_back(box.text);
  table.rows.push_back(std::move(row));
  for (const directories::TreeNode& child : node.children) AppendTreeNode(table, child, depth + 1);
}

// A tree as one table: each item indented under its parent, beside the boxes it fills.
void AppendTree(std::string& out, const DirectoryViewerEntry& viewer, const directories::Tree& tree) {
  table::TableModel table;
  table.columns.push_back(ViewerTitle(viewer));
  for (const int box : tree.columns) table.columns.push_back(BoxLabel(viewer.dialog, box));
  for (const directories::TreeNode& node : tree.nodes) AppendTreeNode(table, node, 0);
  AppendTextTable(out, table);
}

// A lower list under the upper-list row it belongs to, named by that row's first cell.
void AppendLowerLists(std::string& out, const DirectoryViewerEntry& viewer, const table::TableModel* upper,
                      const directories::LowerLists& lower) {
  for (std::size_t k = 0; k < lower.size(); ++k) {
    const bool named = upper != nullptr && k < upper->rows.size() && !upper->rows[k].empty();
    AppendHeading(out, viewer.viewer, ViewerTitle(viewer) + " / " + (named ? upper->rows[k][0] : ""));
    AppendTable(out, lower.Build(k));
  }
}

void AppendViewer(std::string& out, const DirectoryViewerEntry& viewer,
                  const std::optional<directories::ViewerContents>& contents) {
  AppendHeading(out, viewer.viewer, ViewerTitle(viewer));
  if (!contents) {
    out += "(the viewer does not open for this image)\n";
    return;
  }
  const table::TableModel* upper = nullptr;  // the list whose rows the next lower lists belong to
  for (const directories::ViewerPart& part : contents->parts) {
    if (const auto* boxes = std::get_if<Boxes>(&part.value)) {
      AppendBoxes(out, viewer, *boxes);
      for (const int box : contents->cutBoxes)
        out += "(truncated: the text of " + BoxLabel(viewer.dialog, box) + " is cut short)\n";
      out += '\n';
    } else if (const auto* table = std::get_if<table::TableModel>(&part.value)) {
      AppendTable(out, *table);
      upper = table;
    } else if (const auto* lower = std::get_if<directories::LowerLists>(&part.value)) {
      AppendLowerLists(out, viewer, upper, *lower);
    } else if (const auto* tree = std::get_if<directories::Tree>(&part.value)) {
      AppendTree(out, viewer, *tree);
    }
  }
  AppendNotes(out, contents->notes);
}

}  // namespace

std::string TextDump(const ImageDump& dump) {
  std::string out;
  for (const auto& [view, table] : dump.headerTables) {
    AppendHeading(out, view, header_tables::EntryOf(view).treeText);
    AppendTextTable(out, table);
  }
  for (const auto& [viewer, contents] : dump.viewers)
    AppendViewer(out, directories::EntryOf(viewer), contents);
  return out;
}

}  // namespace morvane::cli
