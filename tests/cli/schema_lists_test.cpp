// docs/dump.schema.json against the lists of views: every header table and every viewer that dump
// can print has its entry under the schema's "views" or "viewers", and the schema names none that
// the program does not have, so that a view added to a list without its schema fails here by name.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "directories/directory_viewers.h"
#include "header_tables/header_table_list.h"

namespace morvane::cli {
namespace {

using Json = nlohmann::json;

Json ReadSchema() {
  std::ifstream file(MORVANE_DUMP_SCHEMA);
  EXPECT_TRUE(file) << "cannot read " << MORVANE_DUMP_SCHEMA;
  return Json::parse(file, nullptr, false);
}

// The keys of the object at a JSON pointer into the schema.
std::set<std::string> KeysAt(const Json& schema, const std::string& pointer) {
  std::set<std::string> keys;
  const Json::json_pointer at(pointer);
  if (!schema.contains(at)) return keys;
  for (const auto& [key, value] : schema.at(at).items()) keys.insert(key);
  return keys;
}

// Where a reference inside the schema ("#/$defs/NAME") points to nothing.
bool Dangles(const Json& schema, const std::string& reference) {
  if (!reference.starts_with("#/")) return true;
  return !schema.contains(Json::json_pointer(reference.substr(1)));
}

// A table of the lists and the schema's object for them: the names missing on either side.
void ExpectSameNames(const std::set<std::string>& listed, const std::set<std::string>& inSchema,
                     const std::string& list, const std::string& pointer) {
  for (const std::string& name : listed)
    EXPECT_TRUE(inSchema.contains(name)) << "\"" << name << "\" of " << list << " has no entry at " << pointer
                                         << " in docs/dump.schema.json: add one";
  for (const std::string& name : inSchema)
    EXPECT_TRUE(listed.contains(name)) << "docs/dump.schema.json names \"" << name << "\" at " << pointer
                                       << ", which " << list << " does not have";
}

TEST(SchemaListsTest, EveryHeaderTableHasItsEntryAndNoOther) {
  const Json schema = ReadSchema();
  ASSERT_FALSE(schema.is_discarded()) << "docs/dump.schema.json does not parse";
  std::set<std::string> names;
  for (const header_tables::HeaderTableEntry& entry : header_tables::kHeaderTables) names.emplace(entry.name);
  const std::string pointer = "/$defs/dump/properties/views/properties";
  ExpectSameNames(names, KeysAt(schema, pointer), "header_tables::kHeaderTables", pointer);
}

TEST(SchemaListsTest, EveryViewerHasItsEntryNullOrItsShapeAndNoOther) {
  const Json schema = ReadSchema();
  ASSERT_FALSE(schema.is_discarded()) << "docs/dump.schema.json does not parse";
  std::set<std::string> names;
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers)
    names.emplace(entry.name);
  const std::string pointer = "/$defs/dump/properties/viewers/properties";
  ExpectSameNames(names, KeysAt(schema, pointer), "directories::kDirectoryViewers", pointer);

  // A viewer that would not open is printed as null, so each entry allows null and one shape that
  // the schema defines.
  for (const std::string& name : names) {
    std::string choices = pointer;
    choices.append("/").append(name).append("/oneOf");
    const Json::json_pointer at(choices);
    if (!schema.contains(at)) continue;  // reported above
    bool null = false;
    std::string shape;
    for (const Json& choice : schema.at(at)) {
      if (choice.value("type", "") == "null") null = true;
      if (choice.contains("$ref")) shape = choice["$ref"].get<std::string>();
    }
    EXPECT_TRUE(null) << "viewer \"" << name << "\" may not be null in docs/dump.schema.json";
    EXPECT_FALSE(shape.empty() || Dangles(schema, shape))
        << "viewer \"" << name << "\" refers to no shape of docs/dump.schema.json (\"" << shape << "\")";
  }
}

}  // namespace
}  // namespace morvane::cli
