/*
 * Hashes and checks signatures through libcrypto's EVP interface. MakeHasher starts a digest
 * context and hands it to an OpenSslHasher, while VerifySignature decodes the key and lets one
 * call hash the message and check it. Library objects sit in Owned, so every early return frees
 * them. Failures before the check itself become null or Unsupported.
 */
#include <limits>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "crypto/crypto.h"

// The backend on OpenSSL's libcrypto.
namespace morvane::crypto {

namespace {

// The free function is part of the type, so the deleter needs no state of its own.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

const EVP_MD* MdOf(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Md5:
      return EVP_md5();
    case DigestAlgorithm::Sha1:
      return EVP_sha1();
    case DigestAlgorithm::Sha256:
      return EVP_sha256();
    case DigestAlgorithm::Sha384:
      return EVP_sha384();
    case DigestAlgorithm::Sha512:
      return EVP_sha512();
  }
  return nullptr;
}

class OpenSslHasher final : public Hasher {
 public:
  explicit OpenSslHasher(Owned<EVP_MD_CTX, EVP_MD_CTX_free> context) : context_(std::move(context)) {}
  void Update(pe::ByteView bytes) override {
    if (!bytes.empty()) EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
  }
  std::vector<std::uint8_t> Finish() override {
    // Room for the longest digest, cut afterwards to the length written: SHA-256 leaves 32 bytes.
    // A failed final step gives an empty vector.
    std::vector<std::uint8_t> digest(static_cast<std::size_t>(EVP_MAX_MD_SIZE));
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) return {};
    digest.resize(length);
    return digest;
  }

 private:
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> context_;
};

}  // namespace

bool Available() {
  return true;
}

std::unique_ptr<Hasher> MakeHasher(DigestAlgorithm algorithm) {
  const EVP_MD* md = MdOf(algorithm);
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
  if (md == nullptr || !context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) return nullptr;
  return std::make_unique<OpenSslHasher>(std::move(context));
}

Verification VerifySignature(pe::ByteView publicKeyInfo, DigestAlgorithm digest, pe::ByteView message,
                             pe::ByteView signature) {
  // d2i_PUBKEY takes its length as a long, which has 32 bits on some platforms; a larger size
  // would be cut by the cast.
  constexpr auto kLongest = static_cast<std::size_t>(std::numeric_limits<long>::max());
  if (publicKeyInfo.size() > kLongest) return Verification::Unsupported;
  const unsigned char* p = publicKeyInfo.data();
  Owned<EVP_PKEY, EVP_PKEY_free> key(d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKeyInfo.size())));
  if (!key) return Verification::Unsupported;
  const int type = EVP_PKEY_get_base_id(key.get());
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_EC) return Verification::Unsupported;
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, MdOf(digest), nullptr, key.get()) != 1)
    return Verification::Unsupported;
  // RSA's default padding is PKCS#1 v1.5; ECDSA takes the DER Ecdsa-Sig-Value as it stands.
  const int verified =
      EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size());
  // Only 1 means verified; 0 is a mismatch and other values are errors, such as a malformed ECDSA
  // signature, and these count as Invalid too.
  return verified == 1 ? Verification::Valid : Verification::Invalid;
}

}  // namespace morvane::crypto
