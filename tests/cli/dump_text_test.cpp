// dump as text: headings in the order of the tree and of the data-directory rows, aligned columns
// under their titles, boxes beside their labels.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/box_labels.h"
#include "cli/terminal_text.h"
#include "cli/text_table.h"
#include "res/resource_ids.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

using Strings = std::vector<std::string>;
using testing::BuildRichImage;

std::string DumpText(const std::vector<std::uint8_t>& bytes, const Strings& extra = {}) {
  const test::TempDir dir;
  Strings args{"dump", dir.Write("image.exe", bytes).string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const testing::CliRun run = testing::RunProgram(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return run.out;
}

Strings Lines(const std::string& text) {
  Strings lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Strings Headings(const std::string& text) {
  Strings headings;
  for (const std::string& line : Lines(text))
    if (!line.empty() && line[0] == '[') headings.push_back(line);
  return headings;
}

// The line that starts with `start`, or empty.
std::string LineStarting(const std::string& text, const std::string& start) {
  for (const std::string& line : Lines(text))
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

// The terminal column at which `part` starts in `line`.
std::size_t ColumnOf(const std::string& line, const std::string& part) {
  const std::size_t at = line.find(part);
  return at == std::string::npos ? std::string::npos : DisplayWidth(line.substr(0, at));
}

TEST(DumpTextTest, HeadsEachPartInTheOrderOfTheTreeAndOfTheDirectoryRows) {
  const Strings expected = {
      "[dos] Dos 头部",
      "[nt] NT 头部",
      "[file] 文件头部",
      "[optional] 可选头部",
      "[directories] 数据目录",
      "[sections] 节头部",
      "[exports] 导出表",
      "[imports] 导入表",
      "[imports] 导入表 / KERNEL32.dll",
      "[imports] 导入表 / USER32.dll",
      "[resources] 资源目录",
      "[certificates] 证书表",
      "[relocations] 重定位表",
      "[relocations] 重定位表 / 0001",
      "[relocations] 重定位表 / 0002",
      "[debug] 调试目录",
      "[tls] TLS",
      "[load-config] 加载配置",
      "[bound-imports] 绑定导入表",
      "[iat] 导入地址表",
      "[delay-imports] 延迟导入表",
      "[clr] .NET 头",
      "[rich] Rich 头",
      "[overlay] 附加数据",
  };
  EXPECT_EQ(Headings(DumpText(BuildRichImage())), expected);
}

// The Rich header's and the overlay's boxes under the labels of their windows; the list below.
TEST(DumpTextTest, LabelsTheRichHeaderAndOverlayBoxesAsTheirWindowsDo) {
  const std::string text = DumpText(testing::BuildDotNetImage(), {"--view", "rich,overlay"});
  for (const auto& [label, value] :
       {std::pair{"XOR 密钥：", ""}, std::pair{"DanS 偏移：", "00000080"}, std::pair{"校验：", "正确"},
        std::pair{"起始偏移：", "00001A00"}, std::pair{"内容：", "证书表及其他数据"}}) {
    const std::string line = LineStarting(text, label);
    ASSERT_FALSE(line.empty()) << label;
    EXPECT_TRUE(line.ends_with(value)) << line;
  }
  EXPECT_FALSE(LineStarting(text, "00001A20  61 70 70 65").empty()) << text;
}

TEST(DumpTextTest, AlignsEveryCellUnderItsTitle) {
  const std::string text = DumpText(BuildRichImage(), {"--view", "dos,exports"});
  const std::string titles = LineStarting(text, "成员");
  const std::string magic = LineStarting(text, "e_magic ");
  const std::string lfanew = LineStarting(text, "e_lfanew ");
  ASSERT_FALSE(titles.empty());
  // Chinese titles take two terminal columns a character.
  EXPECT_EQ(ColumnOf(magic, "00000000"), ColumnOf(titles, "偏移量"));
  EXPECT_EQ(ColumnOf(magic, "Word"), ColumnOf(titles, "大小"));
  EXPECT_EQ(ColumnOf(magic, "5A4D"), ColumnOf(titles, "值"));
  EXPECT_EQ(ColumnOf(lfanew, "Dword"), ColumnOf(titles, "大小"));

  const std::string functions = LineStarting(text, "Ordinal");
  const std::string gamma = LineStarting(text, "0003");
  EXPECT_EQ(ColumnOf(gamma, "Gamma"), ColumnOf(functions, "Function Name"));
  // Blank lines stand between the tables: only a line with text can end in a blank.
  for (const std::string& line : Lines(text))
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "a line ends in a blank: " << line;
}

TEST(DumpTextTest, ShowsBoxesBesideTheirLabels) {
  const std::string text = DumpText(BuildRichImage(), {"--view", "exports,resources"});
  const std::string offset = LineStarting(text, "导出表偏移：");
  EXPECT_NE(offset.find("00000A00"), std::string::npos) << offset;
  EXPECT_NE(LineStarting(text, "名称字串：").find("rich.dll"), std::string::npos);
  // The resource tree with the five boxes of each item, a name item indented under its type.
  const std::string titles = LineStarting(text, "资源目录");
  EXPECT_NE(titles.find("RVA："), std::string::npos) << titles;
  const std::string icon = LineStarting(text, "  1 ");
  EXPECT_NE(icon.find("00002900"), std::string::npos) << icon;
  EXPECT_EQ(ColumnOf(icon, "00002900"), ColumnOf(titles, "RVA："));
}

TEST(DumpTextTest, SaysSoWhenAViewerWouldNotOpen) {
  const std::string text = DumpText(test::BuildPe(testing::PlainPlan()), {"--view", "tls"});
  EXPECT_EQ(text, "[tls] TLS\n(the viewer does not open for this image)\n");
}

TEST(DumpTextTest, ViewLimitsTheOutputToTheNamedParts) {
  const std::string text = DumpText(BuildRichImage(), {"--view", "sections", "--view", "nt"});
  EXPECT_EQ(Headings(text), (Strings{"[nt] NT 头部", "[sections] 节头部"}));
}

// Names from a hostile file, holding terminal escape sequences (colour, clear screen, cursor up,
// window title, reset), bell, carriage return, line feed, DEL, the 8-bit CSI 0x9B and a backslash.
std::vector<std::uint8_t> ImageWithControlsInItsNames() {
  test::ImagePlan plan = testing::PlainPlan();
  plan.sections[0].name = "\x1b[31m\a\r";
  plan.sections[1].name = "\x9b\x32J\x7f\\\n";  // 9B 2J: CSI "erase display" to an 8-bit terminal
  std::vector<std::uint8_t> b = BuildRichImage(plan);
  using testing::RdataFoa;
  test::PutString(b, RdataFoa(0x2100), "\x1b]0;pwned\a");         // the export directory's DLL name
  test::PutString(b, RdataFoa(0x2110), "\x1b[2J\r");              // function Alpha
  test::PutString(b, RdataFoa(0x2118), "\x9b\x33\x31m\x7f\\\n");  // function Gamma
  test::PutString(b, RdataFoa(0x2300), "\x1b[1A\x1b[2K");         // KERNEL32.dll
  test::PutString(b, RdataFoa(0x2322), "Exit\x1b[8m\x0e");        // ExitProcess
  const std::size_t resourceName = RdataFoa(testing::kResourceRva) + 0x102;  // "MAN", UTF-16
  test::Put16(b, resourceName, 0x001B);
  test::Put16(b, resourceName + 2, 'c');
  test::Put16(b, resourceName + 4, 0x009B);
  return b;
}

TEST(DumpTextTest, NoControlCharacterFromTheFileReachesTheTerminal) {
  const std::string text = DumpText(ImageWithControlsInItsNames());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    ASSERT_TRUE((byte >= 0x20 && byte != 0x7F) || byte == '\n') << "byte " << int{byte} << " at " << i;
    // No C1 control as UTF-8 (C2 80 to C2 9F) and no byte outside UTF-8 that a terminal might take for one.
    if (byte == 0xC2) {
      ASSERT_GE(static_cast<std::uint8_t>(text[i + 1]), 0xA0) << i;
    }
    if (byte >= 0x80 && byte <= 0xBF) {
      ASSERT_GT(i, 0u) << "a continuation byte without a lead byte";
      ASSERT_GE(static_cast<std::uint8_t>(text[i - 1]), 0x80)
          << "a continuation byte without a lead byte at " << i;
    }
  }
  // The names are shown, escaped, where they belong: one line each, under their titles.
  EXPECT_NE(LineStarting(text, "\\x1b[31m\\x07\\x0d  00001000").find("60000020"), std::string::npos) << text;
  EXPECT_NE(text.find("\\x1b]0;pwned\\x07"), std::string::npos);
  EXPECT_NE(text.find("\\x1b[2J\\x0d"), std::string::npos);
  EXPECT_NE(text.find("[imports] 导入表 / \\x1b[1A\\x1b[2K\n"), std::string::npos);
  EXPECT_NE(text.find("Exit\\x1b[8m\\x0e"), std::string::npos);
  EXPECT_NE(text.find("\\x1bc"), std::string::npos) << "the resource name";
  EXPECT_NE(text.find("31m\\x7f\\\\\\x0a"), std::string::npos) << "DEL, backslash, line feed";
  const std::string titles = LineStarting(text, "Ordinal");
  const std::string alpha = LineStarting(text, "0001");
  EXPECT_EQ(ColumnOf(alpha, "\\x1b[2J"), ColumnOf(titles, "Function Name"))
      << "escapes are measured as shown";
}

TEST(DumpTextTest, JsonKeepsTheNamesAsTheyAre) {
  const test::TempDir dir;
  const testing::CliRun run =
      testing::RunProgram({"dump", "--json", dir.Write("image.exe", ImageWithControlsInItsNames()).string(),
                           "--view", "sections"});
  ASSERT_EQ(run.exitCode, 0);
  for (const char c : run.out) ASSERT_NE(c, '\x1b') << "JSON escapes control characters itself";
  EXPECT_NE(run.out.find(R"("\u001b[31m\u0007\r")"), std::string::npos) << run.out;
}

// Why a walk stopped early: a line under the list it belongs to in text, and the top-level "notes"
// of JSON; an image whose walks all end at their end markers has neither.
TEST(DumpTextTest, NotesOfAWalkThatStoppedEarlyReachTextAndJson) {
  std::vector<std::uint8_t> b = BuildRichImage();
  const std::size_t descriptors = testing::RdataFoa(testing::kImportRva);
  test::Put32(b, descriptors + 0, 0x9000);        // KERNEL32.dll's lookup table lies in no section
  test::Put32(b, descriptors + 20 + 12, 0x9000);  // so does USER32.dll's name: the list ends there
  const std::string upperNote =
      "import descriptor 2: Name 0x00009000 is outside every section; the list ends here";
  const std::string lowerNote = "thunk list of row 1: RVA 0x00009000 is outside every section; no entries";

  const std::string text = DumpText(b, {"--view", "imports"});
  EXPECT_NE(text.find("(note: " + upperNote + ")\n\n[imports] 导入表 / KERNEL32.dll\n"), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("(note: " + lowerNote + ")\n")) << text;

  const test::TempDir dir;
  const testing::CliRun run = testing::RunProgram({"dump", "--json", dir.Write("image.exe", b).string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto json = nlohmann::ordered_json::parse(run.out);
  EXPECT_EQ(json["notes"],
            nlohmann::ordered_json::parse(R"([{"view": "imports", "text": ")" + upperNote +
                                          R"("}, {"view": "imports", "text": ")" + lowerNote + R"("}])"));

  EXPECT_EQ(DumpText(BuildRichImage()).find("(note:"), std::string::npos);
  const testing::CliRun whole =
      testing::RunProgram({"dump", "--json", dir.Write("rich.exe", BuildRichImage()).string()});
  EXPECT_FALSE(nlohmann::ordered_json::parse(whole.out).contains("notes")) << "left out when there are none";
}

// A certificate table whose second entry has a dwLength of 0 and whose Size reaches past the file.
TEST(DumpTextTest, NotesOfAStoppedCertificateWalk) {
  std::vector<std::uint8_t> b = test::BuildPe(test::TwoSectionPlan());
  b.resize(0xC00);
  test::Put32(b, 0xC00, 0x10), test::Put16(b, 0xC04, 0x0200), test::Put16(b, 0xC06, 1);
  test::Put32(b, 0xC10, 0), test::Put16(b, 0xC14, 0x0200), test::Put16(b, 0xC16, 2);
  test::Put32(b, 0x98 + 96 + 32, 0xC00), test::Put32(b, 0x98 + 96 + 36, 0x7FFFFFF0);
  const std::string text = DumpText(b, {"--view", "certificates"});
  EXPECT_TRUE(text.starts_with("[certificates] 证书表\n")) << text;
  EXPECT_NE(LineStarting(text, "00000001").find("00000C00"), std::string::npos) << text;
  EXPECT_NE(LineStarting(text, "00000002").find("PKCS_SIGNED_DATA"), std::string::npos) << text;
  // The notes follow the list of signatures, before the lists of certificates below its rows.
  EXPECT_NE(text.find("(note: the certificate table at 0x00000C00 declares 0x7FFFFFF0 bytes; the file holds "
                      "0x00000018)\n"
                      "(note: certificate entry 2 at 0x00000C10: dwLength 0x00000000 is shorter than its own "
                      "8-byte header; the walk stops)\n\n[certificates] 证书表 / 00000001\n"),
            std::string::npos)
      << text;
}

TEST(DumpTextTest, HelpSaysHowControlCharactersAreShown) {
  const testing::CliRun run = testing::RunInProcess({"dump", "--help"});
  EXPECT_NE(run.out.find("\\xNN"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\\u0080-\\u009f"), std::string::npos) << run.out;
}

TEST(TerminalTextTest, ShowsEveryControlCharacterAsAnEscape) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain .text", "plain .text"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\a\b\t\n\v\f\r\x1f", "\\x07\\x08\\x09\\x0a\\x0b\\x0c\\x0d\\x1f"},
      {"\x7f", "\\x7f"},
      {"C:\\x1b", "C:\\\\x1b"},  // a backslash in the file never reads as an escape
      {"\xc2\x85\xc2\x9b\xc2\x80", "\\u0085\\u009b\\u0080"},  // C1 controls
      {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},               // the first characters after them
      {"数据节 \xef\xbf\xbd", "数据节 \xef\xbf\xbd"},
      {"\x9b", "\\x9b"},                             // a lone byte an 8-bit terminal takes for CSI
      {"\xc0\x9b", "\\xc0\\x9b"},                    // an overlong form
      {"\xe4\xb8", "\\xe4\\xb8"},                    // cut short
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xff"
       "a",
       "\\xffa"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes, well formed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
    std::string scratch;
    EXPECT_EQ(TerminalText(c.text, scratch), c.shown) << c.shown;
  }
}

TEST(TextTableTest, CountsWideCharactersAsTwoColumns) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},     {"e_magic", 7}, {"成员", 4}, {"名称条目：", 10},
      {"ＡＢ", 4}, {"\"MAN\"", 5}, {"\xFF", 1}, {"\xEF\xBF\xBD", 1},  // U+FFFD
      {"é", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(TextTableTest, PadsColumnsToTheWidestCellAndTrimsLineEnds) {
  std::string out;
  AppendTextTable(out, table::TableModel{{"名称", "RVA"}, {{"Export Directory", "00000000"}, {"x", ""}}});
  EXPECT_EQ(out,
            "名称              RVA\n"
            "Export Directory  00000000\n"
            "x\n");
}

TEST(BoxLabelTest, NamesEachBoxByTheLabelBesideIt) {
  struct Case {
    int dialog, box;
    const char* label;
  };
  const Case cases[] = {
      {res::IDD_EXPORT, 1014, "导出表偏移："},   {res::IDD_EXPORT, 1016, "特征值："},
      {res::IDD_EXPORT, 1023, "基址："},         {res::IDD_EXPORT, 1015, "名称："},
      {res::IDD_EXPORT, 1018, "名称字串："},     {res::IDD_EXPORT, 1022, "函数数量："},
      {res::IDD_EXPORT, 1021, "函数名数量："},   {res::IDD_EXPORT, 1020, "函数地址："},
      {res::IDD_EXPORT, 1019, "函数名称地址："}, {res::IDD_EXPORT, 1017, "函数名序号地址："},
      {res::IDD_RESOURCE, 1029, "名称条目："},   {res::IDD_RESOURCE, 1030, "ID条目："},
      {res::IDD_RESOURCE, 1031, "名称条目："},   {res::IDD_RESOURCE, 1017, "ID条目："},
      {res::IDD_RESOURCE, 1032, "RVA："},        {res::IDD_RESOURCE, 1033, "FOA："},
      {res::IDD_RESOURCE, 1034, "大小："},       {res::IDD_RESOURCE, 4242, "4242"},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxLabel(c.dialog, c.box), c.label) << c.dialog << " " << c.box;
}

// A path's names are escaped as file texts are; the separators between them are shown as they are.
TEST(TerminalPathTest, EscapesNamesAndKeepsSeparators) {
  const std::pair<std::string, std::string> cases[] = {
      {"/tmp/a.dll", "/tmp/a.dll"},
      {"/tmp/\x1b[31m/a.dll", "/tmp/\\x1b[31m/a.dll"},
      {"/tmp/a\x07.dll", "/tmp/a\\x07.dll"},
      {"/样本 文件夹/富 映像.dll", "/样本 文件夹/富 映像.dll"},
#ifdef _WIN32
      {"C:\\Users\\a.dll", "C:\\Users\\a.dll"},  // a backslash parts folders there
#else
      {"a\\b.dll", "a\\\\b.dll"},  // a backslash is part of a name here
#endif
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(TerminalPath(path), shown) << path;
}

}  // namespace
}  // namespace morvane::cli
