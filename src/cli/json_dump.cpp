#include "cli/json_dump.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <vector>

namespace morvane::cli {

namespace {

Json BoxesJson(const directories::Boxes& boxes) {
  Json json = Json::object();
  for (const directories::Box& box : boxes) json[std::string(box.key)] = box.text;
  return json;
}

// The JSON key of the box `id` among the viewer's boxes.
std::string_view KeyOf(const directories::ViewerContents& contents, int id) {
  for (const directories::ViewerPart& part : contents.parts)
    if (const auto* boxes = std::get_if<directories::Boxes>(&part.value))
      for (const directories::Box& box : *boxes)
        if (box.id == id) return box.key;
  return {};
}

Json Node(const directories::TreeNode& node) {
  Json json = Json::object();
  json["label"] = node.label;
  json["boxes"] = BoxesJson(node.boxes);
  Json children = Json::array();
  for (const directories::TreeNode& child : node.children) children.push_back(Node(child));
  json["children"] = std::move(children);
  return json;
}

// Where the JSON goes: a text that grows, handed on to a stream in pieces of about 64 KiB when there
// is one, so that a large dump is never held whole and no character goes through the stream alone.
class JsonOut {
 public:
  explicit JsonOut(std::string& text, std::ostream* stream = nullptr) : text_(text), stream_(stream) {
    if (stream_) text_.reserve(kPiece + kPiece / 2);
  }
  ~JsonOut() { Flush(); }
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  JsonOut& operator<<(char c) {
    text_.push_back(c);
    return *this;
  }
  JsonOut& operator<<(std::string_view text) {
    text_.append(text);
    if (stream_ && text_.size() >= kPiece) Flush();
    return *this;
  }
  JsonOut& operator<<(std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

 private:
  void Flush() {
    if (!stream_ || text_.empty()) return;
    stream_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  static constexpr std::size_t kPiece = 64 * 1024;
  std::string& text_;
  std::ostream* stream_;
};

// A JSON string as JsonText writes it. Most cells are numbers in hex and plain names: those are
// written as they stand, and only a text that needs an escape (or may not be UTF-8) goes through
// the JSON library, so that the bytes are the library's either way.
void WriteString(JsonOut& out, const std::string& text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
  });
  if (plain)
    out << '"' << std::string_view(text) << '"';
  else
    out << std::string_view(JsonText(Json(text)));
}

using ColumnValues = std::vector<directories::ColumnValues>;

// The key of column `c`. The models give every column its key (TableModel::SetColumns, checked by
// tests/cli/table_keys_test.cpp); should one be missing, its place still makes a key of its own.
std::string ColumnKey(const table::TableModel& table, std::size_t c) {
  return c < table.keys.size() ? table.keys[c] : "column" + std::to_string(c);
}

// A row as an object: each cell under its column's key, in the column's stable JSON value where the
// column has them. `members` holds each column's `"KEY":`, written once per table.
void WriteRow(JsonOut& out, const std::vector<std::string>& cells, const std::vector<std::string>& members,
              const ColumnValues& values) {
  out << '{';
  for (std::size_t c = 0; c < cells.size() && c < members.size(); ++c) {
    if (c > 0) out << ',';
    out << std::string_view(members[c]);
    const auto column = std::find_if(values.begin(), values.end(),
                                     [c](const directories::ColumnValues& v) { return v.column == c; });
    if (column == values.end())
      WriteString(out, cells[c]);
    else
      WriteString(out, std::string(directories::JsonValueOf(*column, cells[c])));
  }
  out << '}';
}

// A TABLE a row at a time: the JSON values of one row are all that is held at once. The window's
// titles under "columns" and beside them, in the same order, the keys that name the cells of each
// row. A table that was cut says so after its rows: "truncated": {"rows": true} when rows were left
// out, and "cells": [[row, key], ...] for texts cut short.
void WriteTable(JsonOut& out, const table::TableModel& table, const ColumnValues& values = {}) {
  Json keys = Json::array();
  std::vector<std::string> members;
  members.reserve(table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    keys.push_back(ColumnKey(table, c));
    members.push_back(JsonText(keys.back()) + ':');
  }
  out << std::string_view("{\"columns\":") << std::string_view(JsonText(table.columns))
      << std::string_view(",\"keys\":") << std::string_view(JsonText(keys))
      << std::string_view(",\"rows\":[");
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (r > 0) out << ',';
    WriteRow(out, table.rows[r], members, values);
  }
  out << ']';
  if (table.rowsCut || !table.cutCells.empty()) {
    out << std::string_view(",\"truncated\":{");
    if (table.rowsCut)
      out << std::string_view("\"rows\":true") << std::string_view(table.cutCells.empty() ? "" : ",");
    if (!table.cutCells.empty()) {
      out << std::string_view("\"cells\":[");
      for (std::size_t k = 0; k < table.cutCells.size(); ++k)
        out << std::string_view(k > 0 ? ",[" : "[") << table.cutCells[k].first << ','
            << std::string_view(JsonText(Json(ColumnKey(table, table.cutCells[k].second)))) << ']';
      out << ']';
    }
    out << '}';
  }
  out << '}';
}

// Writes the members of one object: a comma before every key but the first.
class ObjectWriter {
 public:
  explicit ObjectWriter(JsonOut& out) : out_(out) { out_ << '{'; }
  ~ObjectWriter() { out_ << '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  JsonOut& Key(std::string_view key) {
    if (!first_) out_ << ',';
    first_ = false;
    return out_ << std::string_view(JsonText(Json(std::string(key)))) << ':';
  }
  void Member(std::string_view key, const Json& value) { Key(key) << std::string_view(JsonText(value)); }
  void Member(std::string_view key, const table::TableModel& table, const ColumnValues& values = {}) {
    WriteTable(Key(key), table, values);
  }

 private:
  JsonOut& out_;
  bool first_ = true;
};

// Each list is built, written and dropped before the next.
void WriteTables(JsonOut& out, const directories::LowerLists& tables, const ColumnValues& values) {
  out << '[';
  for (std::size_t k = 0; k < tables.size(); ++k) {
    if (k > 0) out << ',';
    WriteTable(out, tables.Build(k), values);
  }
  out << ']';
}

// A viewer's object, a member for each part; a viewer that is one list is that list itself, and a
// viewer that would not open is null.
void WriteViewer(ObjectWriter& viewers, JsonOut& out, directories::DirectoryViewer viewer,
                 const std::optional<directories::ViewerContents>& contents) {
  const std::string_view key = ViewName(viewer);
  if (!contents) {
    viewers.Member(key, nullptr);
    return;
  }
  if (contents->singleList) {
    const directories::ViewerPart& list = contents->parts.front();
    viewers.Member(key, std::get<table::TableModel>(list.value), list.jsonValues);
    return;
  }
  viewers.Key(key);
  ObjectWriter object(out);
  for (const directories::ViewerPart& part : contents->parts) {
    if (const auto* boxes = std::get_if<directories::Boxes>(&part.value)) {
      object.Member(part.key, BoxesJson(*boxes));
    } else if (const auto* table = std::get_if<table::TableModel>(&part.value)) {
      object.Member(part.key, *table, part.jsonValues);
    } else if (const auto* lower = std::get_if<directories::LowerLists>(&part.value)) {
      object.Key(part.key);
      WriteTables(out, *lower, part.jsonValues);
    } else if (const auto* tree = std::get_if<directories::Tree>(&part.value)) {
      Json nodes = Json::array();
      for (const directories::TreeNode& node : tree->nodes) nodes.push_back(Node(node));
      object.Member(part.key, nodes);
    }
  }
  if (!contents->cutBoxes.empty()) {
    Json boxes = Json::array();
    for (const int box : contents->cutBoxes) boxes.push_back(std::string(KeyOf(*contents, box)));
    object.Member("truncated", Json{{"boxes", std::move(boxes)}});
  }
}

// "notes": [{"view": NAME, "text": TEXT}, ...], left out when no walk stopped early.
void WriteNotes(ObjectWriter& top, const std::vector<ViewNote>& notes) {
  if (notes.empty()) return;
  Json json = Json::array();
  for (const ViewNote& note : notes)
    json.push_back({{"view", std::string(ViewName(note.viewer))}, {"text", note.text}});
  top.Member("notes", json);
}

void WriteJson(JsonOut& out, std::string_view path, const ImageDump& dump) {
  {
    ObjectWriter top(out);
    top.Member("schema", kJsonSchema);
    top.Member("path", std::string(path));
    top.Member("format", std::string(dump.pe32Plus ? "PE32+" : "PE32"));
    top.Key("views");
    {
      ObjectWriter views(out);
      for (const auto& [node, table] : dump.headerTables) views.Member(ViewName(node), table);
    }
    top.Key("viewers");
    {
      ObjectWriter viewers(out);
      for (const auto& [viewer, contents] : dump.viewers) WriteViewer(viewers, out, viewer, contents);
    }
    WriteNotes(top, CollectNotes(dump));  // after the viewers, whose lower lists add theirs
  }
  out << '\n';
}

}  // namespace

void WriteDumpJson(std::ostream& out, std::string_view path, const ImageDump& dump) {
  std::string piece;
  JsonOut json(piece, &out);
  WriteJson(json, path, dump);
}

void AppendDumpJson(std::string& text, std::string_view path, const ImageDump& dump) {
  JsonOut json(text);
  WriteJson(json, path, dump);
}

Json ErrorToJson(std::string_view path, const OpenRefusal& refusal) {
  Json json = Json::object();
  json["schema"] = kJsonSchema;
  json["path"] = std::string(path);
  json["error"] = std::string(refusal.message);
  json["reason"] = refusal.reason;
  return json;
}

std::string JsonText(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace morvane::cli
