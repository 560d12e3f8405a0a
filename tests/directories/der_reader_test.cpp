/*
 * Feeds hand-made DER bytes to the reader and to the functions that turn its elements into text.
 * Der, Concat, Ascii and Rdn build the input from the inside out. The first tests check how single
 * elements are bounded and how a Reader moves over siblings and fails; the later ones compare the
 * texts of object identifiers, integers, times and names. For the texts, malformed input gives an
 * empty string, not a partial one.
 */
#include "directories/der_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::directories::der {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The view points into the vector, as the pointer checks on ReadElement's result show, so the
// vector must outlive the elements read from it.
pe::ByteView View(const Bytes& bytes) {
  return pe::ByteView(bytes.data(), bytes.size());
}

// Sized first and copied into: inserting after a two-byte list trips MinGW GCC 12's false
// -Warray-bounds at -O3.
Bytes Der(std::uint8_t tag, const Bytes& content) {
  // One length byte holds content of up to 127 bytes. At 128 it would become 0x80, which means an
  // indefinite length.
  Bytes out(2 + content.size());
  out[0] = tag;
  out[1] = static_cast<std::uint8_t>(content.size());
  std::copy(content.begin(), content.end(), out.begin() + 2);
  return out;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// Takes the bytes as they are and adds no zero byte, so UTF-8 text passes through unchanged too.
Bytes Ascii(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(DerReaderTest, ReadsElementsOnlyWhenTheyFitAndAreDefinite) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<std::size_t> content;  // the content's size; none when refused
  };
  Bytes longForm = {0x04, 0x82, 0x01, 0x00};
  // 0x82 announces two length bytes, 01 00, so 256 bytes of content follow a four-byte header.
  longForm.resize(4 + 0x100, 0xAA);
  // The refusals have different causes. 0xFFFFFFFF has an allowed four length bytes but far
  // exceeds the input; the five-byte length is only 1 and its content is there, yet its form is
  // refused. In 0x1F the low five bits are all set, which announces further tag bytes.
  const Case cases[] = {
      {"short form", {0x02, 0x01, 0x05}, 1},
      {"empty content", {0x05, 0x00}, 0},
      {"long form", longForm, 0x100},
      {"trailing bytes stay outside", {0x02, 0x01, 0x05, 0xFF}, 1},
      {"content past the end", {0x04, 0x05, 0x01}, std::nullopt},
      {"a length past the end in the long form", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
      {"a length of more than four bytes", {0x30, 0x85, 0, 0, 0, 0, 1, 0}, std::nullopt},
      {"indefinite", {0x30, 0x80, 0x05, 0x00, 0x00, 0x00}, std::nullopt},
      {"a length field cut short", {0x30, 0x82, 0x01}, std::nullopt},
      {"a tag of more than one byte", {0x1F, 0x81, 0x01, 0x00}, std::nullopt},
      {"one byte", {0x30}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto element = ReadElement(View(c.bytes));
    ASSERT_EQ(element.has_value(), c.content.has_value()) << c.what;
    if (!element) continue;
    EXPECT_EQ(element->content.size(), *c.content) << c.what;
    EXPECT_EQ(element->whole.data(), c.bytes.data()) << c.what;
    // Content and whole element must end together; otherwise the trailing 0xFF of one case could
    // slip into the element.
    EXPECT_EQ(element->content.data() + element->content.size(),
              element->whole.data() + element->whole.size())
        << c.what;
  }
}

TEST(DerReaderTest, AReaderWalksChildrenAndStopsAtTheFirstMalformedOne) {
  // Three sound children, then a header of indefinite length that cannot be read.
  const Bytes children = Concat({Der(0x02, {1}), Der(0xA0, Der(0x05, {})), Der(0x04, {9, 9}), {0x30, 0x80}});
  Reader reader(View(children));
  EXPECT_TRUE(reader.Expect(tag::kInteger));
  EXPECT_FALSE(reader.NextIf(tag::Context(1)));  // absent optional field: nothing consumed
  EXPECT_FALSE(reader.failed());
  const auto explicitField = reader.NextIf(tag::Context(0));
  ASSERT_TRUE(explicitField);
  // ReadWhole looks at the field's content on its own, so the refusal of the wrong tag on the next
  // check leaves the reader as it was.
  EXPECT_TRUE(ReadWhole(explicitField->content, tag::kNull));
  EXPECT_FALSE(ReadWhole(explicitField->content, tag::kSequence));
  EXPECT_FALSE(reader.Expect(tag::kSequence));  // an OCTET STRING stands there
  EXPECT_TRUE(reader.failed());
  // A failure is final: the reader counts as at its end and gives nothing more, though two
  // children are still unread.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.Next());

  // Needs a fresh reader, since the first has failed. Next returns nothing both at a clean end and
  // at a bad child, so only failed() tells the two apart.
  Reader broken(View(children));
  int read = 0;
  while (broken.Next()) ++read;
  EXPECT_EQ(read, 3);
  EXPECT_TRUE(broken.failed());
}

TEST(DerReaderTest, TextsOfIdentifiersIntegersAndTimes) {
  // The first number packs two arcs as 40 * first + second: 0x2A is 42, so 1.2. It may take
  // several bytes: 0x88 0x37 is 8 * 128 + 55 = 1079, and less 80 that is 2.999.
  const std::pair<Bytes, std::string> oids[] = {
      {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02}, "1.2.840.113549.1.7.2"},
      {{0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x04}, "1.3.6.1.4.1.311.2.1.4"},
      {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, "2.16.840.1.101.3.4.2.1"},
      {{0x55, 0x04, 0x03}, "2.5.4.3"},
      {{0x09, 0x92, 0x26}, "0.9.2342"},
      {{0x88, 0x37}, "2.999"},
      {{0x2A, 0x86}, ""},                                                        // cut in an arc
      {{0x2A, 0x80, 0x01}, ""},                                                  // a padded arc
      {{0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, ""},  // wider than 64 bits
      {{}, ""},
  };
  for (const auto& [bytes, text] : oids) EXPECT_EQ(OidText(View(bytes)), text) << text;

  // Contents are two's complement: 0xFF 0x7F is -129, shown as -81. A leading zero byte that only
  // keeps the sign positive is dropped, so 0x00 0x80 shows as 80.
  const std::pair<Bytes, std::string> integers[] = {
      {{0x12, 0x34, 0xAB, 0xCD}, "1234ABCD"},
      {{0x00, 0x80}, "80"},
      {{0x01}, "01"},
      {{0x00}, "0"},
      {{0xFF}, "-01"},
      {{0x80, 0x00}, "-8000"},
      {{0xFF, 0x7F}, "-81"},
      {{}, ""},
  };
  for (const auto& [bytes, text] : integers) EXPECT_EQ(IntegerHex(View(bytes)), text) << text;

  // A UTCTime has a two-digit year: 50 is read as 1950 and 26 as 2026. Fractions of a second are
  // dropped.
  const std::pair<Bytes, std::string> times[] = {
      {Der(tag::kUtcTime, Ascii("261217123456Z")), "2026-12-17 12:34:56 UTC"},
      {Der(tag::kUtcTime, Ascii("500101000000Z")), "1950-01-01 00:00:00 UTC"},
      {Der(tag::kGeneralizedTime, Ascii("20301231235959Z")), "2030-12-31 23:59:59 UTC"},
      {Der(tag::kGeneralizedTime, Ascii("20301231235959.123Z")), "2030-12-31 23:59:59 UTC"},
      {Der(tag::kUtcTime, Ascii("2612171234Z")), ""},        // no seconds
      {Der(tag::kUtcTime, Ascii("261217123456+0100")), ""},  // not in UTC
      {Der(tag::kUtcTime, Ascii("261317123456Z")), ""},      // month 13
      {Der(tag::kGeneralizedTime, Ascii("2030123123595xZ")), ""},
      {Der(tag::kOctetString, Ascii("261217123456Z")), ""},
  };
  // TimeText takes the whole element because the tag decides the format. Dereferencing is sound
  // only while Der builds each input in full.
  for (const auto& [bytes, text] : times) EXPECT_EQ(TimeText(*ReadElement(View(bytes))), text) << text;
}

// An RDN of one or more (type, value) pairs.
Bytes Rdn(std::initializer_list<std::pair<Bytes, Bytes>> values) {
  Bytes set;
  for (const auto& [type, value] : values) {
    // The type comes as bare identifier bytes and is tagged here, while the value brings its own
    // tag, so a case can choose the string type or pass a broken value.
    const Bytes pair = Der(0x30, Concat({Der(tag::kOid, type), value}));
    set.insert(set.end(), pair.begin(), pair.end());
  }
  return Der(tag::kSet, set);
}

TEST(DerReaderTest, NamesAsRfc2253WritesThem) {
  const Bytes cn = {0x55, 0x04, 0x03}, o = {0x55, 0x04, 0x0A}, c = {0x55, 0x04, 0x06};
  const Bytes email = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x01};
  const Bytes unknown = {0x2A, 0x03};
  const auto printable = [](const std::string& text) { return Der(0x13, Ascii(text)); };
  const auto utf8 = [](const std::string& text) { return Der(0x0C, Ascii(text)); };
  // RDNs come out last first, and so do the values within one: CN=a then O=b gives O=b+CN=a. An
  // unknown type, or a value that is no string, shows the whole element in hex: 13 01 78 for "x".
  // A space is escaped only at either end, a # only in front.
  const std::pair<Bytes, std::string> cases[] = {
      {Concat({Rdn({{c, printable("US")}}), Rdn({{o, printable("Microsoft Corporation")}}),
               Rdn({{cn, printable("Microsoft Windows")}})}),
       "CN=Microsoft Windows,O=Microsoft Corporation,C=US"},
      {Rdn({{cn, utf8("a,b+c\"d\\e<f>g;h")}}), "CN=a\\,b\\+c\\\"d\\\\e\\<f\\>g\\;h"},
      {Rdn({{cn, utf8("#lead and trail ")}}), "CN=\\#lead and trail\\ "},
      {Rdn({{cn, utf8(" x")}}), "CN=\\ x"},
      {Rdn({{cn, utf8(std::string("tab\there"))}}), "CN=tab\\09here"},
      {Rdn({{cn, utf8("测试签名")}}), "CN=测试签名"},
      {Rdn({{cn, Der(0x1E, {0x6D, 0x4B, 0x8B, 0xD5, 0x00, 0x41})}}), "CN=测试A"},  // BMPString
      {Rdn({{cn, Der(0x14, {0x63, 0x61, 0x66, 0xE9})}}), "CN=café"},               // T61String as Latin-1
      {Rdn({{email, Der(0x16, Ascii("a@b.example"))}}), "emailAddress=a@b.example"},
      {Rdn({{unknown, printable("x")}}), "1.2.3=#130178"},
      {Rdn({{cn, Der(0x02, {0x05})}}), "CN=#020105"},  // a value that is no string
      {Concat({Rdn({{c, printable("CN")}}), Rdn({{cn, printable("a")}, {o, printable("b")}})}),
       "O=b+CN=a,C=CN"},
      {{}, ""},
      {Der(0x30, {}), ""},                    // an RDN that is no SET
      {Rdn({{cn, {0x13, 0x05, 0x41}}}), ""},  // a value cut short
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(NameText(View(bytes)), text) << text;
}

}  // namespace
}  // namespace morvane::directories::der
