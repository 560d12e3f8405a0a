#pragma once
// Digests and public-key signature checks, from the platform's own cryptography: OpenSSL's
// libcrypto where it is found, CNG (bcrypt) and crypt32 on Windows. Everything that reads a
// signature's structure lives above this layer, in code shared by every platform, so that each
// platform shows the same texts; this layer only hashes bytes and checks one signature.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pe/byte_view.h"

namespace morvane::crypto {

// Whether this build has a cryptography backend at all.
bool Available();

enum class DigestAlgorithm { Md5, Sha1, Sha256, Sha384, Sha512 };

// The algorithm an object identifier in dotted form names ("2.16.840.1.101.3.4.2.1" is SHA256);
// none for any other.
std::optional<DigestAlgorithm> DigestAlgorithmOfOid(std::string_view dotted);

// Its name as signing tools print it: "MD5", "SHA1", "SHA256", "SHA384", "SHA512".
const char* DigestAlgorithmName(DigestAlgorithm algorithm);

// The size of its digest in bytes.
std::size_t DigestSize(DigestAlgorithm algorithm);

// A digest computed over bytes given in pieces.
class Hasher {
 public:
  virtual ~Hasher() = default;
  virtual void Update(pe::ByteView bytes) = 0;
  // The digest of everything given; the hasher is spent after it.
  virtual std::vector<std::uint8_t> Finish() = 0;
};

// A hasher for the algorithm; none when the backend lacks it (or there is no backend).
std::unique_ptr<Hasher> MakeHasher(DigestAlgorithm algorithm);

// The digest of one run of bytes; none when the backend lacks the algorithm.
std::optional<std::vector<std::uint8_t>> Digest(DigestAlgorithm algorithm, pe::ByteView bytes);

enum class Verification {
  Valid,        // the signature is the key's signature of the message
  Invalid,      // it is not
  Unsupported,  // the key (its algorithm, curve or size) or the digest is one this build cannot check
};

// Whether `signature` signs `message` with the key of `publicKeyInfo` (a DER
// SubjectPublicKeyInfo, as a certificate holds it), the message hashed with `digest`: PKCS#1 v1.5
// for an RSA key, and for an EC key (P-256, P-384, P-521) ECDSA with the signature as a DER
// Ecdsa-Sig-Value. A key that cannot be decoded is Unsupported.
Verification VerifySignature(pe::ByteView publicKeyInfo, DigestAlgorithm digest, pe::ByteView message,
                             pe::ByteView signature);

}  // namespace morvane::crypto
