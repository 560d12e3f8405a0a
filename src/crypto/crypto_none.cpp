#include "crypto/crypto.h"

// The build without a cryptography backend: nothing is hashed and no signature is checked.
namespace morvane::crypto {

bool Available() {
  return false;
}

std::unique_ptr<Hasher> MakeHasher(DigestAlgorithm) {
  return nullptr;
}

Verification VerifySignature(pe::ByteView, DigestAlgorithm, pe::ByteView, pe::ByteView) {
  return Verification::Unsupported;
}

}  // namespace morvane::crypto
