/*
 * Answers questions about digest algorithms from one table, searched by enumerator or by dotted
 * identifier. Digest needs no backend code of its own, since it runs whichever MakeHasher is
 * linked in through one Update and one Finish.
 */
#include <array>
#include <string_view>

#include "crypto/crypto.h"

// What every backend shares: the names, sizes and identifiers of the digest algorithms.
namespace morvane::crypto {

namespace {

struct Known {
  DigestAlgorithm algorithm;
  std::string_view oid;
  const char* name;
  std::size_t size;
};

constexpr std::array<Known, 5> kKnown = {{
    {DigestAlgorithm::Md5, "1.2.840.113549.2.5", "MD5", 16},
    {DigestAlgorithm::Sha1, "1.3.14.3.2.26", "SHA1", 20},
    {DigestAlgorithm::Sha256, "2.16.840.1.101.3.4.2.1", "SHA256", 32},
    {DigestAlgorithm::Sha384, "2.16.840.1.101.3.4.2.2", "SHA384", 48},
    {DigestAlgorithm::Sha512, "2.16.840.1.101.3.4.2.3", "SHA512", 64},
}};

const Known& Of(DigestAlgorithm algorithm) {
  for (const Known& known : kKnown)
    if (known.algorithm == algorithm) return known;
  // The five enumerators all have a row, so this only gives other values something to refer to.
  return kKnown[0];
}

}  // namespace

std::optional<DigestAlgorithm> DigestAlgorithmOfOid(std::string_view dotted) {
  for (const Known& known : kKnown)
    if (known.oid == dotted) return known.algorithm;
  return std::nullopt;
}

const char* DigestAlgorithmName(DigestAlgorithm algorithm) {
  return Of(algorithm).name;
}

std::size_t DigestSize(DigestAlgorithm algorithm) {
  return Of(algorithm).size;
}

// None means that no hasher could be made; a Finish that fails by returning nothing comes back as
// a present but empty digest.
std::optional<std::vector<std::uint8_t>> Digest(DigestAlgorithm algorithm, pe::ByteView bytes) {
  std::unique_ptr<Hasher> hasher = MakeHasher(algorithm);
  if (!hasher) return std::nullopt;
  hasher->Update(bytes);
  return hasher->Finish();
}

}  // namespace morvane::crypto
