// dump as text: headings in the order of the tree and of the data-directory rows, aligned columns
// under their titles, boxes beside their labels.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/box_labels.h"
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
      "[relocations] 重定位表",
      "[relocations] 重定位表 / 0001",
      "[relocations] 重定位表 / 0002",
      "[tls] TLS",
  };
  EXPECT_EQ(Headings(DumpText(BuildRichImage())), expected);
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
  for (const std::string& line : Lines(text))
    EXPECT_NE(line.back(), ' ') << "a line ends in a blank: " << line;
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
  AppendTextTable(out, ui::TableModel{{"名称", "RVA"}, {{"Export Directory", "00000000"}, {"x", ""}}});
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

}  // namespace
}  // namespace morvane::cli
