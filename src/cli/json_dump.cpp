#include "cli/json_dump.h"

namespace morvane::cli {

namespace {

Json Table(const ui::TableModel& table) {
  Json json = Json::object();
  json["columns"] = table.columns;
  json["rows"] = table.rows;
  return json;
}

Json Tables(const std::vector<ui::TableModel>& tables) {
  Json json = Json::array();
  for (const ui::TableModel& table : tables) json.push_back(Table(table));
  return json;
}

Json BoxesJson(const Boxes& boxes) {
  Json json = Json::object();
  for (const auto& [id, text] : boxes) json[std::to_string(id)] = text;
  return json;
}

Json Node(const ResourceNodeDump& node) {
  Json json = Json::object();
  json["label"] = node.label;
  json["boxes"] = BoxesJson(node.boxes);
  Json children = Json::array();
  for (const ResourceNodeDump& child : node.children) children.push_back(Node(child));
  json["children"] = std::move(children);
  return json;
}

Json Viewer(const ImageDump& dump, View viewer) {
  switch (viewer) {
    case View::Exports:
      if (!dump.exports) return nullptr;
      return Json{{"boxes", BoxesJson(dump.exports->boxes)}, {"functions", Table(dump.exports->functions)}};
    case View::Imports:
      if (!dump.imports) return nullptr;
      return Json{{"dlls", Table(dump.imports->dlls)}, {"thunks", Tables(dump.imports->thunks)}};
    case View::Relocations:
      if (!dump.relocations) return nullptr;
      return Json{{"blocks", Table(dump.relocations->blocks)},
                  {"entries", Tables(dump.relocations->entries)}};
    case View::Tls:
      if (!dump.tls) return nullptr;
      return Table(*dump.tls);
    case View::Resources: {
      if (!dump.resources) return nullptr;
      Json tree = Json::array();
      for (const ResourceNodeDump& node : dump.resources->tree) tree.push_back(Node(node));
      return Json{{"root", BoxesJson(dump.resources->root)}, {"tree", std::move(tree)}};
    }
    default:
      return nullptr;
  }
}

}  // namespace

Json DumpToJson(std::string_view path, const ImageDump& dump) {
  Json views = Json::object();
  for (const auto& [view, table] : dump.headerTables) views[std::string(ViewName(view))] = Table(table);
  Json viewers = Json::object();
  // The order of the JSON shape: exports, imports, relocations, tls, resources.
  for (const View viewer : {View::Exports, View::Imports, View::Relocations, View::Tls, View::Resources})
    if (Contains(dump.views, viewer)) viewers[std::string(ViewName(viewer))] = Viewer(dump, viewer);
  Json json = Json::object();
  json["path"] = std::string(path);
  json["views"] = std::move(views);
  json["viewers"] = std::move(viewers);
  return json;
}

Json ErrorToJson(std::string_view path, std::string_view message) {
  Json json = Json::object();
  json["path"] = std::string(path);
  json["error"] = std::string(message);
  return json;
}

std::string JsonText(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace morvane::cli
