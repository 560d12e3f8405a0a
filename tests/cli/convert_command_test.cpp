// convert: the converter's three boxes after "转换", from the RVA, FOA or VA box.

#include <gtest/gtest.h>

#include <string>

#include "rich_image.h"
#include "run_cli.h"
#include "support/pe_builder.h"

namespace morvane::cli {
namespace {

// ImageBase 00400000, SizeOfImage 00003000; .text: RVA 1000 at file offset 400.
TEST(ConvertCommandTest, PrintsTheThreeBoxesOfTheConverter) {
  struct Case {
    const char* option;
    const char* text;
    const char* rva;
    const char* foa;
    const char* va;
  };
  const Case cases[] = {
      {"--rva", "1a", "0000001A", "0000001A", "0040001A"},  // below SizeOfHeaders: the same number
      {"--rva", "1010", "00001010", "00000410", "00401010"},
      {"--rva", "0x1010", "00001010", "00000410", "00401010"},
      {"--rva", "0X1010", "00001010", "00000410", "00401010"},
      {"--rva", "000000001010", "00001010", "00000410", "00401010"},  // leading zeros are no wider
      {"--rva", "0", "00000000", "00000000", "00400000"},             // an input of 0 shows its zeros
      {"--rva", "900", "00000900", "", "00400900"},                   // in no section, below SizeOfImage
      {"--rva", "5000", "00005000", "", ""},                          // in no section, beyond SizeOfImage
      {"--rva", "FFFFFFFF", "FFFFFFFF", "", ""},                      // the widest RVA
      {"--foa", "410", "00001010", "00000410", "00401010"},
      {"--foa", "5000", "", "00005000", "00400000"},  // in no section: RVA 0 gives ImageBase
      {"--va", "401010", "00001010", "00000410", "00401010"},
      {"--va", "400000", "", "", "00400000"},
      {"--va", "0", "", "", ""},
      {"--va", "ffffffff", "FFBFFFFF", "", "FFFFFFFF"},  // the widest VA of a PE32 image
  };
  const test::TempDir dir;
  const std::string file = dir.Write("image.exe", testing::BuildRichImage()).string();
  for (const Case& c : cases) {
    const testing::CliRun run =
        testing::RunInProcess({"convert", file, std::string(c.option) + "=" + c.text});
    auto line = [](const char* label, const char* box) {
      return std::string(label) + (*box ? std::string(" ") + box : std::string()) + "\n";
    };
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, line("RVA:", c.rva) + line("FOA:", c.foa) + line("VA:", c.va))
        << c.option << " " << c.text;
  }
}

TEST(ConvertCommandTest, TheProgramTakesTheAddressAsASeparateArgument) {
  const test::TempDir dir;
  const std::string file = dir.Write("image.exe", testing::BuildRichImage()).string();
  const testing::CliRun run = testing::RunProgram({"convert", file, "--foa", "410"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "RVA: 00001010\nFOA: 00000410\nVA: 00401010\n");
}

}  // namespace
}  // namespace morvane::cli
