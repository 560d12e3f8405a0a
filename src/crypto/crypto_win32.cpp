// The backend on Windows' own cryptography: CNG (bcrypt) hashes and checks signatures, crypt32
// decodes and imports the public key a certificate holds.

#define WIN32_NO_STATUS  // the status values come from <ntstatus.h>, which clashes with <windows.h>
#include <windows.h>
#undef WIN32_NO_STATUS
#include <bcrypt.h>
#include <ntstatus.h>
#include <wincrypt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "crypto/crypto.h"

namespace morvane::crypto {

namespace {

constexpr std::size_t kLongestUlong = std::numeric_limits<ULONG>::max();

const wchar_t* CngName(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Md5:
      return BCRYPT_MD5_ALGORITHM;
    case DigestAlgorithm::Sha1:
      return BCRYPT_SHA1_ALGORITHM;
    case DigestAlgorithm::Sha256:
      return BCRYPT_SHA256_ALGORITHM;
    case DigestAlgorithm::Sha384:
      return BCRYPT_SHA384_ALGORITHM;
    case DigestAlgorithm::Sha512:
      return BCRYPT_SHA512_ALGORITHM;
  }
  return BCRYPT_SHA256_ALGORITHM;
}

// The hash providers, opened once at the first hash and kept for the life of the program (opening
// one costs more than hashing a small block); null for one the system lacks.
BCRYPT_ALG_HANDLE HashProvider(DigestAlgorithm algorithm) {
  static constexpr std::array<DigestAlgorithm, 5> kAll = {DigestAlgorithm::Md5, DigestAlgorithm::Sha1,
                                                          DigestAlgorithm::Sha256, DigestAlgorithm::Sha384,
                                                          DigestAlgorithm::Sha512};
  static const std::array<BCRYPT_ALG_HANDLE, 5> providers = [] {
    std::array<BCRYPT_ALG_HANDLE, 5> opened{};
    for (std::size_t i = 0; i < kAll.size(); ++i)
      if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened[i], CngName(kAll[i]), nullptr, 0)))
        opened[i] = nullptr;
    return opened;
  }();
  for (std::size_t i = 0; i < kAll.size(); ++i)
    if (kAll[i] == algorithm) return providers[i];
  return nullptr;
}

class CngHasher final : public Hasher {
 public:
  CngHasher(BCRYPT_HASH_HANDLE hash, std::size_t size) : hash_(hash), size_(size) {}
  CngHasher(const CngHasher&) = delete;
  CngHasher& operator=(const CngHasher&) = delete;
  ~CngHasher() override { BCryptDestroyHash(hash_); }

  void Update(pe::ByteView bytes) override {
    // BCryptHashData takes a ULONG count (4 GiB less one) and a non-const pointer it only reads.
    auto* data = const_cast<std::uint8_t*>(bytes.data());
    for (std::size_t left = bytes.size(); left > 0 && !failed_;) {
      const std::size_t piece = std::min(left, kLongestUlong);
      failed_ = !BCRYPT_SUCCESS(BCryptHashData(hash_, data, static_cast<ULONG>(piece), 0));
      data += piece;
      left -= piece;
    }
  }

  std::vector<std::uint8_t> Finish() override {
    if (failed_) return {};
    failed_ = true;  // spent
    std::vector<std::uint8_t> digest(size_);
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0)))
      return {};
    return digest;
  }

 private:
  BCRYPT_HASH_HANDLE hash_;
  std::size_t size_;
  bool failed_ = false;
};

struct LocalFreeDeleter {
  void operator()(void* p) const { LocalFree(p); }
};

struct KeyDeleter {
  void operator()(void* key) const { BCryptDestroyKey(key); }
};
using OwnedKey = std::unique_ptr<void, KeyDeleter>;

// A structure crypt32 decodes from DER, in memory it allocates; none when the bytes are not one.
template <class T>
std::unique_ptr<T, LocalFreeDeleter> Decode(LPCSTR structure, const BYTE* der, std::size_t size) {
  void* decoded = nullptr;
  DWORD decodedSize = 0;
  if (size > kLongestUlong ||
      !CryptDecodeObjectEx(X509_ASN_ENCODING, structure, der, static_cast<DWORD>(size),
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &decodedSize))
    return nullptr;
  return std::unique_ptr<T, LocalFreeDeleter>(static_cast<T*>(decoded));
}

// The kinds of key checked, and the size of a signature's numbers: the modulus for RSA, the
// curve's order for EC. Read from the key itself, as CNG does not tell every key's size (Wine's
// BCryptGetProperty has no BCRYPT_KEY_LENGTH).
struct KeyShape {
  bool rsa;
  std::size_t bytes;
};

std::optional<KeyShape> ShapeOf(const CERT_PUBLIC_KEY_INFO& info) {
  const std::string_view algorithm = info.Algorithm.pszObjId != nullptr ? info.Algorithm.pszObjId : "";
  if (algorithm == szOID_RSA_RSA) {
    const auto key =
        Decode<BCRYPT_RSAKEY_BLOB>(CNG_RSA_PUBLIC_KEY_BLOB, info.PublicKey.pbData, info.PublicKey.cbData);
    if (!key || key->cbModulus == 0) return std::nullopt;
    return KeyShape{true, key->cbModulus};
  }
  if (algorithm == szOID_ECC_PUBLIC_KEY) {
    const auto curve = Decode<LPSTR>(X509_OBJECT_IDENTIFIER, info.Algorithm.Parameters.pbData,
                                     info.Algorithm.Parameters.cbData);
    const std::string_view name = curve && *curve != nullptr ? *curve : "";
    if (name == szOID_ECC_CURVE_P256) return KeyShape{false, 32};
    if (name == szOID_ECC_CURVE_P384) return KeyShape{false, 48};
    if (name == szOID_ECC_CURVE_P521) return KeyShape{false, 66};
  }
  return std::nullopt;
}

// One DER element: where its contents start and end.
struct Element {
  std::size_t begin;
  std::size_t end;
};

// The DER element with `tag` at `offset`; none when another tag is there, its length is not in
// DER's shortest form, or it runs past the end. An ECDSA signature is far below 64 KiB, so a
// length of more than two bytes is refused.
std::optional<Element> ReadElement(pe::ByteView bytes, std::size_t offset, std::uint8_t tag) {
  const auto found = bytes.u8(offset);
  const auto first = bytes.u8(offset + 1);
  if (found != tag || !first) return std::nullopt;
  std::size_t at = offset + 2;
  std::size_t length = *first;
  if (*first >= 0x80) {
    const std::size_t count = *first & 0x7Fu;
    if (count == 0 || count > 2) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto byte = bytes.u8(at++);
      if (!byte) return std::nullopt;
      length = (length << 8) | *byte;
    }
    if (length < 0x80 || (count == 2 && length < 0x100)) return std::nullopt;
  }
  if (!bytes.canRead(at, length)) return std::nullopt;
  return Element{at, at + length};
}

// Puts a DER INTEGER's value, right-aligned, into `out`; false when it is not the shortest
// encoding of a positive value that fits.
bool PutInteger(pe::ByteView bytes, Element integer, std::uint8_t* out, std::size_t width) {
  const std::uint8_t* value = bytes.data() + integer.begin;
  std::size_t size = integer.end - integer.begin;
  if (size == 0 || (value[0] & 0x80u) != 0) return false;
  if (value[0] == 0 && size > 1) {
    if ((value[1] & 0x80u) == 0) return false;
    ++value;
    --size;
  }
  if (size > width) return false;
  std::memcpy(out + (width - size), value, size);
  return true;
}

// CNG's form of an ECDSA signature, r and s as big-endian numbers of `width` bytes each, from a DER
// Ecdsa-Sig-Value; none when it is not exactly one.
std::optional<std::vector<std::uint8_t>> FixedSizeEcdsaSignature(pe::ByteView der, std::size_t width) {
  const auto sequence = ReadElement(der, 0, 0x30);
  if (!sequence || sequence->end != der.size()) return std::nullopt;
  const auto r = ReadElement(der, sequence->begin, 0x02);
  const auto s = r ? ReadElement(der, r->end, 0x02) : std::nullopt;
  if (!s || s->end != sequence->end) return std::nullopt;
  std::vector<std::uint8_t> fixed(2 * width);
  if (!PutInteger(der, *r, fixed.data(), width) || !PutInteger(der, *s, fixed.data() + width, width))
    return std::nullopt;
  return fixed;
}

// What CNG's answer to a signature check means: only a missing algorithm makes it Unsupported;
// any other refusal is a signature that does not verify, as libcrypto treats it.
Verification FromStatus(NTSTATUS status) {
  if (BCRYPT_SUCCESS(status)) return Verification::Valid;
  if (status == STATUS_NOT_SUPPORTED || status == STATUS_NOT_IMPLEMENTED) return Verification::Unsupported;
  return Verification::Invalid;
}

}  // namespace

bool Available() {
  return true;
}

std::unique_ptr<Hasher> MakeHasher(DigestAlgorithm algorithm) {
  BCRYPT_ALG_HANDLE provider = HashProvider(algorithm);
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Without a buffer of ours CNG keeps the hash object itself.
  if (provider == nullptr || !BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0)))
    return nullptr;
  return std::make_unique<CngHasher>(hash, DigestSize(algorithm));
}

Verification VerifySignature(pe::ByteView publicKeyInfo, DigestAlgorithm digest, pe::ByteView message,
                             pe::ByteView signature) {
  if (signature.size() > kLongestUlong) return Verification::Invalid;
  const auto info =
      Decode<CERT_PUBLIC_KEY_INFO>(X509_PUBLIC_KEY_INFO, publicKeyInfo.data(), publicKeyInfo.size());
  const auto shape = info ? ShapeOf(*info) : std::nullopt;
  if (!shape) return Verification::Unsupported;
  BCRYPT_KEY_HANDLE imported = nullptr;
  // Fails for a curve the system lacks (Wine 8 has no P-521).
  if (!CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info.get(), 0, nullptr, &imported))
    return Verification::Unsupported;
  const OwnedKey key(imported);

  auto hash = Digest(digest, message);
  if (!hash || hash->empty()) return Verification::Unsupported;

  if (shape->rsa) {
    // PKCS#1 v1.5 signatures are exactly as long as the modulus; libcrypto refuses any other length.
    if (signature.size() != shape->bytes) return Verification::Invalid;
    std::vector<std::uint8_t> copy = signature.bytes();  // CNG takes non-const buffers
    BCRYPT_PKCS1_PADDING_INFO padding{CngName(digest)};
    return FromStatus(BCryptVerifySignature(imported, &padding, hash->data(),
                                            static_cast<ULONG>(hash->size()), copy.data(),
                                            static_cast<ULONG>(copy.size()), BCRYPT_PAD_PKCS1));
  }
  auto fixed = FixedSizeEcdsaSignature(signature, shape->bytes);
  if (!fixed) return Verification::Invalid;
  return FromStatus(BCryptVerifySignature(imported, nullptr, hash->data(), static_cast<ULONG>(hash->size()),
                                          fixed->data(), static_cast<ULONG>(fixed->size()), 0));
}

}  // namespace morvane::crypto
