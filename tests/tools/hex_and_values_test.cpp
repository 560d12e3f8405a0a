/*
 * Pins how typed text becomes numbers and bytes, first for the bare hex parsers and then for the
 * fields of a new section, which cut some texts before parsing them. Each table row pairs a text
 * with the exact value expected, malformed and overflowing texts included.
 */
#include <gtest/gtest.h>

#include "tools/add_section_values.h"
#include "tools/hex_text.h"

namespace morvane::tools {
namespace {

TEST(ParseHexTest, ReadsLikeStrtoulWithBase16) {
  // Reading stops at the first character that is no hex digit, so 1000h gives 0x1000. A minus sign
  // negates modulo 2^32, but a number too large saturates whatever its sign. The limit is 32 bits
  // even where the platform's long is wider.
  const struct {
    const char* text;
    std::uint32_t value;
  } cases[] = {
      {"1000", 0x1000},
      {"0x1000", 0x1000},
      {"0X1000", 0x1000},
      {"1000h", 0x1000},
      {"xyz", 0},
      {"", 0},
      {"0x", 0},
      {"0xg", 0},
      {" \t\n1a", 0x1A},
      {"+ff", 0xFF},
      {"-1", 0xFFFFFFFF},
      {"-0x10", 0xFFFFFFF0},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"100000000", 0xFFFFFFFF},
      {"-100000000", 0xFFFFFFFF},
      {"00001000", 0x1000},
      {"12 34", 0x12},
      {"- 1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseHexTest, SixtyFourBitsReadLikeStrtoullWithBase16) {
  // The first two values need more than 32 bits, and saturation begins only at the seventeenth
  // digit.
  const struct {
    const char* text;
    std::uint64_t value;
  } cases[] = {
      {"140001000", 0x140001000},
      {"0x00007FF612341000", 0x00007FF612341000},
      {"FFFFFFFFFFFFFFFF", UINT64_MAX},
      {"10000000000000000", UINT64_MAX},  // saturated
      {"-1", UINT64_MAX},
      {"-0x10", 0xFFFFFFFFFFFFFFF0},
      {"xyz", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHex64(c.text), c.value) << '"' << c.text << '"';
}

TEST(AddSectionValuesTest, SizeIsNotCutFillAndCharacteristicsAre) {
  // The fill keeps two characters and the characteristics eight, prefix included: 0x41 becomes 0x
  // and reads as 0, and 0x600000E0 becomes 0x600000. The size is parsed whole, so 100000000
  // saturates there but reads as 0x10000000 in the characteristics.
  const struct {
    const char* size;
    const char* fill;
    const char* characteristics;
    std::uint32_t sizeValue;
    std::uint8_t fillValue;
    std::uint32_t characteristicsValue;
  } cases[] = {
      {"00001000", "00", "600000E0", 0x1000, 0, 0x600000E0},  // the defaults
      {"0x1000", "FF", "C0000040", 0x1000, 0xFF, 0xC0000040},
      {"1000h", "FFF", "0x600000E0", 0x1000, 0xFF, 0x600000},
      {"zz", "0x41", "100000000", 0, 0, 0x10000000},
      {"100000000", "7", "", 0xFFFFFFFF, 7, 0},
      {"", "", "-1", 0, 0, 0xFFFFFFFF},
      {"1", "-1", "1", 1, 0xFF, 1},
  };
  for (const auto& c : cases) {
    const auto values = ParseAddSectionValues(".x", c.size, c.fill, c.characteristics);
    EXPECT_EQ(values.sectionSize, c.sizeValue) << c.size;
    EXPECT_EQ(values.fillByte, c.fillValue) << c.fill;
    EXPECT_EQ(values.sectionCharacteristics, c.characteristicsValue) << c.characteristics;
  }
}

TEST(AddSectionValuesTest, NameIsEncodedToGbkAndCutsCountGbkBytes) {
  const auto values = ParseAddSectionValues("节头部名字", "1", "节", "节0000000");
  // Five characters give ten bytes, and all are kept, although a PE section header has room for
  // eight.
  EXPECT_EQ(values.sectionName, "\xBD\xDA\xCD\xB7\xB2\xBF\xC3\xFB\xD7\xD6");
  EXPECT_EQ(values.fillByte, 0) << "a two-byte character fills the two characters kept";
  EXPECT_EQ(values.sectionCharacteristics, 0u);
}

}  // namespace
}  // namespace morvane::tools
