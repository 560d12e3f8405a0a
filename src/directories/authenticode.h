#pragma once
// Authenticode signatures of a PE image: the image's digest as the PE format defines it, and every
// signature that a WIN_CERTIFICATE of type PKCS_SIGNED_DATA holds (each SignerInfo, and the
// signatures nested in it), read by our own DER reader so that every platform shows the same. Each
// signature is checked as far as it can be without trusting anyone: its messageDigest against the
// signed content, and its signature over the authenticated attributes against the signer
// certificate's key. No certificate chain is followed and nothing is judged trustworthy.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/crypto.h"
#include "pe/byte_view.h"
#include "pe/loaded_image.h"
#include "pe/result.h"

namespace morvane::directories {

// Whether this build computes digests and checks signatures (it has a cryptography backend).
bool DecodesSignatures();

// The byte ranges [begin, end) of the file that the Authenticode digest covers, in order, in the
// PE/COFF documentation's form: the headers (SizeOfHeaders) without the CheckSum field and the
// certificate table's data-directory entry; each section's raw data in the order of
// PointerToRawData; then the data after the last section up to the certificate table (at
// `tableOffset`, `tableSize` bytes) and any after it. Every range lies inside the file.
std::vector<std::pair<std::uint64_t, std::uint64_t>> AuthenticodeRanges(const pe::DirectoryInput& image,
                                                                        std::uint64_t tableOffset,
                                                                        std::uint64_t tableSize);

// The digest of the ranges; none when the build lacks the algorithm.
std::optional<std::vector<std::uint8_t>> DigestOfRanges(
    pe::ByteView file, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
    crypto::DigestAlgorithm algorithm);

// What a certificate that a signature carries says about itself.
struct CarriedCertificate {
  enum class Role { None, Signer, TimestampAuthority };
  pe::ByteView der;                 // the whole certificate, inside the bytes that were decoded
  std::string subject, issuer;      // RFC 2253
  std::string serialNumber;         // hexadecimal
  std::string notBefore, notAfter;  // "YYYY-MM-DD HH:MM:SS UTC"
  std::string keyAlgorithm;         // "RSA 2048", "EC P-256", or the algorithm's identifier
  Role role = Role::None;           // for the signature whose certificates these are
  // For finding a SignerInfo's certificate: the DER of the issuer Name and of the serial's content,
  // and the SubjectPublicKeyInfo.
  pe::ByteView issuerDer, serialDer, publicKeyInfo;
};

enum class SignatureCheck {
  Valid,      // the messageDigest is the content's digest and the signature verifies with the key
  Invalid,    // one of the two does not hold
  Unchecked,  // no signer certificate, or an algorithm or key this build cannot check
};

// One signature: a SignerInfo, with the DigestInfo of the content it signs.
struct SignatureInfo {
  int depth = 0;       // 0 for a signer of the WIN_CERTIFICATE's SignedData, 1 for one nested in it, ...
  std::string signer;  // the signer certificate's subject (RFC 2253); empty when not carried
  std::string issuer;  // the SignerInfo's issuer (RFC 2253)
  std::string serialNumber;     // the SignerInfo's serial number, hexadecimal
  std::string digestAlgorithm;  // the DigestInfo's algorithm, as "SHA256", or its identifier
  std::optional<crypto::DigestAlgorithm> algorithm;  // the same, when it is one this build knows
  std::vector<std::uint8_t> signedDigest;            // the DigestInfo's digest: the image's, as signed
  // The signingTime attribute, or else that of a countersignature or an RFC 3161 time-stamp token:
  // "YYYY-MM-DD HH:MM:SS UTC"; empty if none.
  std::string signingTime;
  std::string timestampAuthority;  // the subject of the countersignature's or token's signer
  SignatureCheck check = SignatureCheck::Unchecked;
  std::vector<CarriedCertificate> certificates;  // those of its SignedData, then its token's
};

// How many signatures a certificate table may show: real files hold one to three. Each costs a
// signature check, as does each of its countersignatures and time-stamp tokens (the first
// kMostTimeStamps of each kind), so that a hostile table cannot ask for thousands.
constexpr std::size_t kMostSignatures = 64;
constexpr std::size_t kMostTimeStamps = 2;
constexpr int kDeepestNesting = 4;
constexpr std::size_t kMostCertificates = 64;  // of one SignedData

// Why DER bytes are no Authenticode SignedData; None when they are one.
enum class AuthenticodeFailure { None, NotSignedData, NotIndirectData, NoDigestInfo, NoSignerInfo };
// Its short English text for a note ("not a PKCS#7 SignedData"); empty for None.
std::string_view AuthenticodeFailureText(AuthenticodeFailure failure);

// The signatures in `der` (a WIN_CERTIFICATE's bCertificate), in order, a nested signature after
// the one whose attribute holds it, at most `most` of them (`cut` when there were more) and nested
// kDeepestNesting deep; and short notes on what does not decode or does not check ("signature 2:
// its messageDigest is not the digest of the signed content").
struct DecodedSignatures {
  std::vector<SignatureInfo> signatures;
  std::vector<std::string> notes;
  bool cut = false;
};
// The signatures, or why `der` is no Authenticode SignedData at all.
pe::Result<DecodedSignatures, AuthenticodeFailure> DecodeSignatures(pe::ByteView der,
                                                                    std::size_t most = kMostSignatures);

}  // namespace morvane::directories
