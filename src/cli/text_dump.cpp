#include "cli/text_dump.h"

#include <cstdint>

#include "cli/box_labels.h"
#include "cli/terminal_text.h"
#include "cli/text_table.h"
#include "res/resource_ids.h"
#include "res/resources.h"
#include "viewers/resource_model.h"

namespace morvane::cli {

namespace {

int ViewerDialog(View viewer) {
  switch (viewer) {
    case View::Exports:
      return res::IDD_EXPORT;
    case View::Imports:
      return res::IDD_IMPORT;
    case View::Resources:
      return res::IDD_RESOURCE;
    case View::Relocations:
      return res::IDD_RELOCATION;
    case View::Tls:
      return res::IDD_TLS;
    default:
      return 0;
  }
}

std::string ViewerTitle(View viewer) {
  const res::DialogTemplate* dialog = res::FindDialogTemplate(ViewerDialog(viewer));
  return dialog != nullptr ? dialog->caption : std::string();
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
void AppendBoxes(std::string& out, View viewer, const Boxes& boxes) {
  table::TableModel table;
  table.columns = {"", ""};
  for (const Box& box : boxes) table.rows.push_back({BoxLabel(ViewerDialog(viewer), box.id), box.text});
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

void AppendTable(std::string& out, const table::TableModel& table) {
  AppendTextTable(out, table);
  AppendCutNote(out, table);
}

void AppendResourceNode(table::TableModel& table, const ResourceNodeDump& node, int depth) {
  std::vector<std::string> row{std::string(2 * static_cast<std::size_t>(depth), ' ') + node.label};
  for (const Box& box : node.boxes) row.push_back(box.text);
  table.rows.push_back(std::move(row));
  for (const ResourceNodeDump& child : node.children) AppendResourceNode(table, child, depth + 1);
}

void AppendResources(std::string& out, const ResourceDump& resources) {
  AppendBoxes(out, View::Resources, resources.root);
  out += '\n';
  table::TableModel tree;
  tree.columns.push_back(ViewerTitle(View::Resources));
  using namespace viewers::resource_box;
  for (const int box : {kSelectedNamedEntries, kSelectedIdEntries, kItemRva, kItemFoa, kItemSize})
    tree.columns.push_back(BoxLabel(res::IDD_RESOURCE, box));
  for (const ResourceNodeDump& node : resources.tree) AppendResourceNode(tree, node, 0);
  AppendTextTable(out, tree);
}

// A lower list under the upper-list row it belongs to, named by that row's first cell.
void AppendLowerLists(std::string& out, View viewer, const table::TableModel& upper,
                      const LowerLists& lower) {
  for (std::size_t k = 0; k < lower.size(); ++k) {
    AppendHeading(out, viewer,
                  ViewerTitle(viewer) + " / " +
                      (k < upper.rows.size() && !upper.rows[k].empty() ? upper.rows[k][0] : ""));
    AppendTable(out, lower.Build(k));
  }
}

void AppendViewer(std::string& out, const ImageDump& dump, View viewer) {
  AppendHeading(out, viewer, ViewerTitle(viewer));
  switch (viewer) {
    case View::Exports:
      if (!dump.exports) break;
      AppendBoxes(out, viewer, dump.exports->boxes);
      for (const int box : dump.exports->cutBoxes)
        out += "(truncated: the text of " + BoxLabel(ViewerDialog(viewer), box) + " is cut short)\n";
      out += '\n';
      AppendTable(out, dump.exports->functions);
      return;
    case View::Imports:
      if (!dump.imports) break;
      AppendTable(out, dump.imports->dlls);
      AppendLowerLists(out, viewer, dump.imports->dlls, dump.imports->thunks);
      return;
    case View::Resources:
      if (!dump.resources) break;
      AppendResources(out, *dump.resources);
      return;
    case View::Relocations:
      if (!dump.relocations) break;
      AppendTextTable(out, dump.relocations->blocks);
      AppendLowerLists(out, viewer, dump.relocations->blocks, dump.relocations->entries);
      return;
    case View::Tls:
      if (!dump.tls) break;
      AppendTextTable(out, *dump.tls);
      return;
    default:
      return;
  }
  out += "(the viewer does not open for this image)\n";
}

}  // namespace

std::string TextDump(const ImageDump& dump) {
  std::string out;
  for (const auto& [view, table] : dump.headerTables) {
    AppendHeading(out, view, views::HeaderNodeText(HeaderNodeOf(view)));
    AppendTextTable(out, table);
  }
  for (const View view : kAllViews)
    if (!IsHeaderTable(view) && Contains(dump.views, view)) AppendViewer(out, dump, view);
  return out;
}

}  // namespace morvane::cli
