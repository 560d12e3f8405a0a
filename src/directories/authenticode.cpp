/*
 * Works out which bytes of a file an Authenticode digest covers, and decodes and checks the
 * signatures in a PKCS#7 blob. AuthenticodeRanges yields the byte ranges and DigestOfRanges hashes
 * them; the result is not compared with a signature's signedDigest here. DecodeSignatures runs a
 * Decoder, which turns each SignerInfo into a SignatureInfo, checks it, and then adds what its
 * countersignatures, time-stamp tokens and nested signatures tell. Trouble in one of these parts
 * becomes a note and decoding goes on; only an unusable outermost structure fails the whole call.
 */
#include "directories/authenticode.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "directories/der_reader.h"
#include "pe/pe_format.h"

namespace morvane::directories {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The ranges are half-open file offsets in the order they must be hashed: headers, sections, then
// the rest. An invalid layout gives an empty list.
Ranges AuthenticodeRanges(const pe::DirectoryInput& image, std::uint64_t tableOffset,
                          std::uint64_t tableSize) {
  Ranges ranges;
  const pe::ByteView file = image.base;
  const std::uint64_t size = file.size();
  if (!image.layout.isValid()) return ranges;
  // Empty and inverted ranges are dropped here, so the code below can pass clamped bounds without
  // testing them first.
  const auto add = [&ranges](std::uint64_t begin, std::uint64_t end) {
    if (begin < end) ranges.emplace_back(begin, end);
  };

  // The headers, skipping CheckSum (which signing tools rewrite after signing) and the certificate
  // table's own entry (which signing writes).
  const std::uint64_t optional = image.layout.optionalHeader();
  // CheckSum lies 64 bytes into the optional header in both PE32 and PE32+, so one structure
  // serves for both. DataDirectory does not (96 against 112), hence the choice below.
  const std::uint64_t checkSum = optional + MORVANE_FIELD_OFFSET(pe::ImageOptionalHeader32, CheckSum);
  const std::uint64_t entry =
      optional +
      (image.layout.pe32Plus() ? MORVANE_FIELD_OFFSET(pe::ImageOptionalHeader64, DataDirectory)
                               : MORVANE_FIELD_OFFSET(pe::ImageOptionalHeader32, DataDirectory)) +
      static_cast<std::uint64_t>(pe::DataDirectoryIndex::Security) * sizeof(pe::ImageDataDirectory);
  const std::uint64_t headersEnd = std::min<std::uint64_t>(image.layout.sizeOfHeaders(), size);
  std::uint64_t at = 0;
  // With the optional header of a PE32 file at 0x98 and SizeOfHeaders 0x400, the skipped fields
  // are at 0xD8 and 0x118, and the ranges become [0, 0xD8), [0xDC, 0x118) and [0x120, 0x400). A
  // field that starts beyond the headers is not skipped, as it is not in this range at all.
  for (const auto& [skip, length] :
       {std::pair{checkSum, std::uint64_t{4}}, std::pair{entry, std::uint64_t{8}}}) {
    if (skip < at || skip >= headersEnd) continue;
    add(at, skip);
    at = std::min(skip + length, headersEnd);
  }
  add(at, headersEnd);

  // The sections' raw data in the order of PointerToRawData. A section whose bytes overlap an
  // earlier one's adds only what lies beyond it: no byte is hashed twice, so a table of many
  // sections over the same bytes costs no more than the file (a real image has no overlaps, and
  // there this is the documentation's form exactly).
  struct Raw {
    std::uint64_t pointer, end;
  };
  std::vector<Raw> raws;
  const std::uint64_t table = image.layout.sectionTable();
  for (std::uint32_t k = 0; k < image.layout.numberOfSections(); ++k) {
    const std::uint64_t header = table + std::uint64_t{k} * sizeof(pe::ImageSectionHeader);
    const auto rawSize = file.u32(header + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, SizeOfRawData));
    const auto pointer = file.u32(header + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, PointerToRawData));
    // A header that cannot be read ends the walk, because those after it lie further along still.
    if (!rawSize || !pointer) break;
    // Such a section must not reach the loop over `raws`: a large PointerToRawData with no data
    // would raise `covered`, and the bytes before it would drop out of the trailing range.
    if (*rawSize == 0) continue;
    // Added in 64 bits, so two large 32-bit fields cannot wrap. A section that starts beyond the
    // file gets an end before its start, which `add` drops.
    raws.push_back({*pointer, std::min<std::uint64_t>(std::uint64_t{*pointer} + *rawSize, size)});
  }
  std::stable_sort(raws.begin(), raws.end(),
                   [](const Raw& a, const Raw& b) { return a.pointer < b.pointer; });
  // The highest end seen so far; this works only on sorted sections. [0x400, 0x800) followed by
  // [0x600, 0xA00) adds [0x800, 0xA00) for the second, and a section wholly inside an earlier one
  // adds nothing.
  std::uint64_t covered = 0;
  for (const Raw& raw : raws) {
    add(std::max(raw.pointer, covered), raw.end);
    covered = std::max(covered, raw.end);
  }

  // What follows the last section (the documentation's "extra data") up to the certificate table,
  // and whatever a file holds after the table, as most signing tools hash it. The table itself is
  // not hashed; one that lies outside the file is taken as empty at its end.
  const std::uint64_t extra = std::max(headersEnd, covered);
  // Moving the table to the end of the file makes the first range below run to the end and the
  // second one empty. Otherwise, with `extra` 0xA00, a table of 0x200 bytes at 0xC00 and a file of
  // 0x1000, they are [0xA00, 0xC00) and [0xE00, 0x1000).
  if (tableOffset >= size || tableSize == 0) tableOffset = size;
  const std::uint64_t tableEnd = std::min(size, tableOffset + tableSize);
  add(extra, tableOffset);
  add(std::max(extra, tableEnd), size);
  return ranges;
}

// A range outside the file makes the whole result none, rather than a digest over fewer bytes. The
// check also comes before the casts to size_t, which may be narrower than the 64-bit offsets.
std::optional<std::vector<std::uint8_t>> DigestOfRanges(pe::ByteView file, const Ranges& ranges,
                                                        crypto::DigestAlgorithm algorithm) {
  std::unique_ptr<crypto::Hasher> hasher = crypto::MakeHasher(algorithm);
  if (!hasher) return std::nullopt;
  for (const auto& [begin, end] : ranges) {
    if (!file.canRead(begin, end - begin)) return std::nullopt;
    hasher->Update(
        pe::ByteView(file.data() + static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
  }
  return hasher->Finish();
}

bool DecodesSignatures() {
  return crypto::Available();
}

namespace {

using der::Element;
using der::Reader;
namespace tag = der::tag;

// Compared as text with what der::OidText returns. The first three are content types, the next
// five attributes, and the last two key algorithms.
constexpr std::string_view kSignedData = "1.2.840.113549.1.7.2";
constexpr std::string_view kSpcIndirectData = "1.3.6.1.4.1.311.2.1.4";
constexpr std::string_view kTstInfo = "1.2.840.113549.1.9.16.1.4";
constexpr std::string_view kMessageDigest = "1.2.840.113549.1.9.4";
constexpr std::string_view kSigningTime = "1.2.840.113549.1.9.5";
constexpr std::string_view kCountersignature = "1.2.840.113549.1.9.6";
constexpr std::string_view kTimeStampToken = "1.3.6.1.4.1.311.3.3.1";
constexpr std::string_view kNestedSignature = "1.3.6.1.4.1.311.2.4.1";
constexpr std::string_view kRsaKey = "1.2.840.113549.1.1.1";
constexpr std::string_view kEcKey = "1.2.840.10045.2.1";

// The sizes must be compared first, since std::equal reads as many bytes from `b` as `a` holds.
bool Equal(pe::ByteView a, pe::ByteView b) {
  return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

// An AlgorithmIdentifier's algorithm, as its dotted identifier.
std::string AlgorithmOid(const Element& identifier) {
  Reader fields(identifier.content);
  const auto oid = fields.Expect(tag::kOid);
  // An empty text matches no known algorithm, so callers that look it up end with an unknown
  // digest instead of a special case.
  return oid ? der::OidText(oid->content) : std::string();
}

// Gives a short description for display. A key structure that does not decode gives an empty text,
// an RSA key whose modulus cannot be read is just "RSA", and an algorithm without a name here is
// shown as its dotted identifier.
std::string KeyAlgorithmText(const Element& publicKeyInfo) {
  Reader fields(publicKeyInfo.content);
  const auto algorithm = fields.Expect(tag::kSequence);
  const auto key = fields.Expect(tag::kBitString);
  if (!algorithm || !key) return {};
  Reader identifier(algorithm->content);
  const auto oid = identifier.Expect(tag::kOid);
  if (!oid) return {};
  std::string dotted = der::OidText(oid->content);
  if (dotted == kRsaKey) {
    // RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }, after the bit
    // string's count of unused bits.
    if (key->content.size() < 1) return "RSA";
    const auto rsa = der::ReadElement(pe::ByteView(key->content.data() + 1, key->content.size() - 1));
    if (!rsa || rsa->tag != tag::kSequence) return "RSA";
    const auto modulus = Reader(rsa->content).Expect(tag::kInteger);
    if (!modulus) return "RSA";
    const pe::ByteView n = modulus->content;
    std::size_t first = 0;
    while (first < n.size() && n.data()[first] == 0) ++first;
    // A modulus of zeros has no top bit, and the loop below would shift zero for ever.
    if (first == n.size()) return "RSA";
    // Counts the whole bytes after the leading zeros, then takes off the zero bits above the
    // highest one. A modulus of 257 bytes starting 00 C0 gives 256 * 8 = 2048; one of 128 bytes
    // starting 01 gives 1024 - 7 = 1017.
    std::size_t bits = (n.size() - first) * 8;
    for (std::uint8_t top = n.data()[first]; (top & 0x80) == 0; top = static_cast<std::uint8_t>(top << 1))
      --bits;
    return "RSA " + std::to_string(bits);
  }
  if (dotted == kEcKey) {
    // The parameters may be something other than a named curve, in which case the text is plain
    // "EC".
    const auto curve = identifier.NextIf(tag::kOid);
    const std::string named = curve ? der::OidText(curve->content) : std::string();
    if (named == "1.2.840.10045.3.1.7") return "EC P-256";
    if (named == "1.3.132.0.34") return "EC P-384";
    if (named == "1.3.132.0.35") return "EC P-521";
    return named.empty() ? "EC" : "EC " + named;
  }
  if (dotted == "1.3.101.112") return "Ed25519";
  if (dotted == "1.2.840.10040.4.1") return "DSA";
  return dotted;
}

// Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
// signature, issuer, validity, subject, subjectPublicKeyInfo, ... }, ... }
std::optional<CarriedCertificate> ReadCertificate(const Element& certificate) {
  const auto tbs = Reader(certificate.content).Expect(tag::kSequence);
  if (!tbs) return std::nullopt;
  Reader fields(tbs->content);
  // The version is left out of version 1 certificates, so its absence is no failure; the fields
  // after it are read in their fixed order.
  fields.NextIf(tag::Context(0));
  const auto serial = fields.Expect(tag::kInteger);
  fields.Expect(tag::kSequence);
  const auto issuer = fields.Expect(tag::kSequence);
  const auto validity = fields.Expect(tag::kSequence);
  const auto subject = fields.Expect(tag::kSequence);
  const auto key = fields.Expect(tag::kSequence);
  // One test stands for all the Expect calls above. The dereferences below depend on it, so a
  // field added to the sequence must be read before this line.
  if (fields.failed() || !key) return std::nullopt;
  CarriedCertificate carried;
  carried.der = certificate.whole;
  carried.subject = der::NameText(subject->content);
  carried.issuer = der::NameText(issuer->content);
  carried.serialNumber = der::IntegerHex(serial->content);
  Reader times(validity->content);
  if (const auto notBefore = times.Next()) carried.notBefore = der::TimeText(*notBefore);
  if (const auto notAfter = times.Next()) carried.notAfter = der::TimeText(*notAfter);
  carried.keyAlgorithm = KeyAlgorithmText(*key);
  // Stored in the forms that FindCertificate compares with a SignerInfo: the issuer with its tag
  // and length, the serial number as contents only. Change both sides together.
  carried.issuerDer = issuer->whole;
  carried.serialDer = serial->content;
  carried.publicKeyInfo = key->whole;
  return carried;
}

// SignedData ::= SEQUENCE { version, digestAlgorithms SET, contentInfo SEQUENCE { contentType,
// [0] EXPLICIT content }, certificates [0] IMPLICIT OPTIONAL, crls [1] IMPLICIT OPTIONAL,
// signerInfos SET }, inside a ContentInfo ::= SEQUENCE { contentType, [0] EXPLICIT content }.
struct SignedData {
  std::string contentType;
  std::optional<Element> content;  // the element inside the content's [0]
  std::vector<CarriedCertificate> certificates;
  // Set when a further certificate was found after kMostCertificates had been kept.
  bool certificatesCut = false;
  std::vector<Element> signerInfos;
};

// Unwraps the outer ContentInfo and then the SignedData. The inner content type is returned and
// not judged, because this serves both Authenticode signatures, which hold indirect data, and
// time-stamp tokens, which hold a TSTInfo.
std::optional<SignedData> ReadSignedData(pe::ByteView contentInfo) {
  const auto outer = der::ReadElement(contentInfo);
  if (!outer || outer->tag != tag::kSequence) return std::nullopt;
  Reader info(outer->content);
  const auto type = info.Expect(tag::kOid);
  const auto explicitContent = info.Expect(tag::Context(0));
  if (!type || !explicitContent || der::OidText(type->content) != kSignedData) return std::nullopt;
  const auto signedData = der::ReadElement(explicitContent->content);
  if (!signedData || signedData->tag != tag::kSequence) return std::nullopt;
  Reader fields(signedData->content);
  fields.Expect(tag::kInteger);
  fields.Expect(tag::kSet);
  const auto encapsulated = fields.Expect(tag::kSequence);
  const auto certificates = fields.NextIf(tag::Context(0));
  fields.NextIf(tag::Context(1));
  const auto signerInfos = fields.Expect(tag::kSet);
  if (fields.failed() || !signerInfos) return std::nullopt;
  SignedData data;
  Reader content(encapsulated->content);
  if (const auto oid = content.Expect(tag::kOid)) data.contentType = der::OidText(oid->content);
  // Stays unset when the SignedData carries no content; callers must test it before use.
  if (const auto wrapped = content.NextIf(tag::Context(0))) data.content = der::ReadElement(wrapped->content);
  if (certificates) {
    Reader each(certificates->content);
    while (const auto certificate = each.Next()) {
      if (certificate->tag != tag::kSequence) continue;  // an attribute certificate or the like
      // Tested only once another certificate is in hand, so exactly kMostCertificates of them do
      // not count as cut. Certificates that fail to decode are left out and do not use up the
      // limit.
      if (data.certificates.size() == kMostCertificates) {
        data.certificatesCut = true;
        break;
      }
      if (auto carried = ReadCertificate(*certificate)) data.certificates.push_back(std::move(*carried));
    }
  }
  Reader signers(signerInfos->content);
  while (const auto signer = signers.Next())
    if (signer->tag == tag::kSequence) data.signerInfos.push_back(*signer);
  return data;
}

// SignerInfo ::= SEQUENCE { version, issuerAndSerialNumber SEQUENCE { issuer, serialNumber },
// digestAlgorithm, authenticatedAttributes [0] IMPLICIT OPTIONAL, digestEncryptionAlgorithm,
// encryptedDigest OCTET STRING, unauthenticatedAttributes [1] IMPLICIT OPTIONAL }
struct SignerInfo {
  std::optional<Element> issuer, serial;  // none for a signer named by its key identifier
  std::string digestOid;
  std::optional<Element> signedAttributes, unsignedAttributes;
  pe::ByteView signature;
};

std::optional<SignerInfo> ReadSignerInfo(const Element& element) {
  Reader fields(element.content);
  fields.Expect(tag::kInteger);
  SignerInfo signer;
  // The signer is named either by a SEQUENCE of issuer and serial number or by a key identifier.
  // In the second case both fields stay unset, FindCertificate finds nothing, and CheckSigner can
  // at best answer Unchecked.
  if (const auto issuerAndSerial = fields.NextIf(tag::kSequence)) {
    Reader names(issuerAndSerial->content);
    signer.issuer = names.Expect(tag::kSequence);
    signer.serial = names.Expect(tag::kInteger);
  } else {
    fields.Next();  // [0] subjectKeyIdentifier
  }
  const auto digest = fields.Expect(tag::kSequence);
  signer.signedAttributes = fields.NextIf(tag::Context(0));
  fields.Expect(tag::kSequence);
  const auto signature = fields.Expect(tag::kOctetString);
  signer.unsignedAttributes = fields.NextIf(tag::Context(1));
  if (fields.failed() || !signature) return std::nullopt;
  signer.digestOid = AlgorithmOid(*digest);
  signer.signature = signature->content;
  return signer;
}

// The values of each attribute of `type` among Attributes (SEQUENCE { type, values SET }), the
// first `most` of them: each countersignature or token costs a signature check, so a file cannot
// ask for thousands.
std::vector<Element> AttributeValues(const std::optional<Element>& attributes, std::string_view type,
                                     std::size_t most) {
  std::vector<Element> values;
  if (!attributes) return values;
  Reader each(attributes->content);
  while (const auto attribute = each.Next()) {
    Reader fields(attribute->content);
    const auto oid = fields.Expect(tag::kOid);
    const auto set = fields.Expect(tag::kSet);
    // An attribute that does not decode is passed over like one of another type, so a damaged
    // attribute does not hide those after it.
    if (!oid || !set || der::OidText(oid->content) != type) continue;
    Reader members(set->content);
    while (const auto value = members.Next()) {
      // The limit counts values over all matching attributes together, not for each attribute.
      if (values.size() == most) return values;
      values.push_back(*value);
    }
  }
  return values;
}

std::string SigningTimeOf(const SignerInfo& signer) {
  // Only the signed attributes are read, so the time is one that the signature covers. The text is
  // empty when the attribute is missing.
  const auto times = AttributeValues(signer.signedAttributes, kSigningTime, 1);
  return times.empty() ? std::string() : der::TimeText(times.front());
}

// The certificate among `certificates` that the SignerInfo names by issuer and serial number.
CarriedCertificate* FindCertificate(std::span<CarriedCertificate> certificates, const SignerInfo& signer) {
  if (!signer.issuer || !signer.serial) return nullptr;
  for (CarriedCertificate& certificate : certificates)
    if (Equal(certificate.issuerDer, signer.issuer->whole) &&
        Equal(certificate.serialDer, signer.serial->content))
      return &certificate;
  return nullptr;
}

struct Check {
  SignatureCheck result;
  // Empty exactly when the result is Valid; callers use this to decide whether to write a note.
  std::string why;  // for a note, when not valid
};

// Whether the SignerInfo signs `content`: the messageDigest attribute is its digest, and the
// signature over the attributes (their DER with the SET tag that [0] IMPLICIT replaced) verifies
// with the certificate's key. Without attributes the signature is over the content itself.
Check CheckSigner(const SignerInfo& signer, pe::ByteView content, const CarriedCertificate* certificate) {
  const auto algorithm = crypto::DigestAlgorithmOfOid(signer.digestOid);
  if (!algorithm)
    return {SignatureCheck::Unchecked, "its digest algorithm " + signer.digestOid + " is unknown"};
  std::vector<std::uint8_t> message;
  if (signer.signedAttributes) {
    // Asking for two values is enough to tell a single messageDigest from a repeated one, which is
    // refused because it would be unclear which digest was signed.
    const auto digests = AttributeValues(signer.signedAttributes, kMessageDigest, 2);
    if (digests.size() != 1 || digests.front().tag != tag::kOctetString)
      return {SignatureCheck::Invalid, "it has no single messageDigest attribute"};
    const auto computed = crypto::Digest(*algorithm, content);
    if (!computed) return {SignatureCheck::Unchecked, "this build cannot compute its digest"};
    const pe::ByteView signedDigest = digests.front().content;
    if (!Equal(pe::ByteView(computed->data(), computed->size()), signedDigest))
      return {SignatureCheck::Invalid, "its messageDigest is not the digest of the signed content"};
    // A copy, because its first byte has to change: the [0] tag 0xA0 becomes the SET tag 0x31,
    // while the length and contents stay as they are. Hashing the bytes as stored would make every
    // such signature fail.
    message = signer.signedAttributes->whole.bytes();
    message.front() = tag::kSet;
  } else {
    message = content.bytes();
  }
  // Tested after the digest on purpose of order: a messageDigest that does not match is Invalid
  // even when the signer's certificate is missing, and only a signature that passed that test can
  // end as Unchecked here.
  if (certificate == nullptr)
    return {SignatureCheck::Unchecked, "its signer certificate is not among the certificates"};
  switch (crypto::VerifySignature(certificate->publicKeyInfo, *algorithm,
                                  pe::ByteView(message.data(), message.size()), signer.signature)) {
    case crypto::Verification::Valid:
      return {SignatureCheck::Valid, {}};
    case crypto::Verification::Invalid:
      return {SignatureCheck::Invalid, "its signature does not verify with the signer certificate's key"};
    case crypto::Verification::Unsupported:
      break;
  }
  return {SignatureCheck::Unchecked, "this build cannot check its signer certificate's key"};
}

// What a DigestInfo says: the algorithm (known to this build, and its name or identifier) and the
// digest.
struct DigestInfo {
  std::optional<crypto::DigestAlgorithm> algorithm;
  std::string algorithmName;
  std::vector<std::uint8_t> digest;
};

// The DigestInfo of an SpcIndirectDataContent ::= SEQUENCE { data SEQUENCE, messageDigest
// DigestInfo SEQUENCE { AlgorithmIdentifier, OCTET STRING } }; none when it does not decode.
std::optional<DigestInfo> ReadDigestInfo(const Element& indirectData) {
  if (indirectData.tag != tag::kSequence) return std::nullopt;
  Reader fields(indirectData.content);
  fields.Expect(tag::kSequence);
  const auto digestInfo = fields.Expect(tag::kSequence);
  if (!digestInfo) return std::nullopt;
  Reader info(digestInfo->content);
  const auto algorithm = info.Expect(tag::kSequence);
  const auto digest = info.Expect(tag::kOctetString);
  // Testing `digest` alone relies on the Reader giving nothing more once an Expect has failed, as
  // `algorithm` is dereferenced below without a test of its own.
  if (!digest) return std::nullopt;
  const std::string oid = AlgorithmOid(*algorithm);
  // The name starts as the dotted identifier and is replaced when the algorithm is known, so an
  // unknown one can still be shown.
  DigestInfo read{crypto::DigestAlgorithmOfOid(oid), oid, digest->content.bytes()};
  if (read.algorithm) read.algorithmName = crypto::DigestAlgorithmName(*read.algorithm);
  return read;
}

// The first role stays. The signer is marked before any time-stamp authority, so a certificate
// that serves as both remains Signer.
void MarkRole(CarriedCertificate* certificate, CarriedCertificate::Role role) {
  if (certificate != nullptr && certificate->role == CarriedCertificate::Role::None) certificate->role = role;
}

// One Decoder serves every nesting level: Decode calls itself for nested signatures and all levels
// append to the same `out_`, so `most_` limits their total number and not the number per level.
class Decoder {
 public:
  Decoder(DecodedSignatures& out, std::size_t most) : out_(out), most_(most) {}

  // Reads the signatures of an Authenticode SignedData; None, or why it is none.
  AuthenticodeFailure Decode(pe::ByteView contentInfo, int depth) {
    auto data = ReadSignedData(contentInfo);
    // The tests go from the outside inwards and return before anything is added to `out_`, so a
    // blob that fails leaves no half-read signature behind.
    if (!data) return AuthenticodeFailure::NotSignedData;
    if (data->contentType != kSpcIndirectData || !data->content) return AuthenticodeFailure::NotIndirectData;
    const std::optional<DigestInfo> digestInfo = ReadDigestInfo(*data->content);
    if (!digestInfo) return AuthenticodeFailure::NoDigestInfo;
    if (data->signerInfos.empty()) return AuthenticodeFailure::NoSignerInfo;
    // What all signers of one SignedData have in common; each signature below starts as a copy of
    // it.
    SignatureInfo shared;
    shared.depth = depth;
    shared.algorithm = digestInfo->algorithm;
    shared.digestAlgorithm = digestInfo->algorithmName;
    shared.signedDigest = digestInfo->digest;
    for (const Element& element : data->signerInfos) {
      // Reaching the limit is no failure: what was read is kept and `cut` tells that more was
      // there.
      if (out_.signatures.size() == most_) {
        out_.cut = true;
        return AuthenticodeFailure::None;
      }
      // Taken before this signature or its nested ones are appended, so its notes carry its own
      // place in the list, counted from 1.
      const std::string number = "signature " + std::to_string(out_.signatures.size() + 1) + ": ";
      if (data->certificatesCut)
        out_.notes.push_back(number + "more than " + std::to_string(kMostCertificates) +
                             " certificates; the rest are not shown");
      SignatureInfo signature = shared;
      // Each signature has its own copy of the certificates, because roles are marked in it and
      // time-stamp tokens add theirs to it.
      signature.certificates = data->certificates;
      const auto signer = ReadSignerInfo(element);
      if (!signer) {
        out_.notes.push_back(number + "its SignerInfo does not decode");
        // Still listed, with its digest and certificates but without a signer, so the numbers in
        // the notes keep matching the list.
        out_.signatures.push_back(std::move(signature));
        continue;
      }
      if (signer->issuer) signature.issuer = der::NameText(signer->issuer->content);
      if (signer->serial) signature.serialNumber = der::IntegerHex(signer->serial->content);
      // Points into signature.certificates, which ReadTimeStampTokens may enlarge; it must not be
      // used after that call.
      CarriedCertificate* certificate = FindCertificate(signature.certificates, *signer);
      if (certificate != nullptr) signature.signer = certificate->subject;
      MarkRole(certificate, CarriedCertificate::Role::Signer);
      // The signed bytes are the contents of the indirect data without its tag and length, as
      // PKCS#7 prescribes.
      const Check check = CheckSigner(*signer, data->content->content, certificate);
      signature.check = check.result;
      if (!check.why.empty()) out_.notes.push_back(number + check.why);
      // The order of these three calls sets the precedence: the signer's own signed time first,
      // then a countersignature's, then a token's. The later ones fill only fields that are still
      // empty.
      signature.signingTime = SigningTimeOf(*signer);
      ReadCountersignatures(*signer, signature, number);
      ReadTimeStampTokens(*signer, signature, number);
      // Appended before the nested signatures are read, so a signature stands ahead of those
      // nested in it.
      out_.signatures.push_back(std::move(signature));
      for (const Element& nested :
           AttributeValues(signer->unsignedAttributes, kNestedSignature, kMostSignatures)) {
        if (depth + 1 > kDeepestNesting) {
          out_.notes.push_back(number + "signatures nested more than " + std::to_string(kDeepestNesting) +
                               " deep are not shown");
          // One note is enough for the remaining nested signatures, which lie at the same depth.
          break;
        }
        // The whole element is passed, as Decode expects a complete ContentInfo with its tag and
        // length.
        if (const AuthenticodeFailure failure = Decode(nested.whole, depth + 1);
            failure != AuthenticodeFailure::None) {
          std::string note = number;
          note.append("a nested signature is no Authenticode signature (")
              .append(AuthenticodeFailureText(failure))
              .append(")");
          out_.notes.push_back(std::move(note));
        }
      }
    }
    return AuthenticodeFailure::None;
  }

 private:
  // A countersignature (PKCS #9): a SignerInfo whose messageDigest is that of the signature value,
  // signed by a time-stamp authority among the outer certificates.
  void ReadCountersignatures(const SignerInfo& signer, SignatureInfo& signature, const std::string& number) {
    for (const Element& value :
         AttributeValues(signer.unsignedAttributes, kCountersignature, kMostTimeStamps)) {
      // The attribute value is a bare SignerInfo without certificates of its own, so its signer is
      // looked up among those of the signature.
      const auto counter = ReadSignerInfo(value);
      if (!counter) {
        out_.notes.push_back(number + "its countersignature does not decode");
        continue;
      }
      CarriedCertificate* authority = FindCertificate(signature.certificates, *counter);
      MarkRole(authority, CarriedCertificate::Role::TimestampAuthority);
      const Check check = CheckSigner(*counter, signer.signature, authority);
      if (check.result != SignatureCheck::Valid)
        out_.notes.push_back(number + "its countersignature does not check: " + check.why);
      // A countersignature that is not the authority's gives neither a time nor an authority.
      if (check.result == SignatureCheck::Invalid) continue;
      // An Unchecked countersignature gets this far too: its authority and time are shown
      // alongside the note. With several countersignatures, the first that provides a value keeps
      // it.
      if (signature.timestampAuthority.empty() && authority != nullptr)
        signature.timestampAuthority = authority->subject;
      if (signature.signingTime.empty()) signature.signingTime = SigningTimeOf(*counter);
    }
  }

  // An RFC 3161 time-stamp token: a SignedData over a TSTInfo ::= SEQUENCE { version, policy,
  // messageImprint SEQUENCE { AlgorithmIdentifier, OCTET STRING }, serialNumber, genTime, ... }
  // whose imprint is the digest of the signature value. Its certificates join the signature's.
  void ReadTimeStampTokens(const SignerInfo& signer, SignatureInfo& signature, const std::string& number) {
    for (const Element& value :
         AttributeValues(signer.unsignedAttributes, kTimeStampToken, kMostTimeStamps)) {
      auto token = ReadSignedData(value.whole);
      std::optional<Element> tstInfo;
      // The TSTInfo is DER inside an OCTET STRING, so it takes a second decoding step after the
      // SignedData.
      if (token && token->contentType == kTstInfo && token->content &&
          token->content->tag == tag::kOctetString)
        tstInfo = der::ReadWhole(token->content->content, tag::kSequence);
      if (!tstInfo || token->signerInfos.empty()) {
        out_.notes.push_back(number + "its time-stamp token does not decode");
        continue;
      }
      Reader fields(tstInfo->content);
      fields.Expect(tag::kInteger);
      fields.Expect(tag::kOid);
      const auto imprint = fields.Expect(tag::kSequence);
      fields.Expect(tag::kInteger);
      const auto genTime = fields.Expect(tag::kGeneralizedTime);

      // Remembers where the token's certificates begin. The lookup has to wait until after the
      // insertion, since growing the vector would leave an earlier pointer dangling.
      const std::size_t first = signature.certificates.size();
      signature.certificates.insert(signature.certificates.end(), token->certificates.begin(),
                                    token->certificates.end());
      // Only the first SignerInfo of a token is read.
      const auto tokenSigner = ReadSignerInfo(token->signerInfos.front());
      CarriedCertificate* authority = nullptr;
      if (tokenSigner) {
        // The token's own certificates first, then the signature's.
        const std::span<CarriedCertificate> all(signature.certificates);
        authority = FindCertificate(all.subspan(first), *tokenSigner);
        if (authority == nullptr) authority = FindCertificate(all.first(first), *tokenSigner);
      }
      MarkRole(authority, CarriedCertificate::Role::TimestampAuthority);

      std::string why;
      // Starts as true so that the branches for an undecodable SignerInfo and a wrong imprint need
      // only give the reason.
      bool invalid = true;
      if (!tokenSigner) {
        why = "its SignerInfo does not decode";
      } else if (const Check check = CheckSigner(*tokenSigner, token->content->content, authority);
                 check.result != SignatureCheck::Valid) {
        why = check.why;
        invalid = check.result == SignatureCheck::Invalid;
      } else if (!ImprintMatches(imprint, signer.signature)) {
        why = "its messageImprint is not the digest of the signature";
      } else {
        invalid = false;
      }
      // `+` binds tighter than `+=`, so `why` is appended to the temporary text and `number` stays
      // unchanged for later notes.
      if (!why.empty()) out_.notes.push_back(number + "its time-stamp token does not check: " += why);
      // A token that does not hold, or is not for this signature, gives neither a time nor an authority.
      if (invalid) continue;
      if (signature.timestampAuthority.empty() && authority != nullptr)
        signature.timestampAuthority = authority->subject;
      if (signature.signingTime.empty() && genTime) signature.signingTime = der::TimeText(*genTime);
    }
  }

  static bool ImprintMatches(const std::optional<Element>& imprint, pe::ByteView signatureValue) {
    if (!imprint) return false;
    Reader fields(imprint->content);
    const auto algorithm = fields.Expect(tag::kSequence);
    const auto digest = fields.Expect(tag::kOctetString);
    if (!digest) return false;
    const auto known = crypto::DigestAlgorithmOfOid(AlgorithmOid(*algorithm));
    // An algorithm that is unknown or cannot be computed here counts as no match.
    const auto computed = known ? crypto::Digest(*known, signatureValue) : std::nullopt;
    return computed && Equal(pe::ByteView(computed->data(), computed->size()), digest->content);
  }

  DecodedSignatures& out_;
  std::size_t most_;
};

}  // namespace

// The texts are phrases without a full stop, as Decode also places them in brackets inside a note.
std::string_view AuthenticodeFailureText(AuthenticodeFailure failure) {
  switch (failure) {
    case AuthenticodeFailure::None:
      return {};
    case AuthenticodeFailure::NotSignedData:
      return "not a PKCS#7 SignedData";
    case AuthenticodeFailure::NotIndirectData:
      return "its content is not an Authenticode SpcIndirectDataContent";
    case AuthenticodeFailure::NoDigestInfo:
      return "its SpcIndirectDataContent holds no DigestInfo";
    case AuthenticodeFailure::NoSignerInfo:
      return "it has no SignerInfo";
  }
  return {};
}

// `most` counts nested signatures as well. Success does not mean that any signature is valid or
// that all were read: each one's `check`, the notes and `cut` tell that.
pe::Result<DecodedSignatures, AuthenticodeFailure> DecodeSignatures(pe::ByteView der, std::size_t most) {
  DecodedSignatures decoded;
  Decoder decoder(decoded, most);
  if (const AuthenticodeFailure failure = decoder.Decode(der, 0); failure != AuthenticodeFailure::None)
    return failure;
  return decoded;
}

}  // namespace morvane::directories
