/*
 * Decodes DER in two layers and turns the decoded values into display text. ReadElement checks one
 * header and its length against the view it is given, and Reader calls it again and again to step
 * through siblings, keeping a position and a sticky failure flag. The text functions take an
 * element or its content and answer malformed input with an empty string instead of an error.
 * Elements are views into the caller's bytes, so those bytes must outlive them.
 */
#include "directories/der_reader.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace morvane::directories::der {

namespace {

constexpr std::size_t kLongestLengthField = 4;  // lengths up to 4 GiB, more than any file here

// `head` then `tail`, appended piece by piece: "literal" + a temporary string trips MinGW GCC 12's
// false -Wrestrict at -O3.
std::string Joined(std::string_view head, std::string_view tail) {
  std::string text;
  text.reserve(head.size() + tail.size());
  return text.append(head).append(tail);
}

// Does no bounds check of its own: the caller must already know that `at` + `length` lies inside
// `bytes`.
pe::ByteView Sub(pe::ByteView bytes, std::size_t at, std::size_t length) {
  return pe::ByteView(bytes.data() + at, length);
}

// Expects `c` to be at most 0x10FFFF, which ValueText checks before calling. For example 0xE9
// takes the two-byte branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
void AppendUtf8(std::string& text, std::uint32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18 & 0x07));
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The short names of the attributes that names in certificates use, as OpenSSL prints them.
struct AttributeName {
  std::string_view oid;
  std::string_view name;
};
// NameText compares these keys as plain strings with what OidText returns, so a new entry must be
// spelled exactly in that dotted form, without leading zeros or spaces.
constexpr AttributeName kAttributeNames[] = {
    {"2.5.4.3", "CN"},
    {"2.5.4.4", "SN"},
    {"2.5.4.5", "serialNumber"},
    {"2.5.4.6", "C"},
    {"2.5.4.7", "L"},
    {"2.5.4.8", "ST"},
    {"2.5.4.9", "street"},
    {"2.5.4.10", "O"},
    {"2.5.4.11", "OU"},
    {"2.5.4.12", "title"},
    {"2.5.4.13", "description"},
    {"2.5.4.15", "businessCategory"},
    {"2.5.4.17", "postalCode"},
    {"2.5.4.41", "name"},
    {"2.5.4.42", "GN"},
    {"2.5.4.43", "initials"},
    {"2.5.4.44", "generationQualifier"},
    {"2.5.4.46", "dnQualifier"},
    {"2.5.4.65", "pseudonym"},
    {"2.5.4.97", "organizationIdentifier"},
    {"1.2.840.113549.1.9.1", "emailAddress"},
    {"0.9.2342.19200300.100.1.1", "UID"},
    {"0.9.2342.19200300.100.1.25", "DC"},
    {"1.3.6.1.4.1.311.60.2.1.1", "jurisdictionL"},
    {"1.3.6.1.4.1.311.60.2.1.2", "jurisdictionST"},
    {"1.3.6.1.4.1.311.60.2.1.3", "jurisdictionC"},
};

// The bytes each character of a string type takes (0: UTF-8); none for a type that is no string.
std::optional<int> CharacterWidth(std::uint8_t type) {
  switch (type) {
    case 0x0C:  // UTF8String
      return 0;
    case 0x12:  // NumericString
    case 0x13:  // PrintableString
    case 0x14:  // T61String, read as Latin-1
    case 0x16:  // IA5String
    case 0x1A:  // VisibleString
      return 1;
    case 0x1E:  // BMPString
      return 2;
    case 0x1C:  // UniversalString
      return 4;
    default:
      return std::nullopt;
  }
}

// An attribute's value as RFC 2253 text: escaped string characters, or "#" and its DER.
std::string ValueText(const Element& value) {
  const auto width = CharacterWidth(value.tag);
  if (!width) return Joined("#", HexBytes(value.whole));
  std::string characters;
  const pe::ByteView c = value.content;
  if (*width == 0) {
    characters.assign(reinterpret_cast<const char*>(c.data()), c.size());
  } else {
    const auto w = static_cast<std::size_t>(*width);
    // A BMPString of odd length, or a UniversalString whose length is no multiple of four, cannot
    // be split into characters and yields empty text.
    if (c.size() % w != 0) return {};
    for (std::size_t at = 0; at < c.size(); at += w) {
      std::uint32_t code = 0;
      // Characters are stored big-endian: the BMPString bytes 04 1F become 0x041F.
      for (std::size_t k = 0; k < w; ++k) code = code << 8 | c.data()[at + k];
      // Only the four-byte type can get here with such a value. AppendUtf8 has no form for it.
      if (code > 0x10FFFF) return {};
      AppendUtf8(characters, code);
    }
  }
  std::string text;
  for (std::size_t k = 0; k < characters.size(); ++k) {
    // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative, and the
    // control-character test below would then escape them.
    const auto byte = static_cast<unsigned char>(characters[k]);
    const bool first = k == 0, last = k + 1 == characters.size();
    if (byte < 0x20 || byte == 0x7F) {
      // Room for the backslash, two hex digits and the terminating zero: a line feed becomes \0A.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "\\%02X", byte);
      text += escaped;
      continue;
    }
    // The listed characters are escaped anywhere, "#" only at the start, where it would read as
    // the mark of a hexadecimal value, and a space only at either end.
    if (std::string_view(",+\"\\<>;").find(static_cast<char>(byte)) != std::string_view::npos ||
        (first && (byte == '#' || byte == ' ')) || (last && byte == ' '))
      text += '\\';
    text += static_cast<char>(byte);
  }
  return text;
}

// The decimal number that `count` ASCII digits at `at` spell; none when one is no digit. The
// caller has checked that the bytes are there.
std::optional<int> Digits(pe::ByteView bytes, std::size_t at, std::size_t count) {
  // Callers ask for at most four digits, so the value cannot overflow an int.
  int value = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t c = bytes.data()[at + k];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<Element> ReadElement(pe::ByteView bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const std::uint8_t tag = bytes.data()[0];
  if ((tag & 0x1F) == 0x1F) return std::nullopt;  // a tag number of more than one byte
  const std::uint8_t first = bytes.data()[1];
  std::size_t header = 2;
  std::uint64_t length = first;
  if (first & 0x80) {
    const std::size_t count = first & 0x7F;
    // A count of 0 is the indefinite form. The limit of four bytes keeps the shifts below within
    // `length`, and the size test has to come before those bytes are read. For example 30 82 01 0A
    // has a count of 2, a length of 0x010A = 266 and a header of 4 bytes.
    if (count == 0 || count > kLongestLengthField || bytes.size() < 2 + count) return std::nullopt;
    length = 0;
    for (std::size_t k = 0; k < count; ++k) length = length << 8 | bytes.data()[2 + k];
    header += count;
  }
  // The header is known to fit by now, so the subtraction cannot wrap. Once this test has passed,
  // the length also fits in size_t.
  if (length > bytes.size() - header) return std::nullopt;
  const auto size = static_cast<std::size_t>(length);
  return Element{tag, Sub(bytes, 0, header + size), Sub(bytes, header, size)};
}

// A success moves at least the two header bytes on, so a loop over Next ends. A failure makes
// AtEnd true as well, so after such a loop the caller has to ask failed() to tell a clean end from
// malformed data.
std::optional<Element> Reader::Next() {
  if (AtEnd()) return std::nullopt;
  auto element = ReadElement(Sub(bytes_, at_, bytes_.size() - at_));
  if (!element) {
    failed_ = true;
    return std::nullopt;
  }
  at_ += element->whole.size();
  return element;
}

// Only the tag byte is looked at before deciding. A matching tag with a bad length still sets
// failed(), through Next.
std::optional<Element> Reader::NextIf(std::uint8_t tag) {
  if (AtEnd() || bytes_.data()[at_] != tag) return std::nullopt;
  return Next();
}

// Running out of bytes counts as a failure here too, since the field is required.
std::optional<Element> Reader::Expect(std::uint8_t tag) {
  auto element = NextIf(tag);
  if (!element) failed_ = true;
  return element;
}

std::optional<Element> ReadWhole(pe::ByteView bytes, std::uint8_t tag) {
  auto element = ReadElement(bytes);
  if (!element || element->tag != tag || element->whole.size() != bytes.size()) return std::nullopt;
  return element;
}

// Each arc is a run of base-128 digits, with the high bit set on all but its last byte. For
// example 2A 86 48 gives the arcs 42 and 6 * 128 + 72 = 840, which print as "1.2.840".
std::string OidText(pe::ByteView content) {
  if (content.empty()) return {};
  std::vector<std::uint64_t> arcs;
  std::uint64_t arc = 0;
  bool inArc = false;
  for (std::size_t k = 0; k < content.size(); ++k) {
    const std::uint8_t byte = content.data()[k];
    if (!inArc && byte == 0x80) return {};  // a padded arc is no DER
    // Tested before the shift by 7: a bit at position 57 or above would be pushed out of the 64.
    if (arc >> 57 != 0) return {};          // would not fit in 64 bits
    arc = arc << 7 | (byte & 0x7F);
    inArc = (byte & 0x80) != 0;
    if (!inArc) {
      arcs.push_back(arc);
      arc = 0;
    }
  }
  if (inArc) return {};
  // There is at least one arc, because the content is not empty and its last byte ended one. The
  // first arc packs two numbers as 40 * a + b, where b may exceed 39 only when a is 2: 85 prints
  // as "2.5".
  const std::uint64_t head = arcs.front();
  std::string text = head < 40   ? Joined("0.", std::to_string(head))
                     : head < 80 ? Joined("1.", std::to_string(head - 40))
                                 : Joined("2.", std::to_string(head - 80));
  for (std::size_t k = 1; k < arcs.size(); ++k) text.append(".").append(std::to_string(arcs[k]));
  return text;
}

std::string IntegerHex(pe::ByteView content) {
  if (content.empty()) return {};
  // A copy, since the negation below works in place and the view's bytes must stay as they are.
  std::vector<std::uint8_t> magnitude(content.data(), content.data() + content.size());
  const bool negative = (magnitude.front() & 0x80) != 0;
  if (negative) {  // two's complement: invert and add one
    for (auto& byte : magnitude) byte = static_cast<std::uint8_t>(~byte);
    // The carry moves on to the byte before only while a byte wraps to 0. FF 00 inverts to 00 FF
    // and becomes 01 00, so the text is "-0100" less its leading zero bytes.
    for (std::size_t k = magnitude.size(); k-- > 0;)
      if (++magnitude[k] != 0) break;
  }
  std::size_t first = 0;
  while (first < magnitude.size() && magnitude[first] == 0) ++first;
  if (first == magnitude.size()) return "0";
  return Joined(negative ? "-" : "",
                HexBytes(pe::ByteView(magnitude.data() + first, magnitude.size() - first)));
}

std::string TimeText(const Element& element) {
  const pe::ByteView c = element.content;
  // A UTCTime has a two-digit year, a GeneralizedTime four.
  std::size_t at = 0;
  // Twelve digits and "Z" make 13 bytes, fourteen and "Z" make 15. These length tests are what
  // lets the Digits calls below read without checks.
  if (element.tag == tag::kUtcTime && c.size() == 13)
    at = 2;
  else if (element.tag == tag::kGeneralizedTime && c.size() >= 15)
    at = 4;
  else
    return {};
  std::optional<int> year = Digits(c, 0, at);
  if (!year) return {};
  // 49 becomes 2049 and 50 becomes 1950.
  if (at == 2) *year += *year < 50 ? 2000 : 1900;
  const auto month = Digits(c, at, 2), day = Digits(c, at + 2, 2), hour = Digits(c, at + 4, 2),
             minute = Digits(c, at + 6, 2), second = Digits(c, at + 8, 2);
  if (!month || !day || !hour || !minute || !second) return {};
  at += 10;
  // A GeneralizedTime may carry fractions of a second, which the text leaves out.
  if (element.tag == tag::kGeneralizedTime && at < c.size() && c.data()[at] == '.') {
    ++at;
    while (at < c.size() && Digits(c, at, 1)) ++at;
  }
  // "Z" must be the very last byte. If the fraction ran to the end, the size comparison fails
  // first and nothing is read past the content.
  if (at + 1 != c.size() || c.data()[at] != 'Z') return {};
  // A second of 60 is let through for leap seconds.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
    return {};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", *year, *month, *day, *hour, *minute,
                *second);
  return text;
}

// Values are gathered in encoded order with the index of their RDN, then written backwards. With
// C=US in one RDN and O=A, CN=B together in the next, the text is "CN=B+O=A,C=US".
std::string NameText(pe::ByteView rdnSequence) {
  struct Value {
    std::string text;
    std::size_t rdn;
  };
  std::vector<Value> values;
  Reader rdns(rdnSequence);
  for (std::size_t rdn = 0; auto set = rdns.Next(); ++rdn) {
    if (set->tag != tag::kSet) return {};
    Reader attributes(set->content);
    while (auto attribute = attributes.Next()) {
      if (attribute->tag != tag::kSequence) return {};
      Reader fields(attribute->content);
      const auto type = fields.Expect(tag::kOid);
      const auto value = fields.Next();
      if (!type || !value) return {};
      const std::string oid = OidText(type->content);
      if (oid.empty()) return {};
      // Points either into `oid` or into the constant table, and both outlive its use below.
      std::string_view name = oid;
      bool known = false;
      for (const auto& [dotted, shortName] : kAttributeNames)
        if (dotted == oid) {
          name = shortName;
          known = true;
        }
      // An attribute without a short name gets the "#" form even when its value is a string type.
      values.push_back(
          {std::string(name) + "=" + (known ? ValueText(*value) : Joined("#", HexBytes(value->whole))), rdn});
    }
    if (attributes.failed()) return {};
  }
  // The loop also stops at a malformed RDN, so without this test a Name cut short would be shown
  // as if it were complete.
  if (rdns.failed()) return {};
  std::string text;
  for (std::size_t k = values.size(); k-- > 0;) {
    // The separator depends on the value written just before, which is the one at k + 1.
    if (k + 1 < values.size()) text += values[k].rdn == values[k + 1].rdn ? "+" : ",";
    text += values[k].text;
  }
  return text;
}

std::string HexBytes(pe::ByteView bytes) {
  static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                   '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    text += kDigits[bytes.data()[k] >> 4];
    text += kDigits[bytes.data()[k] & 15];
  }
  return text;
}

}  // namespace morvane::directories::der
