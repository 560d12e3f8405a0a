/*
 * Checks the two formatters behind a hex view's rows, bytes as digit pairs and bytes as text, both
 * of which append to the string they are given.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "table/hex_rows.h"

namespace morvane::table {
namespace {

TEST(HexRowsTest, BytesAreTwoDigitsSeparatedBySingleSpacesInEitherCase) {
  const std::array<std::uint8_t, 4> bytes = {0x4D, 0x5A, 0x0A, 0xFF};
  std::string upper = "x:";
  AppendHexBytes(upper, bytes, HexCase::Upper);
  EXPECT_EQ(upper, "x:4D 5A 0A FF");
  std::string lower;
  AppendHexBytes(lower, bytes, HexCase::Lower);
  EXPECT_EQ(lower, "4d 5a 0a ff");
  std::string none;
  AppendHexBytes(none, {}, HexCase::Upper);
  EXPECT_EQ(none, "");
}

TEST(HexRowsTest, TextShowsPrintableAsciiAndADotForEveryOtherByte) {
  // Values on both sides of the printable range's ends, 0x20 and 0x7E; the last dot is a real one.
  const std::array<std::uint8_t, 8> bytes = {0x1F, 0x20, 'M', 0x7E, 0x7F, 0x80, 0x00, '.'};
  std::string text;
  AppendByteText(text, bytes);
  EXPECT_EQ(text, ". M~....");
}

}  // namespace
}  // namespace morvane::table
