// PE32+ images on the command line: every view at the image's width, convert with 64-bit virtual
// addresses, and add-section by the loader's rules only.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_rows.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using Rows = std::vector<Strings>;
using testing::RunProgram;

// Requires success and an empty standard error, so it suits only dumps that are expected to print
// no message there. The checks are not fatal because the function has to return a value.
Json DumpJson(const std::filesystem::path& file, const Strings& extra = {}) {
  Strings args{"dump", "--json", file.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const testing::CliRun run = RunProgram(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
  // object, and the caller's own checks then fail.
  return Json::parse(run.out, nullptr, false);
}

// Returns the first match. The "(no row)" text lets a test state that a field is absent. Reading a
// missing key from a const json is undefined, so the table must have "rows" and each row a
// "Member".
std::string FieldValue(const Json& table, const std::string& member) {
  for (const Json& row : table["rows"])
    if (row["Member"] == member) return row["Value"];
  return "(no row)";
}

Rows RowsOf(const Json& table) {
  return testing::CellsOfRows(table);
}

// One image carries all the directories, and the tables are compared as whole rows. In its second
// section a file offset is the RVA less 1600: 2280 gives C80 and 2A60 gives 1460.
TEST(Pe32PlusTest, DumpReadsEveryViewAtTheImagesWidth) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("rich64.dll", testing::BuildRich64Image());
  const Json json = DumpJson(file);
  ASSERT_TRUE(json.is_object());
  EXPECT_EQ(json["format"], "PE32+");
  EXPECT_EQ(FieldValue(json["views"]["optional"], "ImageBase"), "0000000140000000");
  // PE32+ has no BaseOfData, because ImageBase grew to eight bytes over its place.
  EXPECT_EQ(FieldValue(json["views"]["optional"], "BaseOfData"), "(no row)");
  // Size 18 is 24 bytes, two entries of 12 bytes; these are the two exception rows checked below,
  // at 1100 and 110C.
  EXPECT_EQ(RowsOf(json["views"]["directories"])[3],
            (Strings{"Exception Directory", "00002700", "00001100", "00000018"}));

  const Json& viewers = json["viewers"];
  EXPECT_EQ(viewers["exports"]["functions"]["rows"].size(), 2u) << "exports have no width";
  // Thunks are eight bytes wide, so the second stands at 2288, and the ordinal flag is the top bit
  // of 64. With that bit cleared, 8000000000000010 leaves ordinal 10. An import by ordinal has no
  // hint, hence the dashes.
  EXPECT_EQ(RowsOf(viewers["imports"]["thunks"][0]),
            (Rows{{"00002280", "00000C80", "0000000000002320", "0248", "ExitProcess"},
                  {"00002288", "00000C88", "8000000000000010", "----", "Ordinal:10"}}));
  EXPECT_EQ(RowsOf(viewers["imports"]["thunks"][1]),
            (Rows{{"000022B0", "00000CB0", "0000000000002340", "0001", "MessageBoxA"}}));
  // The top four bits of an entry are its type and the low twelve its offset in the page: A008 is
  // type A, DIR64, at 2000 + 008. The zero entry is padding, listed all the same.
  EXPECT_EQ(RowsOf(viewers["relocations"]["entries"][0]),
            (Rows{{"00000001", "A008", "00002008", "00000A08", "DIR64"},
                  {"00000002", "0000", "00002000", "00000A00", "ABSOLUTE"}}));
  // The fourth field is at F18 because the three before it take eight bytes each. Its value is a
  // VA: 140002630 less the base gives RVA 2630, which is file offset 1030.
  EXPECT_EQ(RowsOf(viewers["tls"])[3],
            (Strings{"AddressOfCallBacks", "00000F18", "0000000140002630", "00001030"}));
  EXPECT_EQ(RowsOf(viewers["exceptions"]),
            (Rows{{"00000001", "00001100", "00001000", "00001010", "00002730"},
                  {"00000002", "0000110C", "00001010", "00001040", "00002738"}}));
  // Size 23 is 35 bytes: 4 for RSDS, 16 for the GUID, 4 for the age and 11 for "rich64.pdb" with
  // its NUL.
  EXPECT_EQ(
      RowsOf(viewers["debug"]),
      (Rows{{"00000001", "00001180", "00000000", "5F000000", "0000.0000", "00000002", "CODEVIEW", "00000023",
             "000027C0", "000011C0", "RSDS", "{43424140-4544-4746-4849-4A4B4C4D4E4F}", "2", "rich64.pdb"}}));
  EXPECT_EQ(RowsOf(viewers["delay-imports"]["thunks"][0]),
            (Rows{{"00002A60", "00001460", "0000000000002A80", "0007", "MiniDumpWriteDump"},
                  {"00002A68", "00001468", "8000000000000003", "----", "Ordinal:3"}}));
  // The second row forwards for the first: it has no number of its own and names KERNEL32.dll in
  // its last cell.
  EXPECT_EQ(RowsOf(viewers["bound-imports"]),
            (Rows{{"00000001", "00000300", "11111111", "0020", "KERNEL32.dll", "0001", ""},
                  {"", "00000308", "22222222", "0030", "NTDLL.DLL", "", "KERNEL32.dll"}}));
  EXPECT_EQ(FieldValue(viewers["load-config"]["fields"], "SecurityCookie"), "00002B992DDFA232");
  EXPECT_EQ(viewers["load-config"]["fields"]["rows"].size(), 25u);
  // The text after << is evaluated only if the check fails, when "notes" exists; otherwise it
  // would read a missing key of a const value.
  EXPECT_FALSE(json.contains("notes")) << json["notes"];

  const testing::CliRun text = RunProgram({"dump", file.string(), "--view", "exceptions"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out,
            "[exceptions] Exception Directory\n"
            "序号      FOA       BeginAddress  EndAddress  UnwindInfoAddress\n"
            "00000001  00001100  00001000      00001010    00002730\n"
            "00000002  0000110C  00001010      00001040    00002738\n");
}

// An ARM64 image's exception entries have another shape: they are not read as x64 entries.
TEST(Pe32PlusTest, ExceptionEntriesOfAnotherMachineAreNotListedAndTheNoteSaysWhy) {
  const test::TempDir dir;
  std::vector<std::uint8_t> image = testing::BuildRich64Image();
  // The NT headers start at 0x80 and their signature takes four bytes, which puts Machine at 0x84.
  // The rest of the image stays as it was, so the machine alone decides the outcome.
  test::Put16(image, 0x84, 0xAA64);  // FileHeader.Machine
  const Json json = DumpJson(dir.Write("arm64.dll", image), {"--view", "exceptions"});
  // An empty list, not null: null is what a PE32 image gives for this view in the next test.
  EXPECT_EQ(json["viewers"]["exceptions"]["rows"], Json::array());
  EXPECT_NE(json.dump().find("machine 0x0000AA64 is not x64 (0x00008664); its entries are not listed"),
            std::string::npos)
      << json.dump();
}

TEST(Pe32PlusTest, APe32ImageKeepsItsDumpAndShowsExceptionsOnlyWhenAskedFor) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("rich.dll", testing::BuildRichImage());
  const Json whole = DumpJson(file);
  EXPECT_EQ(whole["format"], "PE32");
  EXPECT_FALSE(whole["viewers"].contains("exceptions"));
  // Asked for by name, the view appears with null and is the only key, since --view limits the
  // viewers to it.
  EXPECT_EQ(DumpJson(file, {"--view", "exceptions"})["viewers"], (Json{{"exceptions", nullptr}}));
}

// The last address is chosen for its low half: 240002320 - 140000000 = 100002320, which would look
// like the valid RVA 2320 if it were cut to 32 bits. Convert leaves those boxes blank and still
// exits with 0.
TEST(Pe32PlusTest, ConvertGivesVirtualAddressesOfSixteenDigits) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("rich64.dll", testing::BuildRich64Image());
  const struct {
    const char* option;
    const char* address;
    const char* printed;
  } cases[] = {
      {"--rva", "2320", "RVA: 00002320\nFOA: 00000D20\nVA: 0000000140002320\n"},
      {"--va", "140002320", "RVA: 00002320\nFOA: 00000D20\nVA: 0000000140002320\n"},
      {"--va", "240002320", "RVA:\nFOA:\nVA: 0000000240002320\n"},
  };
  for (const auto& c : cases) {
    const testing::CliRun run = RunProgram({"convert", file.string(), c.option, c.address});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.printed) << c.option << ' ' << c.address;
  }
}

TEST(Pe32PlusTest, AddSectionTakesAPe32PlusImageOnlyWithAligned) {
  const test::TempDir dir;
  const std::vector<std::uint8_t> input = testing::BuildRich64Image();
  const std::filesystem::path file = dir.Write("rich64.dll", input);
  const std::filesystem::path output = dir.path() / "rich64_New.dll";

  const testing::CliRun refused = RunProgram({"add-section", file.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "morvane-cli: " + file.string() +
                             ": 此为64位PE文件,本工具仅支持32位PE文件解析: a PE32+ image\n"
                             "add-section --aligned adds a section to a 64-bit image\n");
  // This check has to come before the accepted run, which creates that very file next to the
  // input.
  EXPECT_FALSE(std::filesystem::exists(output));

  const testing::CliRun added = RunProgram({"add-section", file.string(), "--aligned", "--size", "300"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(test::ReadAll(file), input) << "the input is never written";
  const Json before = DumpJson(file);
  const Json after = DumpJson(output);
  EXPECT_EQ(after["format"], "PE32+");
  ASSERT_EQ(after["views"]["sections"]["rows"].size(), 3u);
  // Size 300 is hex and is kept as the virtual size, while the size in the file is rounded up to
  // 400. The section starts at 3000, and 3300 rounded up to a page gives the SizeOfImage of 4000.
  EXPECT_EQ(RowsOf(after["views"]["sections"])[2],
            (Strings{".Vek", "00003000", "00000300", "00001A00", "00000400", "600000E0"}));
  EXPECT_EQ(FieldValue(after["views"]["optional"], "SizeOfImage"), "00004000");
  // The bound import table lies at 300, within the headers, so a new section header written over
  // it would show up here.
  EXPECT_EQ(after["viewers"], before["viewers"]) << "every directory reads as before";
}

// Small and hostile PE32+ files, in the manner of the hand-made tiny images: headers cut short or
// overlapping, every directory pointing into the headers or past the end. Each gives a dump or a
// clear refusal, as JSON that parses, never a crash or a hang.
TEST(Pe32PlusTest, SmallAndHostileImagesGiveADumpOrAClearRefusal) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int exitCode;
  };
  const test::ImagePlan plain = test::Pe32PlusPlan(test::TwoSectionPlan());
  // No sections and a short optional header: the file may end among the data directories.
  test::ImagePlan bare = plain;
  bare.sections.clear();
  // 0x70 is 112 bytes, the fixed part of a PE32+ optional header, so the declared size stops just
  // before the data directories.
  bare.sizeOfOptionalHeader = 0x70;
  auto cut = [](const test::ImagePlan& plan, std::size_t size) {
    std::vector<std::uint8_t> b = test::BuildPe(plan);
    b.resize(size);
    return b;
  };
  test::ImagePlan overlapping = plain;  // the section table over the optional header
  // The section table is found by the declared size: 80 + 18 + 20 = B8, which is still inside the
  // real optional header.
  overlapping.sizeOfOptionalHeader = 0x20;
  test::ImagePlan intoHeaders = plain;  // every directory at RVA 8, inside the headers
  // 8 + FFFFFFFF does not fit in 32 bits and would wrap to 7, so an end computed at that width
  // would seem to lie before the start.
  for (auto& directory : intoHeaders.directories) directory = {8, 0xFFFFFFFF};
  test::ImagePlan pastTheEnd = plain;
  for (auto& directory : pastTheEnd.directories) directory = {0x21F8, 0x7FFFFFFF};
  // The pair at 248 and 247 fixes the exact limit. The full NT headers of PE32+ take 264 bytes, so
  // at 248 the last two directories are missing and the file is still dumped; one byte less is
  // refused.
  const Case cases[] = {
      {"cut inside the data directories", cut(bare, 0x80 + 248), 0},
      {"cut before 248 bytes of NT headers", cut(bare, 0x80 + 247), 1},
      {"a section table cut short", cut(plain, 0x190), 1},
      {"a section table over the optional header", test::BuildPe(overlapping), 0},
      {"directories inside the headers", test::BuildPe(intoHeaders), 0},
      {"directories at the end of the file", test::BuildPe(pastTheEnd), 0},
  };
  for (const Case& c : cases) {
    const test::TempDir dir;
    const std::filesystem::path file = dir.Write("tiny64.exe", c.bytes);
    const testing::CliRun run = RunProgram({"dump", "--json", file.string()});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
    const Json json = Json::parse(run.out, nullptr, false);
    // A refusal must also print JSON that parses. The check is fatal because value() throws on
    // anything that is not an object.
    ASSERT_FALSE(json.is_discarded()) << c.what;
    if (c.exitCode == 0)
      EXPECT_EQ(json.value("format", ""), "PE32+") << c.what;
    else
      EXPECT_EQ(json.value("error", ""), "不是有效的PE文件") << c.what;
    // The plain text dump has to accept or refuse the same files as the JSON one.
    EXPECT_EQ(RunProgram({"dump", file.string()}).exitCode, c.exitCode) << c.what;
  }
}

}  // namespace
}  // namespace morvane::cli
