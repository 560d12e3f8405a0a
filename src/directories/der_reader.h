#pragma once
// A bounded reader of DER, the encoding of signatures and certificates: one element at a time
// (tag, definite length, content as a view inside the bytes given), the children of a SEQUENCE or
// SET in order, and the texts of the few value types a signature's fields use. It never recurses,
// so no nesting can exhaust the stack; every read stays inside the view it was given, and what does
// not decode (a long-form tag, an indefinite length, a length past the end) is simply absent.

#include <cstdint>
#include <optional>
#include <string>

#include "pe/byte_view.h"

namespace morvane::directories::der {

namespace tag {
constexpr std::uint8_t kBoolean = 0x01;
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kBitString = 0x03;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kNull = 0x05;
constexpr std::uint8_t kOid = 0x06;
constexpr std::uint8_t kUtcTime = 0x17;
constexpr std::uint8_t kGeneralizedTime = 0x18;
constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kSet = 0x31;
// [n] with constructed content, as EXPLICIT tags and IMPLICIT SETs and SEQUENCEs are written.
constexpr std::uint8_t Context(std::uint8_t n) {
  return static_cast<std::uint8_t>(0xA0 | n);
}
}  // namespace tag

struct Element {
  std::uint8_t tag = 0;
  pe::ByteView whole;    // the tag, the length and the content
  pe::ByteView content;  // the content alone
};

// The element at the start of `bytes`; none when its tag takes more than one byte, its length is
// indefinite or takes more than four bytes, or its content reaches past the end of `bytes`.
std::optional<Element> ReadElement(pe::ByteView bytes);

// The elements one after another in a run of bytes (the content of a SEQUENCE or a SET).
class Reader {
 public:
  explicit Reader(pe::ByteView bytes) : bytes_(bytes) {}

  bool AtEnd() const { return failed_ || at_ >= bytes_.size(); }
  // The next element; none at the end, and none (and failed() from then on) where it is malformed.
  std::optional<Element> Next();
  // The next element if it has `tag`, else none and nothing is consumed: an OPTIONAL field.
  std::optional<Element> NextIf(std::uint8_t tag);
  // The next element when it has `tag`; otherwise none, and failed() from then on.
  std::optional<Element> Expect(std::uint8_t tag);
  bool failed() const { return failed_; }

 private:
  pe::ByteView bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// The element's content when it is one element of `tag` and nothing follows it.
std::optional<Element> ReadWhole(pe::ByteView bytes, std::uint8_t tag);

// An OBJECT IDENTIFIER's content in dotted form ("1.2.840.113549.1.7.2"); empty when malformed
// (an arc cut short, wider than 64 bits, or written with a leading 0x80).
std::string OidText(pe::ByteView content);

// An INTEGER's content as upper-case hexadecimal without leading zero bytes, "-" before a negative
// one's magnitude, "0" for zero; empty for an empty content.
std::string IntegerHex(pe::ByteView content);

// A UTCTime (years 1950 to 2049) or GeneralizedTime element in UTC as "YYYY-MM-DD HH:MM:SS UTC";
// empty for another type, a time that is not in UTC ("Z"), or one that does not read as a time.
std::string TimeText(const Element& element);

// A Name (the content of its RDNSequence) as RFC 2253 writes it: the last RDN first, "," between
// RDNs and "+" between the values of one, the attribute's short name ("CN", "O", ...) or its dotted
// identifier, the value as UTF-8 (non-ASCII characters as they are) with the characters RFC 2253
// reserves and control characters escaped; a value of a type that is no string as "#" and the
// hexadecimal of its DER. Empty when the Name does not decode.
std::string NameText(pe::ByteView rdnSequence);

// Upper-case hexadecimal of the bytes, two digits each.
std::string HexBytes(pe::ByteView bytes);

}  // namespace morvane::directories::der
