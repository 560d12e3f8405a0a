/*
 * Pins down what file name an output gets and how text passes between UTF-8 and GBK. The tests
 * compare fixed inputs with fixed results and touch no files.
 */
#include "pe/output_path.h"

#include <gtest/gtest.h>

#include "pe/text_codec.h"

namespace morvane::pe {
namespace {

// Only dots in the file name count, so /my.dir/app gets its suffix at the end. A leading dot
// counts too: .hidden becomes _New.hidden, whereas std::filesystem would take the whole name as
// the stem.
TEST(OutputPathTest, InsertsNewBeforeTheLastDotOfTheFileName) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/tools/app.exe", "/tools/app_New.exe"}, {"/x/app.tar.exe", "/x/app.tar_New.exe"},
      {"/my.dir/app", "/my.dir/app_New"},       {"app", "app_New"},
      {"/x/.hidden", "/x/_New.hidden"},         {"/x/a.", "/x/a_New."},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeOutputPath(c.in), std::filesystem::path(c.out)) << c.in;
}

TEST(TextCodecTest, RoundTripsChineseAndKeepsAscii) {
  const std::string gbk = Utf8ToGbk("节头部");
  EXPECT_EQ(gbk, "\xBD\xDA\xCD\xB7\xB2\xBF");
  EXPECT_EQ(GbkToUtf8(gbk), "节头部");
  EXPECT_EQ(GbkToUtf8(".text"), ".text");
}

// Every byte sequence reads alike on every system: the texts iconv's GBK gives, with U+FFFD for a
// byte that starts no character.
TEST(TextCodecTest, TrickySequencesDecodeAlikeEverywhere) {
  // U+FFFD in UTF-8. It stands for one byte only, and decoding goes on with the very next one:
  // 0x81 0x30 gives the mark and then the digit 0.
  const std::string kBad = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"a lone 0x80 is the euro sign", "\x80text",
       "\xE2\x82\xAC"
       "text"},
      {"0x80 before a trail byte", "\x80\x40", "\xE2\x82\xAC@"},
      {"0xFF starts nothing",
       "a\xFF"
       "b",
       "a" + kBad + "b"},
      {"a lead byte at the end", "a\x81", "a" + kBad},
      {"a lead byte before a byte that is no trail byte", "\x81 x", kBad + " x"},
      {"a lead byte before a digit", "\x81\x30", kBad + "0"},
      {"0xA1 0x40, a user-defined pair", "\xA1\x40", kBad + "@"},
      {"0xFE 0xFE, a user-defined pair", "\xFE\xFE", kBad + kBad},
      {"two-byte characters", "\xD6\xD0\xCE\xC4", "中文"},
      {"the ideographic space and a Roman numeral", "\xA1\xA1\xA2\xA1", "\xE3\x80\x80\xE2\x85\xB0"},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.what;
}

// The emoji is four bytes in UTF-8 but one character, so it leaves one question mark, not four.
TEST(TextCodecTest, CharactersGbkLacksBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");
}

}  // namespace
}  // namespace morvane::pe
