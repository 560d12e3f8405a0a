#include "pe/output_path.h"

#include <gtest/gtest.h>

#include "pe/text_codec.h"

namespace morvane::pe {
namespace {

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

TEST(TextCodecTest, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(GbkToUtf8("a\xFF"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(GbkToUtf8("\x81"), "\xEF\xBF\xBD") << "a lead byte cut at the end";
  EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");
}

}  // namespace
}  // namespace morvane::pe
