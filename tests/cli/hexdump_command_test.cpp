// hexdump: the lines of `xxd -g 1` for a range of any file, its JSON object, and the range's cut
// at the file's end and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/hexdump_command.h"
#include "cut_when_written.h"
#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

using Strings = std::vector<std::string>;
using testing::RunInProcess;

// Neither iterator converts to uint8_t, so the braces pick the vector's range constructor, not a
// list of two elements. A literal passed here ends at its first NUL, which is why the case with a
// zero byte below lists its bytes as numbers.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// The text starts 49 columns after the first hex digit, whatever the count of bytes: sixteen bytes
// take 47 columns and two blanks, one byte takes 2 columns and 47 blanks. Eight digits are the
// offset's least width, so 0x123456789 pushes the rest of the line one column right.
TEST(HexdumpCommandTest, ALineIsTheOffsetTheBytesPaddedToSixteenAndTheText) {
  struct Case {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
    const char* line;
  };
  const Case cases[] = {
      {0, Bytes("ABCDEFGHIJKLMNOP"),
       "00000000: 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  ABCDEFGHIJKLMNOP\n"},
      // Controls, DEL and bytes above 7E are dots; the blank and the tilde are text.
      {0x1a2b3c4d,
       {0x00, 0x1f, 0x20, 0x7e, 0x7f, 0x80, 0xff},
       "1a2b3c4d: 00 1f 20 7e 7f 80 ff                             .. ~...\n"},
      {0x11, Bytes("T"), "00000011: 54                                               T\n"},
      {0xfffffff0, Bytes("0123456789abcde"),
       "fffffff0: 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65     0123456789abcde\n"},
      {0x123456789, Bytes("x"),
       "123456789: 78                                               x\n"},  // as %08lx
  };
  for (const Case& c : cases) {
    // AppendHexdumpLine adds to what the string holds, so each case needs a fresh one. The
    // cut-file test below relies on that appending to build a whole dump.
    std::string line;
    AppendHexdumpLine(line, c.offset, c.bytes);
    EXPECT_EQ(line, c.line);
  }
}

// The bytes 00 to FF twice, then a tail that ends mid-line: every kind of byte and a last line short.
std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> bytes;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the inner loop would not
  // end.
  for (int round = 0; round < 2; ++round)
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
  // Thirteen characters after 512 bytes make 525 = 0x20D, so a full dump has 32 whole lines and
  // one of 13 bytes. "MZ" stands at 0x200 and the file starts with 00 01, so it is not taken for a
  // PE file.
  for (const char c : std::string("MZ and a tail")) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

#ifndef _WIN32
// What `xxd -g 1 [-s OFFSET] [-l SIZE] FILE` prints; fails the test when xxd does not run.
std::string Xxd(const std::filesystem::path& file, const Strings& range) {
  std::string command = "xxd -g 1";
  // The range arguments reach the shell unquoted, which suits plain options and numbers. The path
  // gets single quotes so that blanks in it do not split it.
  for (const std::string& arg : range) command += " " + arg;
  command += " '" + file.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  // A null pipe means that no shell could be started. A missing xxd shows up later, in the status
  // from pclose. ADD_FAILURE is used because the fatal ASSERT macros need a function that returns
  // void.
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string text;
  char buffer[4096];
  // The buffer has no terminator, so the count from fread decides how much is appended. Reading
  // until it returns 0 drains the pipe before pclose, so xxd is not stopped halfway through its
  // output.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  // pclose waits for the shell and returns its status. A shell that does not find the command
  // exits with 127, so a machine without xxd fails here instead of comparing against empty text.
  EXPECT_EQ(pclose(pipe), 0) << command << " failed: hexdump's test needs xxd (Debian's package xxd)";
  return text;
}

// Crosses six files with 21 ranges, 126 comparisons in all, and takes xxd's output as the expected
// text, so no dump is written out by hand.
TEST(HexdumpCommandTest, PrintsWhatXxdPrintsForTheSameRange) {
  const test::TempDir dir;
  const std::vector<std::filesystem::path> files = {
      MORVANE_SAMPLE_DLL,
      dir.Write("rich.dll", testing::BuildRichImage()),
      dir.Write("rich64.dll", testing::BuildRich64Image()),
      dir.Write("bytes.bin", AllBytes()),
      dir.Write("one.bin", {0x4d}),
      dir.Write("empty.bin", {}),
  };
  // Offsets and sizes in hex as both programs take them; "" leaves the option out.
  struct Range {
    const char* offset;
    const char* size;
  };
  // Sizes f, 10 and 11 are one byte less than a line, a full line and one byte more. Starts such
  // as 1 and 11 show that lines count from the range's start and not from a multiple of 16. Offset
  // 219 is past the 0x20D bytes of bytes.bin but inside a longer file.
  const Range ranges[] = {
      {"", ""},         {"0", "0"},    {"0", "1"},     {"0", "f"},   {"0", "10"},   {"0", "11"},
      {"1", "f"},       {"f", "11"},   {"10", "10"},   {"11", "21"}, {"3c", "4"},   {"401", "33"},
      {"1ff", ""},      {"0", "ffff"}, {"219", "100"}, {"1a00", ""}, {"1a00", "1"}, {"5000", "10"},
      {"200", "10000"}, {"", "1000"},  {"ff", ""},
  };
  for (const std::filesystem::path& file : files) {
    for (const Range& range : ranges) {
      Strings args{"hexdump", file.string()};
      Strings xxdRange;
      if (*range.offset) {
        args.insert(args.end(), {"--foa", range.offset});
        // xxd reads bare digits as decimal, so "10" would mean ten there and sixteen here; the 0x
        // prefix makes both programs use the same number.
        xxdRange.insert(xxdRange.end(), {"-s", std::string("0x") + range.offset});
      }
      if (*range.size) {
        args.insert(args.end(), {"--size", range.size});
        xxdRange.insert(xxdRange.end(), {"-l", std::string("0x") + range.size});
      }
      const testing::CliRun run = RunInProcess(args);
      // Standard error is shown but not required to be empty: a range that runs past the end, such
      // as 5000 in one.bin, still succeeds but puts a message there.
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, Xxd(file, xxdRange))
          << file.filename() << " from " << range.offset << " size " << range.size;
    }
  }
}

TEST(HexdumpCommandTest, AnRvaOrVaStartsWhereTheConverterPlacesIt) {
  const test::TempDir dir;
  const std::filesystem::path rich = dir.Write("rich.dll", testing::BuildRichImage());
  const std::filesystem::path rich64 = dir.Write("rich64.dll", testing::BuildRich64Image());
  struct Case {
    // Points at one of the two local paths above, which outlive the table.
    const std::filesystem::path* file;
    const char* option;
    const char* address;
    const char* offset;  // where xxd starts
  };
  // RVAs 0 and 3c lie in the headers and equal their file offsets. For the others the section's
  // start is swapped: 1010 - 1000 + 400 = 410, and 2005 - 2000 + A00 = A05. A VA first loses the
  // image base: 402001 - 400000 = 2001, which gives A01. Addresses are hex with or without 0x.
  const Case cases[] = {
      {&rich, "--rva", "1010", "0x410"},       {&rich, "--rva", "0", "0"},
      {&rich, "--rva", "3c", "0x3c"},          {&rich, "--rva", "0x2005", "0xa05"},
      {&rich, "--va", "402001", "0xa01"},      {&rich64, "--rva", "1011", "0x411"},
      {&rich64, "--va", "140002000", "0xa00"},
  };
  for (const Case& c : cases) {
    const testing::CliRun run =
        RunInProcess({"hexdump", c.file->string(), c.option, c.address, "--size", "31"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Xxd(*c.file, {"-s", c.offset, "-l", "0x31"})) << c.option << " " << c.address;
  }
}

TEST(HexdumpCommandTest, TheProgramDumpsTheSampleAsXxdDoes) {
  // The other hexdump tests go through RunInProcess; this one uses RunProgram and gives no range,
  // so the whole sample is compared.
  const testing::CliRun run = testing::RunProgram({"hexdump", MORVANE_SAMPLE_DLL});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Xxd(MORVANE_SAMPLE_DLL, {}));
}

// The mapped file's pages past its new end read as zeros: none of them may be printed as its bytes.
TEST(HexdumpCommandTest, AFileCutShorterWhileItIsDumpedStopsBeforeTheBytesItLost) {
  std::vector<std::uint8_t> bytes(1 << 20);
  // Values run from 1 to 251 and hold no zero, so a zero in the dump cannot have come from the
  // file. As 251 is odd and no multiple of 16, the pattern shifts from line to line, and a line
  // printed from the wrong place would differ.
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k % 251 + 1);
  const test::TempDir dir;
  const std::filesystem::path file = dir.Write("cut.bin", bytes);
  // The stream keeps a pointer to this buffer, so the buffer is declared first and is destroyed
  // last. RunHexdump is called directly because the test has to supply its own stream.
  testing::CutWhenWritten buffer(file);
  std::ostream out(&buffer);
  std::ostringstream err;
  HexdumpOptions whole;
  whole.file = file.string();
  // The failure comes after part of the dump is already out, so the exit code and the message are
  // what tell a caller that the output is incomplete.
  EXPECT_EQ(RunHexdump(whole, out, err), 1);
  EXPECT_NE(err.str().find("读取文件失败: the file was cut shorter while it was dumped"), std::string::npos)
      << err.str();
  // Only the first piece, read before the cut, and all of it.
  const std::string printed = buffer.str();
  // With nothing printed there would be no lines to rebuild, and the comparison below would pass
  // on two empty strings.
  ASSERT_FALSE(printed.empty());
  std::string expected;
  // Only finished lines are counted and rebuilt from the bytes as first written. A piece of a line
  // left at the end would make the printed text longer than the expected one and fail.
  const std::size_t lines = static_cast<std::size_t>(std::count(printed.begin(), printed.end(), '\n'));
  for (std::size_t line = 0; line < lines; ++line)
    AppendHexdumpLine(expected, line * 16, std::span<const std::uint8_t>(bytes).subspan(line * 16, 16));
  EXPECT_EQ(printed, expected);
  // A full dump would have 65536 lines; fewer proves that the cut came before the end.
  EXPECT_LT(lines * 16, bytes.size());
}
#endif

TEST(HexdumpCommandTest, JsonIsOneObjectOfOffsetSizeAndHex) {
  const test::TempDir dir;
  const std::string file = dir.Write("bytes.bin", AllBytes()).string();
  struct Case {
    Strings range;
    // What the object reports is the range after the cut, not the one asked for: offset 300 with
    // size 10 comes back as 20d and 0.
    std::uint64_t offset, size;
    std::string hex;
  };
  // The range at fd crosses from the first round of bytes into the second, hence 00 01 after ff.
  const Case cases[] = {
      {{"--foa", "1e", "--size", "4"}, 0x1e, 4, "1e1f2021"},
      {{"--foa", "fd", "--size", "5"}, 0xfd, 5, "fdfeff0001"},
      {{"--foa", "20a"}, 0x20a, 3, "61696c"},                   // to the end: "ail"
      {{"--foa", "20a", "--size", "100"}, 0x20a, 3, "61696c"},  // cut at the end
      {{"--foa", "300", "--size", "10"}, 0x20d, 0, ""},         // past the end: nothing, at the end
      {{"--size", "0"}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    Strings args{"hexdump", "--json", file};
    args.insert(args.end(), c.range.begin(), c.range.end());
    const testing::CliRun run = RunInProcess(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.out.back(), '\n');
    // parse throws if anything but blanks follows the first value, so this also checks that there
    // is a single object. An ordered_json keeps its keys in the order read, and the comparison
    // depends on that order too.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(json, (nlohmann::ordered_json{{"offset", c.offset}, {"size", c.size}, {"hex", c.hex}}))
        << run.out;
  }
  // The whole file: every byte, in order.
  const testing::CliRun whole = RunInProcess({"hexdump", "--json", file});
  const nlohmann::json json = nlohmann::json::parse(whole.out);
  const std::vector<std::uint8_t> bytes = AllBytes();
  ASSERT_EQ(json["size"], bytes.size());
  const std::string hex = json["hex"];
  // Two digits a byte; checked fatally because substr would throw on a hex string that is too
  // short.
  ASSERT_EQ(hex.size(), bytes.size() * 2);
  for (std::size_t k = 0; k < bytes.size(); ++k)
    EXPECT_EQ(std::stoul(hex.substr(2 * k, 2), nullptr, 16), bytes[k]) << "byte " << k;
}

// A cut range is still a success: the exit code stays 0 and the bytes that exist are dumped. The
// message goes to standard error, so the dump itself holds nothing but its lines.
TEST(HexdumpCommandTest, ARangePastTheEndIsCutThereAndSaysSoOnStandardError) {
  const test::TempDir dir;
  const std::string file = dir.Write("bytes.bin", AllBytes()).string();  // 0x20D bytes
  struct Case {
    Strings range;
    std::string err;  // after "morvane-cli: PATH: "
    std::size_t lines;
  };
  // 200 + 20 = 220 exceeds 20D, so 20D - 200 = D bytes remain, one line. The largest 64-bit size
  // is cut to the whole 525 bytes, which take 33 lines. Offset 20e is one past the end and gets a
  // message, while 20d is the end itself and stays silent.
  const Case cases[] = {
      {{"--foa", "200", "--size", "20"},
       "the range of 00000020 bytes from 00000200 runs past the end of the file at 0000020D: cut to 0000000D "
       "bytes\n",
       1},
      {{"--size", "ffffffffffffffff"},
       "the range of FFFFFFFFFFFFFFFF bytes from 00000000 runs past the end of the file at 0000020D: cut to "
       "0000020D bytes\n",
       33},
      {{"--foa", "20e"},
       "offset 0000020E is past the end of the file (0000020D bytes): nothing to dump\n",
       0},
      {{"--foa", "20d"}, "", 0},  // at the end, to the end: an empty range, nothing cut
      {{"--foa", "200", "--size", "d"}, "", 1},
  };
  for (const Case& c : cases) {
    Strings args{"hexdump", file};
    args.insert(args.end(), c.range.begin(), c.range.end());
    const testing::CliRun run = RunInProcess(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, c.err.empty() ? "" : "morvane-cli: " + file + ": " + c.err);
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines) << run.out;
  }
}

TEST(HexdumpCommandTest, AnAddressWithoutAFileOffsetFailsWithTheConvertersBoxes) {
  const test::TempDir dir;
  const std::string file = dir.Write("rich.dll", testing::BuildRichImage()).string();
  struct Case {
    const char* option;
    const char* address;
    const char* boxes;  // as `convert` prints them
  };
  // The three cases differ in how far the conversion gets: an RVA that still has a VA, an RVA with
  // nothing else, and a VA that has no RVA.
  const Case cases[] = {
      {"--rva", "900", "RVA: 00000900\nFOA:\nVA: 00400900\n"},  // between the headers and .text
      {"--rva", "5000", "RVA: 00005000\nFOA:\nVA:\n"},          // beyond SizeOfImage
      {"--va", "300000", "RVA:\nFOA:\nVA: 00300000\n"},         // below ImageBase
  };
  for (const Case& c : cases) {
    const testing::CliRun run = RunInProcess({"hexdump", file, c.option, c.address});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // Adding 2 skips the dashes of the option. The std::string on the right makes this compare
    // characters instead of pointers. The address is repeated as it was typed, 900 and not
    // 00000900.
    EXPECT_EQ(run.err, "morvane-cli: " + file + ": " + (c.option + 2 == std::string("rva") ? "RVA " : "VA ") +
                           c.address + " has no file offset; the converter gives:\n" + c.boxes);
    // Runs the converter on the same address, so a change to its boxes fails here as well and the
    // table cannot drift from it.
    const testing::CliRun convert = RunInProcess({"convert", file, c.option, c.address});
    EXPECT_EQ(convert.out, c.boxes) << "the boxes are the converter's";
  }
}

TEST(HexdumpCommandTest, AnRvaOrVaNeedsAPeImageWhileAFileOffsetReadsAnyFile) {
  const test::TempDir dir;
  const std::string file = dir.Write("bytes.bin", AllBytes()).string();
  const std::string empty = dir.Write("empty.bin", {}).string();
  for (const char* option : {"--rva", "--va"}) {
    for (const std::string& path : {file, empty}) {
      const testing::CliRun run = RunInProcess({"hexdump", path, option, "10"});
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      std::string line = "morvane-cli: " + path + ": 不是有效的PE文件: ";
      // Here empty is the path of the empty file, so this asks which of the two files is being
      // read.
      line += path == empty ? "the file is empty" : "not a PE file: it does not start with \"MZ\"";
      line += std::string(" (") + option + " needs a PE image; --foa reads any file)\n";
      EXPECT_EQ(run.err, line);
    }
  }
  // The same file that was refused above is read by offset: bytes 0x10 and 0x11 hold their own
  // values, and both print as dots.
  const testing::CliRun byOffset = RunInProcess({"hexdump", file, "--foa", "10", "--size", "2"});
  EXPECT_EQ(byOffset.exitCode, 0) << byOffset.err;
  EXPECT_EQ(byOffset.out, "00000010: 10 11                                            ..\n");

  const testing::CliRun missing = RunInProcess({"hexdump", (dir.path() / "missing.bin").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err,
            "morvane-cli: " + (dir.path() / "missing.bin").string() + ": 打开PE文件失败: no such file\n");
}

}  // namespace
}  // namespace morvane::cli
