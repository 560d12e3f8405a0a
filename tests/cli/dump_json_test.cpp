// dump --json: the shape of the object, the cells of each view, what each viewer shows, and which
// viewers are null.

#include <gtest/gtest.h>
#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/image_dump.h"
#include "json_rows.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif
#include "directories/directory_inputs.h"
#include "directories/relocation_model.h"

namespace morvane::cli {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using Rows = std::vector<Strings>;
using testing::BuildDotNetImage;
using testing::BuildRichImage;
using testing::PlainPlan;
using testing::RunProgram;
using testing::SetDirectory;

// ordered_json walks its members in the order they were printed, so comparing the result with a
// list checks the order of the keys along with their names. A null has no members and gives an
// empty list.
Strings Keys(const Json& object) {
  Strings keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// A TABLE: exactly columns, keys and rows, a key for every column, and every row an object of
// the keys in their order.
void ExpectTable(const Json& table, const std::string& where) {
  // An ASSERT in a helper leaves the helper alone; the calling test goes on with its next check.
  // The where text tells which table of the dump failed.
  ASSERT_TRUE(table.is_object()) << where;
  EXPECT_EQ(Keys(table), (Strings{"columns", "keys", "rows"})) << where;
  ASSERT_TRUE(table["columns"].is_array()) << where;
  ASSERT_TRUE(table["keys"].is_array()) << where;
  // Columns are the titles shown and keys are the names used in the rows; the two lists are
  // matched by position, so they must be equally long.
  EXPECT_EQ(table["keys"].size(), table["columns"].size()) << where;
  for (const Json& row : table["rows"]) {
    ASSERT_TRUE(row.is_object()) << where;
    // Every row must carry all the keys, in the table's order: a cell without a value is an empty
    // string and not a missing member. A table without rows passes.
    EXPECT_EQ(Keys(row), table["keys"].get<Strings>()) << where;
  }
}

void ExpectNode(const Json& node) {
  EXPECT_EQ(Keys(node), (Strings{"label", "boxes", "children"}));
  EXPECT_EQ(Keys(node["boxes"]),
            (Strings{"NumberOfNamedEntries", "NumberOfIdEntries", "OffsetToData", "Foa", "Size"}));
  // The same shape is asked at each depth. The recursion ends at nodes whose children array is
  // empty, so a leaf still has to carry the children key.
  for (const Json& child : node["children"]) ExpectNode(child);
}

// Runs `morvane-cli dump --json` on the bytes and parses what it printed.
Json DumpJson(const std::vector<std::uint8_t>& bytes, const Strings& extra = {}) {
  const test::TempDir dir;
  const std::string file = dir.Write("image.exe", bytes).string();
  Strings args{"dump", "--json", file};
  // The extra arguments come after the file, so --view and its value are parsed behind the
  // positional.
  args.insert(args.end(), extra.begin(), extra.end());
  const testing::CliRun run = RunProgram(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Parsing is told not to throw: bad output gives a discarded value, and the failure below shows
  // the text that was printed.
  Json json = Json::parse(run.out, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << run.out;
  // Looking up a key in a discarded value would throw, so the path is compared only after a parse
  // that worked.
  if (!json.is_discarded()) {
    EXPECT_EQ(json["path"], file);
  }
  return json;
}

Rows RowsOf(const Json& table) {
  // Reduces the rows to their cells as text, in column order, so that the tests below can compare
  // by place. The keys themselves are checked by ExpectTable and by the test of rows by key.
  return testing::CellsOfRows(table);
}

TEST(DumpJsonTest, HasTheShapeOfTheWindows) {
  const Json json = DumpJson(BuildRichImage());
  ASSERT_TRUE(json.is_object());
  // The list is complete: a "notes" member would make this fail, so it also says that no walk of
  // this image stopped early.
  EXPECT_EQ(Keys(json), (Strings{"schema", "path", "format", "views", "viewers"}));
  EXPECT_EQ(json["schema"], 4);
  EXPECT_EQ(json["format"], "PE32");
  EXPECT_EQ(Keys(json["views"]), (Strings{"dos", "nt", "file", "optional", "directories", "sections"}));
  for (const auto& view : json["views"].items()) ExpectTable(view.value(), view.key());

  const Json& viewers = json["viewers"];
  // All fourteen viewers are present as keys whether or not the image has the data; a viewer that
  // would not open is null and not left out.
  EXPECT_EQ(Keys(viewers),
            (Strings{"exports", "imports", "resources", "certificates", "relocations", "debug", "tls",
                     "load-config", "bound-imports", "iat", "delay-imports", "clr", "rich", "overlay"}));
  for (const char* absent : {"clr", "rich", "overlay"}) EXPECT_TRUE(viewers[absent].is_null()) << absent;

  EXPECT_EQ(Keys(viewers["exports"]), (Strings{"boxes", "functions"}));
  EXPECT_EQ(Keys(viewers["exports"]["boxes"]),
            (Strings{"DirectoryOffset", "Characteristics", "Base", "Name", "NameText", "NumberOfFunctions",
                     "NumberOfNames", "AddressOfFunctions", "AddressOfNames", "AddressOfNameOrdinals"}));
  ExpectTable(viewers["exports"]["functions"], "functions");

  EXPECT_EQ(Keys(viewers["imports"]), (Strings{"dlls", "thunks"}));
  ExpectTable(viewers["imports"]["dlls"], "dlls");
  // thunks runs parallel to the rows of dlls: table k belongs to DLL k. A reader pairs them by
  // index, so the counts must agree.
  ASSERT_EQ(viewers["imports"]["thunks"].size(), viewers["imports"]["dlls"]["rows"].size());
  for (const Json& thunks : viewers["imports"]["thunks"]) ExpectTable(thunks, "thunks");

  EXPECT_EQ(Keys(viewers["relocations"]), (Strings{"blocks", "entries"}));
  ExpectTable(viewers["relocations"]["blocks"], "blocks");
  // The same pairing as for the imports: one table of entries for each block row, even for a block
  // that has no entries.
  ASSERT_EQ(viewers["relocations"]["entries"].size(), viewers["relocations"]["blocks"]["rows"].size());
  for (const Json& entries : viewers["relocations"]["entries"]) ExpectTable(entries, "entries");

  ExpectTable(viewers["tls"], "tls");

  EXPECT_EQ(Keys(viewers["resources"]), (Strings{"root", "tree"}));
  EXPECT_EQ(Keys(viewers["resources"]["root"]), (Strings{"NumberOfNamedEntries", "NumberOfIdEntries"}));
  // Without this the loop below would pass on an empty tree and check nothing.
  ASSERT_FALSE(viewers["resources"]["tree"].empty());
  for (const Json& node : viewers["resources"]["tree"]) ExpectNode(node);
}

TEST(DumpJsonTest, ShowsTheNetHeaderTheRichHeaderAndTheOverlay) {
  const Json json = DumpJson(BuildDotNetImage());
  const Json& viewers = json["viewers"];
  EXPECT_EQ(Keys(viewers["clr"]), (Strings{"header", "metadata", "streams"}));
  const Rows header = RowsOf(viewers["clr"]["header"]);
  ASSERT_EQ(header.size(), 19u);
  // 00020003 is the sum of 00000001 (ILONLY), 00000002 (32BITREQUIRED) and 00020000
  // (32BITPREFERRED), and the last cell spells out these three bits.
  EXPECT_EQ(header[5],
            (Strings{"Flags", "00000A10", "Dword", "00020003", "ILONLY | 32BITREQUIRED | 32BITPREFERRED"}));
  // The version text has 10 characters and a closing zero, 11 bytes, which the metadata rounds up
  // to a multiple of four: hence Byte[12].
  EXPECT_EQ(RowsOf(viewers["clr"]["metadata"])[5],
            (Strings{"Version", "00000A60", "Byte[12]", "v4.0.30319", ""}));
  // The last cell is the stream's offset counted from the metadata root at file offset A50: A50 +
  // 6C = ABC, A50 + 16C = BBC and A50 + 1AC = BFC. The streams lie end to end, as 6C + 100 = 16C
  // and 16C + 40 = 1AC.
  EXPECT_EQ(RowsOf(viewers["clr"]["streams"]),
            (Rows{{"00000001", "#~", "0000006C", "00000100", "00000ABC"},
                  {"00000002", "#Strings", "0000016C", "00000040", "00000BBC"},
                  {"00000003", "#GUID", "000001AC", "00000010", "00000BFC"}}));

  EXPECT_EQ(Keys(viewers["rich"]), (Strings{"boxes", "entries"}));
  EXPECT_EQ(Keys(viewers["rich"]["boxes"]), (Strings{"Key", "DanSOffset", "Checksum", "ChecksumValid"}));
  // The key stored in the file and the checksum computed anew must be the same number; that
  // equality is what the ChecksumValid box on the next line reports.
  EXPECT_EQ(viewers["rich"]["boxes"]["Key"], viewers["rich"]["boxes"]["Checksum"]);
  EXPECT_EQ(viewers["rich"]["boxes"]["ChecksumValid"], "正确");
  // The third cell, 00010000, is split in the two after it: the high word 0001 and the low word 0.
  // The last two cells are decimal, unlike the eight-digit ones.
  EXPECT_EQ(RowsOf(viewers["rich"]["entries"])[1],
            (Strings{"00000002", "00000098", "00010000", "0001", "0", "173"}));

  EXPECT_EQ(viewers["overlay"]["boxes"],
            (Json{{"Offset", "00001A00"}, {"Size", "00000030"}, {"Contents", "证书表及其他数据"}}));
  // 0x30 bytes at 16 to a row make three rows, at 1A00, 1A10 and 1A20; the last of them is
  // compared next.
  EXPECT_EQ(RowsOf(viewers["overlay"]["bytes"]).size(), 3u);
  // The text has 13 characters, and the three zero bytes that fill the row are shown as dots.
  EXPECT_EQ(RowsOf(viewers["overlay"]["bytes"])[2],
            (Strings{"00001A20", "61 70 70 65 6E 64 65 64 20 64 61 74 61 00 00 00", "appended data..."}));
  EXPECT_FALSE(json.contains("notes")) << json["notes"];
}

TEST(DumpJsonTest, ShowsTheCellsOfEachHeaderTable) {
  struct Case {
    const char* view;
    std::size_t row;
    Strings cells;
  };
  // e_lfanew is 0x80: the file header is at 0x84, the optional header at 0x98.
  const Case cases[] = {
      {"dos", 0, {"e_magic", "00000000", "Word", "5A4D"}},
      {"dos", 18, {"e_lfanew", "0000003C", "Dword", "00000080"}},
      {"nt", 0, {"Signature", "00000080", "Dword", "00004550"}},
      {"file", 1, {"NumberOfSections", "00000086", "Word", "0002"}},
      {"optional", 0, {"Magic", "00000098", "Word", "010B"}},
      {"optional", 1, {"MajorLinkerVersion", "0000009A", "Byte", "0E"}},
      {"directories", 0, {"Export Directory", "00002000", "00000A00", "00000080"}},
      {"directories", 5, {"Base Relocation Table", "00002400", "00000E00", "0000001C"}},
      {"directories", 3, {"Exception Directory", "00000000", "00000000", "00000000"}},
      {"sections", 1, {".rdata", "00002000", "00001000", "00000A00", "00001000", "40000040"}},
  };
  const Json json = DumpJson(BuildRichImage());
  for (const Case& c : cases) {
    const Rows rows = RowsOf(json["views"][c.view]);
    // Stops before a row that is not there is indexed. It leaves the whole test, as the loop
    // stands in the test itself.
    ASSERT_GT(rows.size(), c.row) << c.view;
    EXPECT_EQ(rows[c.row], c.cells) << c.view << " row " << c.row;
  }
  EXPECT_EQ(json["views"]["dos"]["columns"], (Strings{"成员", "偏移量", "大小", "值"}));
  EXPECT_EQ(json["views"]["dos"]["keys"], (Strings{"Member", "Foa", "Size", "Value"}));
  // The two reserved arrays of the DOS header take one row apiece, which gives 19 rows and makes
  // row 18, e_lfanew, the last.
  EXPECT_EQ(json["views"]["dos"]["rows"].size(), 19u);
  EXPECT_EQ(json["views"]["optional"]["rows"].size(), 30u);
  EXPECT_EQ(json["views"]["directories"]["columns"], (Strings{"名称", "RVA", "FOA", "SIZE"}));
  EXPECT_EQ(json["views"]["directories"]["keys"], (Strings{"Name", "VirtualAddress", "Foa", "Size"}));
  // Fifteen rows, while the optional header has room for sixteen directories: the reserved last
  // one is not listed.
  EXPECT_EQ(json["views"]["directories"]["rows"].size(), 15u);
  EXPECT_EQ(json["views"]["sections"]["columns"], (Strings{"Name", "Virtual Address", "Virtual Size",
                                                           "Raw Address", "Raw Size", "Characteristics"}));
  EXPECT_EQ(json["views"]["sections"]["keys"],
            (Strings{"Name", "VirtualAddress", "VirtualSize", "PointerToRawData", "SizeOfRawData",
                     "Characteristics"}));
}

// The titles with a leading blank or in Chinese get keys of their own, by which a row's cells are
// reached without knowing their places.
TEST(DumpJsonTest, RowsNameTheirCellsByTheColumnsKeys) {
  const Json json = DumpJson(BuildRichImage());
  const Json& dlls = json["viewers"]["imports"]["dlls"];
  EXPECT_EQ(dlls["columns"], (Strings{"DllName", " OriginalFirstThunk", "TimeDateStamp", "ForwarderChain",
                                      "名称", "FirstThunk"}));
  EXPECT_EQ(dlls["keys"], (Strings{"DllName", "OriginalFirstThunk", "TimeDateStamp", "ForwarderChain", "Name",
                                   "FirstThunk"}));
  // The whole row is compared, keys and order included. Name is the RVA of the DLL's name, and
  // DllName is the text found there.
  EXPECT_EQ(dlls["rows"][0], (Json{{"DllName", "KERNEL32.dll"},
                                   {"OriginalFirstThunk", "00002280"},
                                   {"TimeDateStamp", "00000000"},
                                   {"ForwarderChain", "00000000"},
                                   {"Name", "00002300"},
                                   {"FirstThunk", "00002290"}}));
  const Json& thunks = json["viewers"]["imports"]["thunks"][0];
  EXPECT_EQ(thunks["keys"], (Strings{"ThunkRva", "ThunkOffset", "ThunkValue", "Hint", "ApiName"}));
  EXPECT_EQ(thunks["rows"][0]["ApiName"], "ExitProcess");
  // The offset is the thunk's place in the file: the row's RVA 2280 less the 1600 by which
  // .rdata's RVAs exceed its file offsets gives C80.
  EXPECT_EQ(thunks["rows"][0]["ThunkOffset"], "00000C80");
  EXPECT_EQ(json["views"]["sections"]["rows"][1]["Name"], ".rdata");
  EXPECT_EQ(json["views"]["sections"]["rows"][1]["VirtualAddress"], "00002000");
  EXPECT_EQ(json["views"]["optional"]["rows"][0],
            (Json{{"Member", "Magic"}, {"Foa", "00000098"}, {"Size", "Word"}, {"Value", "010B"}}));
  EXPECT_EQ(json["viewers"]["relocations"]["blocks"]["keys"],
            (Strings{"Index", "VirtualAddress", "SizeOfBlock", "Items", "Foa"}));
  EXPECT_EQ(json["viewers"]["relocations"]["entries"][1]["rows"][0]["Type"], "HIGHLOW");
}

TEST(DumpJsonTest, ShowsWhatEachViewerShows) {
  using testing::RdataFoa;
  // Copies the viewers out of the temporary that DumpJson returns. A reference made through
  // operator[] would point into an object that is gone after this line.
  const Json viewers = DumpJson(BuildRichImage())["viewers"];

  const Json& exports = viewers["exports"];
  EXPECT_EQ(exports["boxes"],
            (Json{{"DirectoryOffset", "00000A00"},  // the directory's file offset, not its RVA
                  {"Characteristics", "00000000"},
                  {"Base", "00000001"},
                  {"Name", "00002100"},
                  {"NameText", "rich.dll"},
                  {"NumberOfFunctions", "00000003"},
                  {"NumberOfNames", "00000002"},
                  {"AddressOfFunctions", "00002040"},
                  {"AddressOfNames", "00002060"},
                  {"AddressOfNameOrdinals", "00002070"}}));
  EXPECT_FALSE(exports.contains("truncated"));
  // Base is 1 and there are three functions, but ordinal 0002 has no row, so the ordinals shown
  // are not a running count of the rows. The file offsets are .text's: 1010 - C00 = 410.
  EXPECT_EQ(RowsOf(exports["functions"]),
            (Rows{{"0001", "00001010", "00000410", "Alpha"}, {"0003", "00001030", "00000430", "Gamma"}}));

  const Json& imports = viewers["imports"];
  const Rows dlls = RowsOf(imports["dlls"]);
  ASSERT_EQ(dlls.size(), 2u);
  EXPECT_EQ(dlls[0], (Strings{"KERNEL32.dll", "00002280", "00000000", "00000000", "00002300", "00002290"}));
  EXPECT_EQ(dlls[1][0], "USER32.dll");
  // The second value has its top bit set, which means import by ordinal: the low word 0010 is
  // shown in hexadecimal as Ordinal:10, and the hint, which does not exist for it, as dashes.
  EXPECT_EQ(RowsOf(imports["thunks"][0]), (Rows{{"00002280", "00000C80", "00002320", "0248", "ExitProcess"},
                                                {"00002284", "00000C84", "80000010", "----", "Ordinal:10"}}));
  // No lookup table: the click walks the address table.
  EXPECT_EQ(RowsOf(imports["thunks"][1]),
            (Rows{{"000022B0", "00000CB0", "00002340", "0001", "MessageBoxA"}}));

  const Json& relocations = viewers["relocations"];
  // Items comes from the block's size less its 8-byte header, at two bytes an entry: (10h - 8) / 2
  // = 4 and (Ch - 8) / 2 = 2. The second block follows the first directly, at E00 + 10 = E10.
  EXPECT_EQ(RowsOf(relocations["blocks"]), (Rows{{"0001", "00001000", "00000010", "4", "00000E00"},
                                                 {"0002", "00002000", "0000000C", "2", "00000E10"}}));
  // The entry 3204 holds the type 3, HIGHLOW, in its top four bits and the offset 204 in the other
  // twelve. With the page's 1000 that is RVA 1204, at file offset 604.
  EXPECT_EQ(RowsOf(relocations["entries"][0])[3],
            (Strings{"00000004", "3204", "00001204", "00000604", "HIGHLOW"}));
  EXPECT_EQ(RowsOf(relocations["entries"][1]),
            (Rows{{"00000001", "3004", "00002004", "00000A04", "HIGHLOW"},
                  {"00000002", "3008", "00002008", "00000A08", "HIGHLOW"}}));

  const Rows tls = RowsOf(viewers["tls"]);
  ASSERT_EQ(tls.size(), 5u);
  // The value is a VA, not an RVA: 00402600 less the ImageBase 00400000 is RVA 2600, which lies at
  // file offset 1000. The F00 before it is the place of the field itself.
  EXPECT_EQ(tls[0], (Strings{"StartAddressOfRawData", "00000F00", "00402600", "00001000"}));
  EXPECT_EQ(tls[4][0], "Characteristics");

  const Json& resources = viewers["resources"];
  EXPECT_EQ(resources["root"], (Json{{"NumberOfNamedEntries", "0000"}, {"NumberOfIdEntries", "0002"}}));
  const Json& tree = resources["tree"];
  ASSERT_EQ(tree.size(), 2u);
  // The three boxes for data stay empty at a type's node, since the data belongs to the items
  // below it.
  auto boxes = [](const char* named, const char* ids, const char* rva, const char* foa, const char* size) {
    return Json{{"NumberOfNamedEntries", named},
                {"NumberOfIdEntries", ids},
                {"OffsetToData", rva},
                {"Foa", foa},
                {"Size", size}};
  };
  EXPECT_EQ(tree[0]["label"], "图标");
  EXPECT_EQ(tree[0]["boxes"], boxes("0000", "0001", "", "", ""));
  ASSERT_EQ(tree[0]["children"].size(), 1u);
  EXPECT_EQ(tree[0]["children"][0]["label"], "1");
  // A name item shows its first language's data and the counts of its type's directory.
  EXPECT_EQ(tree[0]["children"][0]["boxes"], boxes("0000", "0001", "00002900", "00001300", "00000020"));
  // The tree stops at the name items. The languages below them get no nodes of their own; the
  // first one's data is already in the item's boxes.
  EXPECT_EQ(tree[0]["children"][0]["children"], Json::array());
  EXPECT_EQ(tree[1]["label"], "24");
  EXPECT_EQ(tree[1]["boxes"], boxes("0001", "0000", "", "", ""));
  // The quotation marks are part of the label: an item known by name has them, and one known by
  // number, like the 1 above, does not.
  EXPECT_EQ(tree[1]["children"][0]["label"], "\"MAN\"");
  // Its data lies in no section: every box stays empty.
  EXPECT_EQ(tree[1]["children"][0]["boxes"], boxes("", "", "", "", ""));
  // Ties the literal 00001300 above to the image's layout. Should the icon's data move, the build
  // fails here rather than a cell differing without a clue.
  static_assert(RdataFoa(testing::kIconDataRva) == 0x1300);
}

TEST(DumpJsonTest, AViewerIsNullExactlyWhenItsRowWouldNotOpenIt) {
  struct Case {
    const char* what;
    std::size_t directory;
    std::uint32_t rva, size;
    const char* viewer;
    bool isNull;
  };
  // The rules differ by viewer. Exports ask that the address lie in a section, whatever the size;
  // relocations look at the size alone; TLS and resources need just an address other than 0;
  // imports open even at address 0. Certificates need a size and a place inside the file.
  const Case cases[] = {
      {"export directory in no section", 0, 0x9000, 0x28, "exports", true},
      {"export directory of size 0 but placed", 0, testing::kExportRva, 0, "exports", false},
      {"relocation size 0", 5, testing::kRelocationRva, 0, "relocations", true},
      {"relocation address 0 with a size", 5, 0, testing::kRelocationSize, "relocations", false},
      {"TLS address 0", 9, 0, 0x18, "tls", true},
      {"TLS address in no section", 9, 0x9000, 0x18, "tls", false},
      {"resource address 0", 2, 0, 0x110, "resources", true},
      {"resource address in no section", 2, 0x9000, 0x110, "resources", false},
      {"import address 0", 1, 0, 0, "imports", false},
      // The certificate table's address is a file offset (0x400: inside the file), not an RVA.
      {"certificate table inside the file", 4, 0x400, 0x10, "certificates", false},
      {"certificate table of Size 0", 4, 0x400, 0, "certificates", true},
      {"certificate table past the end of the file", 4, 0x7FFFFFF0, 0x10, "certificates", true},
  };
  for (const Case& c : cases) {
    // A new image for every row, since SetDirectory overwrites one directory entry and rows must
    // not build on one another.
    std::vector<std::uint8_t> image = BuildRichImage();
    SetDirectory(image, c.directory, c.rva, c.size);
    const Json viewer = DumpJson(image)["viewers"][c.viewer];
    EXPECT_EQ(viewer.is_null(), c.isNull) << c.what;
  }
}

#if MORVANE_TEST_SIGNING
TEST(DumpJsonTest, CertificatesShowEachSignatureItsChecksInStableValuesAndItsCertificates) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    test::SigningPlan plan;
    bool changeASection;
    Strings details;  // algorithm, signing time, digest, signature, verdict, nesting
  };
  test::SigningPlan sha1;
  // The second plan departs from the default twice, by an older digest and by leaving out the
  // signing time, whose cell must then be an empty string.
  sha1.digest = "SHA1";
  sha1.signingTime = false;
  const Case cases[] = {
      {"PE32",
       BuildRichImage(),
       {},
       false,
       {"SHA256", "2026-12-17 12:34:56 UTC", "matches", "valid", "consistent, chain not checked", "signer"}},
      {"PE32+",
       testing::BuildRich64Image(),
       sha1,
       false,
       {"SHA1", "", "matches", "valid", "consistent, chain not checked", "signer"}},
      {"PE32+ changed",
       testing::BuildRich64Image(),
       sha1,
       true,
       {"SHA1", "", "does not match", "valid", "inconsistent", "signer"}},
  };
  for (const Case& c : cases) {
    test::SignedImage signed_ = test::SignImage(c.image, c.plan);
    // Flipping one bit of the image makes its digest differ from the signed one. The signature
    // still checks as valid because it covers the signed digest, which did not change; hence "does
    // not match" beside "valid" and the verdict "inconsistent".
    if (c.changeASection) signed_.bytes[signed_.tableOffset - 1] ^= 1;  // the last bytes before the table
    const Json json = DumpJson(signed_.bytes, {"--view", "certificates"});
    const Json& viewer = json["viewers"]["certificates"];
    EXPECT_EQ(Keys(viewer), (Strings{"signatures", "certificates"})) << c.what;
    const Json& list = viewer["signatures"];
    ExpectTable(list, c.what);
    ASSERT_EQ(list["rows"].size(), 1u) << c.what;
    const Strings row = RowsOf(list)[0];
    char offset[16];
    // The table's place is known only once the image is signed, so the expected offset is
    // formatted here in the dump's form of eight hexadecimal digits.
    std::snprintf(offset, sizeof offset, "%08X", signed_.tableOffset);
    // The first nine cells are compared by place. row[2] stands on both sides and so is left
    // unchecked, while the cells around it are exact.
    EXPECT_EQ(Strings(row.begin(), row.begin() + 9),
              (Strings{"00000001", offset, row[2], "0200", "0002", "PKCS_SIGNED_DATA",
                       "O=Morvane,CN=Morvane Test Signer", "CN=Morvane Test CA", "1234ABCD"}))
        << c.what;
    // From here on the cells are read by key, so these checks hold if further columns are put
    // between them.
    const Json& signature = list["rows"][0];
    EXPECT_EQ((Strings{signature["DigestAlgorithm"], signature["SigningTime"], signature["DigestCheck"],
                       signature["SignatureCheck"], signature["Verdict"], signature["Nesting"]}),
              c.details)
        << c.what;
    EXPECT_EQ(signature["SignedDigest"], test::HexText(signed_.digest)) << c.what;
    // Compares two truths: the digests must be equal for an untouched image and must differ for
    // the changed one.
    EXPECT_EQ(signature["ImageDigest"] == signature["SignedDigest"], !c.changeASection) << c.what;
    ASSERT_EQ(viewer["certificates"].size(), 1u) << c.what;
    const Json& carried = viewer["certificates"][0];
    ExpectTable(carried, c.what);
    // The signer's certificate comes first. The second one is carried along with it and has no
    // role, which is shown as an empty cell.
    ASSERT_EQ(carried["rows"].size(), 2u) << c.what;
    EXPECT_EQ(carried["rows"][0]["Role"], "signer") << c.what;
    EXPECT_EQ(carried["rows"][1]["Role"], "") << c.what;
    EXPECT_FALSE(json.contains("notes")) << c.what;
  }
}
#endif

TEST(DumpJsonTest, AnImageWithoutDirectoriesOpensOnlyTheEmptyImportViewer) {
  const Json viewers = DumpJson(test::BuildPe(PlainPlan()))["viewers"];
  EXPECT_TRUE(viewers["exports"].is_null());
  EXPECT_TRUE(viewers["relocations"].is_null());
  EXPECT_TRUE(viewers["tls"].is_null());
  EXPECT_TRUE(viewers["resources"].is_null());
  // A viewer that opens without rows still gives its columns and keys, so a reader can tell an
  // empty table from a null viewer.
  EXPECT_EQ(viewers["imports"]["dlls"]["columns"].size(), 6u);
  EXPECT_EQ(viewers["imports"]["dlls"]["keys"].size(), 6u);
  // Json::array() is an empty array and not equal to null, so the rows must be printed even when
  // there are none.
  EXPECT_EQ(viewers["imports"]["dlls"]["rows"], Json::array());
  EXPECT_EQ(viewers["imports"]["thunks"], Json::array());
}

TEST(DumpJsonTest, ViewLimitsTheObjectToTheNamedParts) {
  // Both ways to name several parts are used at once, the option repeated and a list with a comma.
  // Header views and viewers share the one option.
  const Json json = DumpJson(BuildRichImage(), {"--view", "sections", "--view", "tls,exports"});
  EXPECT_EQ(Keys(json["views"]), (Strings{"sections"}));
  // tls was asked for before exports, yet exports comes first: the output keeps its own order,
  // whatever the order of the arguments.
  EXPECT_EQ(Keys(json["viewers"]), (Strings{"exports", "tls"}));
}

TEST(DumpJsonTest, EchoesAPathOfChineseCharactersAsUtf8) {
  const test::TempDir dir;
  const std::string file = dir.Write("样本.exe", BuildRichImage()).string();
  // The view is limited to nt because the path is the subject here. It must come back as the same
  // UTF-8 bytes after the trip through the command line, the file system and the JSON text.
  const testing::CliRun run = RunProgram({"dump", "--json", file, "--view", "nt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Json::parse(run.out)["path"], file);
}

// Each relocation block's entries are what a click on its row shows, also for blocks of odd
// sizes, and a block below 8 bytes (listed, with nothing after it) has none.
TEST(DumpJsonTest, RelocationEntriesMatchAClickOnEachBlockRow) {
  std::vector<std::uint8_t> bytes = BuildRichImage();
  // The new blocks are written over the image's own relocation data, so d is the file offset that
  // belongs to the directory's RVA.
  const std::size_t d = testing::RdataFoa(testing::kRelocationRva);
  test::Put32(bytes, d, 0x1000);
  test::Put32(bytes, d + 4, 0x0E);  // three entries and an odd size: the next block is unaligned
  for (std::size_t n = 0; n < 3; ++n)
    test::Put16(bytes, d + 8 + 2 * n, static_cast<std::uint16_t>(0x3000 + 4 * n));
  // The first block is 0Eh bytes long, an 8-byte header and three entries of two bytes, so the
  // next header starts at d + 0Eh, which is no multiple of four.
  test::Put32(bytes, d + 0x0E, 0x2000);
  // 0Ah leaves room for one entry, at d + 16h, and puts the third header at d + 18h.
  test::Put32(bytes, d + 0x12, 0x0A);
  test::Put16(bytes, d + 0x16, 0x3010);
  test::Put32(bytes, d + 0x18, 0x1000);
  test::Put32(bytes, d + 0x1C, 4);  // below 8 bytes: ends the list
  // The directory is given 100h bytes, far more than the blocks fill, so it is the block of size 4
  // that ends the list and not the directory's end.
  SetDirectory(bytes, 5, testing::kRelocationRva, 0x100);

  const test::TempDir dir;
  const auto image = std::make_unique<pe::LoadedImage>();
  ASSERT_EQ(image->Load(dir.Write("image.exe", bytes)), pe::LoadFailure::None);
  ViewSet all;
  const ImageDump dump = BuildImageDump(*image, all.set());
  // The viewers are a list of pairs, so the one wanted is found by its kind. This does not depend
  // on its place among the others.
  const auto relocations = std::find_if(dump.viewers.begin(), dump.viewers.end(), [](const auto& viewer) {
    return viewer.first == directories::DirectoryViewer::Relocation;
  });
  ASSERT_NE(relocations, dump.viewers.end());
  ASSERT_TRUE(relocations->second.has_value());
  const auto& parts = relocations->second->parts;
  // Part 0 is the table of blocks and part 1 the lists below it. std::get throws if a part holds
  // the other type, so a change of this order shows at once.
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(std::get<table::TableModel>(parts[0].value).rows.size(), 3u);
  const auto& entries = std::get<directories::LowerLists>(parts[1].value);
  ASSERT_EQ(entries.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_EQ(entries.Build(k), directories::BuildRelocationEntryTable(directories::RelocationInput(*image),
                                                                       static_cast<int>(k)))
        << "block row " << k;
  // These counts guard against both sides of the comparison above being wrong alike: (0Eh - 8) / 2
  // = 3, (0Ah - 8) / 2 = 1, and none for the block of 4 bytes.
  EXPECT_EQ(entries.Build(0).rows.size(), 3u);
  EXPECT_EQ(entries.Build(1).rows.size(), 1u);
  EXPECT_TRUE(entries.Build(2).rows.empty());
}

}  // namespace
}  // namespace morvane::cli
