#include "cli/json_dump.h"

namespace morvane::cli {

namespace {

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

// A TABLE a row at a time: the JSON values of one row are all that is held at once.
void WriteTable(std::ostream& out, const table::TableModel& table) {
  out << "{\"columns\":" << JsonText(table.columns) << ",\"rows\":[";
  for (std::size_t r = 0; r < table.rows.size(); ++r) out << (r > 0 ? "," : "") << JsonText(table.rows[r]);
  out << "]}";
}

// Writes the members of one object: a comma before every key but the first.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::ostream& out) : out_(out) { out_ << '{'; }
  ~ObjectWriter() { out_ << '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  std::ostream& Key(std::string_view key) {
    if (!first_) out_ << ',';
    first_ = false;
    return out_ << JsonText(Json(std::string(key))) << ':';
  }
  void Member(std::string_view key, const Json& value) { Key(key) << JsonText(value); }
  void Member(std::string_view key, const table::TableModel& table) { WriteTable(Key(key), table); }

 private:
  std::ostream& out_;
  bool first_ = true;
};

void WriteTables(std::ostream& out, const std::vector<table::TableModel>& tables) {
  out << '[';
  for (std::size_t k = 0; k < tables.size(); ++k) {
    if (k > 0) out << ',';
    WriteTable(out, tables[k]);
  }
  out << ']';
}

void WriteViewer(ObjectWriter& viewers, std::ostream& out, const ImageDump& dump, View viewer) {
  const std::string key(ViewName(viewer));
  switch (viewer) {
    case View::Exports: {
      if (!dump.exports) break;
      viewers.Key(key);
      ObjectWriter exports(out);
      exports.Member("boxes", BoxesJson(dump.exports->boxes));
      exports.Member("functions", dump.exports->functions);
      return;
    }
    case View::Imports: {
      if (!dump.imports) break;
      viewers.Key(key);
      ObjectWriter imports(out);
      imports.Member("dlls", dump.imports->dlls);
      imports.Key("thunks");
      WriteTables(out, dump.imports->thunks);
      return;
    }
    case View::Relocations: {
      if (!dump.relocations) break;
      viewers.Key(key);
      ObjectWriter relocations(out);
      relocations.Member("blocks", dump.relocations->blocks);
      relocations.Key("entries");
      WriteTables(out, dump.relocations->entries);
      return;
    }
    case View::Tls:
      if (!dump.tls) break;
      viewers.Member(key, *dump.tls);
      return;
    case View::Resources: {
      if (!dump.resources) break;
      Json tree = Json::array();
      for (const ResourceNodeDump& node : dump.resources->tree) tree.push_back(Node(node));
      viewers.Member(key, Json{{"root", BoxesJson(dump.resources->root)}, {"tree", std::move(tree)}});
      return;
    }
    default:
      break;
  }
  viewers.Member(key, nullptr);
}

}  // namespace

void WriteDumpJson(std::ostream& out, std::string_view path, const ImageDump& dump) {
  {
    ObjectWriter top(out);
    top.Member("path", std::string(path));
    top.Key("views");
    {
      ObjectWriter views(out);
      for (const auto& [view, table] : dump.headerTables) views.Member(ViewName(view), table);
    }
    top.Key("viewers");
    ObjectWriter viewers(out);
    // The order of the JSON shape: exports, imports, relocations, tls, resources.
    for (const View viewer : {View::Exports, View::Imports, View::Relocations, View::Tls, View::Resources})
      if (Contains(dump.views, viewer)) WriteViewer(viewers, out, dump, viewer);
  }
  out << '\n';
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
