#pragma once
// Authenticode signatures of a PE image: the image's digest as the PE format defines it, and what a
// WIN_CERTIFICATE of type PKCS_SIGNED_DATA names (signer, issuer, serial number, digest). Nothing
// here checks a certificate chain or judges trust: the only check is whether the signed digest
// equals the image's.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pe/byte_view.h"
#include "pe/loaded_image.h"

namespace morvane::viewers {

// Whether this build decodes PKCS#7 signatures and computes digests (with OpenSSL; the Windows
// builds have none and show the certificate table without them).
bool DecodesSignatures();

// The byte ranges [begin, end) of the file that the Authenticode digest covers, in order, in the
// PE/COFF documentation's form: the headers (SizeOfHeaders) without the CheckSum field and the
// certificate table's data-directory entry; each section's raw data in the order of
// PointerToRawData; then the data after the last section up to the certificate table (at
// `tableOffset`, `tableSize` bytes) and any after it. Every range lies inside the file.
std::vector<std::pair<std::uint64_t, std::uint64_t>> AuthenticodeRanges(const pe::DirectoryInput& image,
                                                                        std::uint64_t tableOffset,
                                                                        std::uint64_t tableSize);

// What a PKCS#7 SignedData holding an Authenticode SpcIndirectDataContent says.
struct Signature {
  std::string signer;           // the signer certificate's subject (RFC 2253); empty when not included
  std::string issuer;           // the SignerInfo's issuer (RFC 2253)
  std::string serialNumber;     // the SignerInfo's serial number, hexadecimal
  std::string digestAlgorithm;  // the DigestInfo's algorithm, as "SHA256"
  std::string signingTime;      // "YYYY-MM-DD HH:MM:SS UTC" from a signingTime attribute; empty if none
  std::vector<std::uint8_t> signedDigest;  // the DigestInfo's digest
};

// The signature in `der` (a WIN_CERTIFICATE's bCertificate), or why it cannot be read: a text for
// a note. Always a failure in a build that does not decode signatures.
struct SignatureOrWhy {
  std::optional<Signature> signature;
  std::string why;
};
SignatureOrWhy DecodeSignature(pe::ByteView der);

// The digest of the ranges with the named algorithm (as Signature::digestAlgorithm names it);
// none when the algorithm is unknown to this build.
std::optional<std::vector<std::uint8_t>> DigestOfRanges(
    pe::ByteView file, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
    const std::string& algorithm);

}  // namespace morvane::viewers
