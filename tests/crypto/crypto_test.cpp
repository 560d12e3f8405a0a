/*
 * Checks digests, the piecewise hasher and signature verification against fixed answers kept as
 * hex text. FromHex turns that text into bytes, View lends them to the library, and ToHex brings a
 * digest back to text for comparison. Signatures are checked through Verify, several tests walking
 * the kSigned table first as it stands and then with altered bits, messages, digests or lengths.
 * The tests hold two answers apart: Invalid means that the signature does not fit, Unsupported
 * that the key cannot be used for a check at all. The fixture skips the tests when the build has
 * no backend.
 */
#include "crypto/crypto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace morvane::crypto {
namespace {

// Takes lower-case digits only: a character above '9' is read as an offset from 'a', so "a1" gives
// 0xA1, while an upper-case digit would give a wrong value. An odd last digit is dropped, since
// the loop needs two characters for each byte.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
  auto nibble = [](char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return bytes;
}

// Writes the high nibble first, in lower case and with leading zeros (0x0A becomes "0a"), the form
// of the expected texts, so that digests can be compared as plain strings.
std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

// Borrows the vector's storage, so the vector must outlive every use of the view; Verify keeps its
// decoded key in a local for that reason.
pe::ByteView View(const std::vector<std::uint8_t>& bytes) {
  return {bytes.data(), bytes.size()};
}

// A literal reaches this overload through std::string_view, which stops before the terminator:
// "abc" is hashed as three bytes, not four.
pe::ByteView View(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keys and signatures made once with the openssl command line (genpkey; pkey -pubout -outform DER
// for the SubjectPublicKeyInfo; dgst -sign over kMessage), so that every backend checks the same
// bytes. The second P-256 signature's r is one byte short of the curve's size.
constexpr std::string_view kMessage = "The file is what its signer signed.";
constexpr std::string_view kRsaKey =
    "30820122300d06092a864886f70d01010105000382010f003082010a0282010100a178bafabed175d43296096a30c848"
    "ba7d4da574d351e51996aaef744b043bc0264c685263b52699f842e729d5269bb8016b7bcfad8f6790d1c226fe694b00"
    "883685aa07482bd3df4f590f76702449e75e6c0bf207e7d6f4abe5ab173c66906808d2f564fd9b4cb863eb25867f853b"
    "8a4b15ebea7c75b8f8d9dc638c272ff5ffdddf39bd50e4d77f208410899db1a29dfdd687825feba7126e0472a40e38a1"
    "e4ce83deb1a82bae0c323ff2b1e01b2b4208eec77007b2a49171596bd2d2388c6a692fbcb0155e95760ff2333ba025d6"
    "22dbd9624097a497d5635acb84924391658d8e6a86645252e5bd02175eff6a5b744ed74ace06b1d38af5428e1d419e1c"
    "d10203010001";
constexpr std::string_view kRsaSha256Signature =
    "73ba39c3f37c30d82b83b1526fd323830adccd4a8453a98c2e9951e87d71edd468e34fe491a8e2b56377039edc704896"
    "76399d4a0f44edc9669707e6f287a9ec71883dc7efb1c0d8543df7d750286ef1aa53e8a0c5bf87fcc0556e53e43118c6"
    "d0888e39ff48db007ae762afd9f63c066bb06fc6d366fd25c0e79c2909db3f6fba0d85ee8aec7de7e92a0119c503bd51"
    "ddaf506d54e17f06e3b7a185aaa33c79e5f923ffeed08f1d247233c6c716eac094b8b08a849d2a3f5891990a5754bec3"
    "76651994ede1a7e1b6ec83413ae6521e1c7dca004d5b9418f4c301c4629e035c9fa4928be47868a160f3771f3144f4fb"
    "6ae05f6bcd85f4c0b9612f7c5876c32c";
// Made with the same key and message as the SHA-256 signature, so the two RSA rows of kSigned
// differ only in the digest.
constexpr std::string_view kRsaSha1Signature =
    "2651710496354d7686e89ba753d2911ac3548b3070bf2a219e9704442094c8727aad9275da392063a20e7131808ca940"
    "0306bfa942bdbd187a0a0c71c7bc8f192985fb5cbc1600f792eb2ff06246393ea5310f1e877e603ac2b4a9ed37f3fbc2"
    "1f71e4308a7796f2966f156eea85551917adf5b4f41d078a49e35f7da6b7cb5c10a75607a898548ac272edd66ed12da0"
    "6097c49e5ac2bca46e4fbac823f5ba3e32b2ea2accb67d5b9f057a283e99e9f281a4248792943a1aa4d94247fea1a8a6"
    "fdabf81091b520af971223ff008b62456622f16e49c92b22119fa2d18cb4df1dceb3608f679423e39179aad8aec8c912"
    "13c0eedcb5e86afc9ea1ab464d40d4a6";
constexpr std::string_view kP256Key =
    "3059301306072a8648ce3d020106082a8648ce3d0301070342000400c0b2cd15e96d518d3e37c4316791890491817a38"
    "7eac6103eddc3eb73eff42cf0d62235da801d8cbb7e83efc0e41e42efda8fa86504cd078fc1738d3f7c0db";
constexpr std::string_view kP256Sha256Signature =
    "3045022100d9f49f37b3c93608b1ebaf66800eb8289a82a92109d7f521382884cfb44c8d9e02205fde346719781bc6a1"
    "3d53649670c1a9cd588f32fb4575dadf4928096ad871a7";
// AnEcdsaSignatureNotInDerIsInvalid takes this signature apart at fixed offsets, so a replacement
// must keep its lengths: 0x45 bytes in all, with an r of 0x1F bytes.
constexpr std::string_view kP256Sha256ShortRSignature =
    "3043021f05f79732391f4fedc262724134dafb4e29457023f9baa8d8a3ad1d66b9245702201787797e7d3cba053506cf"
    "9420068058088d21801a46324273152c6116c71fc0";
constexpr std::string_view kP384Key =
    "3076301006072a8648ce3d020106052b8104002203620004480cec30297d87096a85b8fe1b972ba24cb60e2269198ac4"
    "db7ad754a120ca112c0a9ab548ea0313d940ea4c0bf13e38ac305357d6826c3647cf8d11cf5e6b7ac33158c36e0053ad"
    "79077029594791a77bff969429426f46865029b700d3344a";
constexpr std::string_view kP384Sha384Signature =
    "3064023079a92b95f4d4f7bc335f010969c8009f9c042e85c2265c5756e37163495166e1a7802631e00772040266d812"
    "ec843f3b02301bcc3a32951d089756054839842cd4660727541bb49e3dbdca3e6c1bda74408740ed3b34d89caab7e5ef"
    "2b07ae6bfd39";
constexpr std::string_view kP521Key =
    "30819b301006072a8648ce3d020106052b810400230381860004018a8925c9165ee8e13d21582b15b9aebc71d007bf7f"
    "985f13257d1923126c8fca34a9514acc61475b983f1c5f20fcacec1747e070e48e08cef841345e3f280952210130c889"
    "cdc9a27ef4328ae12ff275d35938932342fec465afaf04c2a038e5bd634d703477e5357841ab0822e97c19a71f6fffb1"
    "208711229f80cf95606e0801bffa";
constexpr std::string_view kP521Sha512Signature =
    "3081880242018d4d7274c1e8db5d978d0520449de25c6f44f74fec7b139d0f4d0fa10061e46f1704886e647922a0158c"
    "9719d15f756584497c3f9f4bd44c3428311c04277b6801024200df488036fe14b20f00a232015fb61bd4418eb4d7fab7"
    "72fdbb894e8db1deb041bcd5bed434c06b1b339c4d981e6020d4166678f3a4652300dce6c1496329d6f3b3";
// A key of a kind that verification must answer with Unsupported. It has no signature of its own
// here; the test pairs it with an RSA one, because the answer has to come from the key alone.
constexpr std::string_view kEd25519Key =
    "302a300506032b657003210094b071ba335f966d37de0d7f4675da2f2eea2bfb003a4b58834ebb2fb052259c";

// One correct signature over kMessage. `key` and `signature` are hex text that each test decodes
// for itself, so a test can alter its own copy without touching the table.
struct SignedVector {
  const char* name;
  std::string_view key;
  DigestAlgorithm digest;
  std::string_view signature;
  // Set only on the P-521 row; Expected reads it to decide whether the platform may lack the
  // curve.
  bool p521 = false;
};

// Wine's ntdll exports wine_get_version and the one of Windows does not, so finding the symbol
// tells them apart. Other platforms answer false, and Expected then changes nothing.
bool UnderWine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// What checking the vector's key gives where the platform has its curve: `answer`. Wine 8's bcrypt
// has no P-521, so there every check with that key is Unsupported.
Verification Expected(const SignedVector& v, Verification answer) {
  // On Wine the P-521 row must give Unsupported whatever the test did to the signature or message,
  // because the key is refused before anything else can matter. The other rows keep `answer`
  // everywhere.
  return v.p521 && UnderWine() ? Verification::Unsupported : answer;
}

// A row added here is also run through the flipped, changed, shortened and lengthened checks, so
// it needs a signature that is correct for its key and digest.
const SignedVector kSigned[] = {
    {"RSA-2048 SHA256", kRsaKey, DigestAlgorithm::Sha256, kRsaSha256Signature},
    {"RSA-2048 SHA1", kRsaKey, DigestAlgorithm::Sha1, kRsaSha1Signature},
    {"P-256 SHA256", kP256Key, DigestAlgorithm::Sha256, kP256Sha256Signature},
    {"P-256 SHA256, short r", kP256Key, DigestAlgorithm::Sha256, kP256Sha256ShortRSignature},
    {"P-384 SHA384", kP384Key, DigestAlgorithm::Sha384, kP384Sha384Signature},
    {"P-521 SHA512", kP521Key, DigestAlgorithm::Sha512, kP521Sha512Signature, true},
};

// The key comes as hex and the signature as bytes, because the tests mostly damage signatures and
// would otherwise have to encode them again.
Verification Verify(std::string_view keyHex, DigestAlgorithm digest, std::string_view message,
                    const std::vector<std::uint8_t>& signature) {
  const std::vector<std::uint8_t> key = FromHex(keyHex);
  return VerifySignature(View(key), digest, View(message), View(signature));
}

class CryptoTest : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so the bodies may call the library
  // without asking Available() again.
  void SetUp() override {
    if (!Available()) GTEST_SKIP() << "this build has no cryptography backend";
  }
};

// The answers of one algorithm, in lower-case hex to match what ToHex writes.
struct KnownDigest {
  DigestAlgorithm algorithm;
  std::string_view abc;     // of "abc"
  std::string_view longer;  // of kLonger
  std::string_view empty;   // of nothing
};

// 56 bytes long. With the padding byte and the 8-byte length that makes 65, so MD5, SHA-1 and
// SHA-256 need a second 64-byte block to finish it.
constexpr std::string_view kLonger = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

const KnownDigest kKnownDigests[] = {
    {DigestAlgorithm::Md5, "900150983cd24fb0d6963f7d28e17f72", "8215ef0796a20bcaaae116d3876c664a",
     "d41d8cd98f00b204e9800998ecf8427e"},
    {DigestAlgorithm::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {DigestAlgorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {DigestAlgorithm::Sha384,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
     "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {DigestAlgorithm::Sha512,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d44"
     "23643ce80e2a9ac94fa54ca49f",
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85"
     "c7a71dd70354ec631238ca3445",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931"
     "bd47417a81a538327af927da3e"},
};

// Besides the text, the test holds DigestSize to the length that Digest really returns, so the two
// cannot drift apart for an algorithm.
TEST_F(CryptoTest, DigestsGiveTheKnownAnswers) {
  for (const KnownDigest& known : kKnownDigests) {
    SCOPED_TRACE(DigestAlgorithmName(known.algorithm));
    const auto abc = Digest(known.algorithm, View("abc"));
    ASSERT_TRUE(abc.has_value());
    EXPECT_EQ(ToHex(*abc), known.abc);
    EXPECT_EQ(abc->size(), DigestSize(known.algorithm));
    // No input at all must still give a digest, not a failure: the hash of zero bytes is a defined
    // value.
    const auto empty = Digest(known.algorithm, pe::ByteView());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(ToHex(*empty), known.empty);
  }
}

TEST_F(CryptoTest, ADigestGivenInPiecesIsTheDigestOfTheWhole) {
  // Pieces of 1, 0, 7, 20 and the rest: an empty piece and pieces across the 64-byte block edge.
  const std::size_t cuts[] = {0, 1, 1, 8, 28, kLonger.size()};
  for (const KnownDigest& known : kKnownDigests) {
    SCOPED_TRACE(DigestAlgorithmName(known.algorithm));
    const std::unique_ptr<Hasher> hasher = MakeHasher(known.algorithm);
    ASSERT_NE(hasher, nullptr);
    // Neighbouring cuts bound each piece: 0 to 1, 1 to 1 (empty), 1 to 8, 8 to 28 and 28 to 56.
    // The bound i + 1 keeps the last cut from being read as a start.
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i)
      hasher->Update(View(kLonger.substr(cuts[i], cuts[i + 1] - cuts[i])));
    EXPECT_EQ(ToHex(hasher->Finish()), known.longer);
  }
}

// The positive control for the tests below: without it, a backend that refused everything would
// pass them.
TEST_F(CryptoTest, EachCorrectSignatureIsValid) {
  for (const SignedVector& v : kSigned)
    EXPECT_EQ(Verify(v.key, v.digest, kMessage, FromHex(v.signature)), Expected(v, Verification::Valid))
        << v.name;
}

// Invalid is asked for even when the damaged byte is the DER tag: a signature that cannot be
// parsed counts as wrong, not as Unsupported. A 256-byte RSA signature is damaged at bytes 0, 128
// and 255.
TEST_F(CryptoTest, AFlippedSignatureBitIsInvalid) {
  for (const SignedVector& v : kSigned) {
    const std::vector<std::uint8_t> good = FromHex(v.signature);
    // The first byte (a DER signature's tag), one in the middle, the last bit of the last byte.
    for (const std::size_t at : {std::size_t{0}, good.size() / 2, good.size() - 1}) {
      std::vector<std::uint8_t> flipped = good;
      const std::uint8_t bit = at == good.size() - 1 ? 0x01 : 0x10;
      // XOR changes the bit whatever its value was, so the copy always differs from the good
      // signature in exactly one bit.
      flipped[at] ^= bit;
      EXPECT_EQ(Verify(v.key, v.digest, kMessage, flipped), Expected(v, Verification::Invalid))
          << v.name << ", byte " << at;
    }
  }
}

TEST_F(CryptoTest, AChangedMessageOrAnotherDigestIsInvalid) {
  std::string changed(kMessage);
  // Replaces the final full stop, so the message keeps its length and only its content differs.
  changed.back() = '!';
  for (const SignedVector& v : kSigned) {
    const std::vector<std::uint8_t> signature = FromHex(v.signature);
    EXPECT_EQ(Verify(v.key, v.digest, changed, signature), Expected(v, Verification::Invalid)) << v.name;
    // The SHA-1 row is checked with SHA-256 and the other rows with SHA-1, so the digest passed
    // always differs from the one signed.
    const DigestAlgorithm other =
        v.digest == DigestAlgorithm::Sha1 ? DigestAlgorithm::Sha256 : DigestAlgorithm::Sha1;
    EXPECT_EQ(Verify(v.key, other, kMessage, signature), Expected(v, Verification::Invalid))
        << v.name << " checked with another digest";
  }
}

// The signature is well formed and the key usable, they just do not belong together, so the answer
// is Invalid. Expected is not needed, as P-384 is not the curve that Wine lacks.
TEST_F(CryptoTest, ASignatureOfAnotherKeyIsInvalid) {
  EXPECT_EQ(Verify(kP384Key, DigestAlgorithm::Sha256, kMessage, FromHex(kP256Sha256Signature)),
            Verification::Invalid);
}

// A caller has to be able to tell "could not check" from "does not hold", so a key of another
// type, stray bytes, nothing, a cut key and an empty SEQUENCE must each give Unsupported.
TEST_F(CryptoTest, AKeyThatIsNotRsaOrEcOrNotAKeyIsUnsupported) {
  const std::vector<std::uint8_t> signature = FromHex(kRsaSha256Signature);
  // Twenty hex digits are ten whole bytes. The outer DER length still declares the full key, so it
  // now reaches past the end.
  const std::string_view truncatedRsaKey = kRsaKey.substr(0, kRsaKey.size() - 20);
  for (const std::string_view key : {kEd25519Key, std::string_view("0123456789abcdef0011"),
                                     std::string_view(), truncatedRsaKey, std::string_view("3000")})
    EXPECT_EQ(Verify(key, DigestAlgorithm::Sha256, kMessage, signature), Verification::Unsupported) << key;
}

TEST_F(CryptoTest, ASignatureCutShortOrLongerIsInvalid) {
  for (const SignedVector& v : kSigned) {
    const std::vector<std::uint8_t> good = FromHex(v.signature);
    // Starts at size 0, so an empty signature is tried too, and stops one byte short of the whole.
    for (std::size_t size = 0; size < good.size(); ++size) {
      const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_EQ(Verify(v.key, v.digest, kMessage, cut), Expected(v, Verification::Invalid))
          << v.name << ", " << size << " bytes";
    }
    std::vector<std::uint8_t> longer = good;
    // A zero after a complete signature must not be ignored, neither behind a DER sequence nor
    // behind an RSA value of the modulus's length.
    longer.push_back(0);
    EXPECT_EQ(Verify(v.key, v.digest, kMessage, longer), Expected(v, Verification::Invalid))
        << v.name << ", a byte more";
  }
}

// The short-r P-256 signature, 30 43 02 1f <r> 02 20 <s>, rewritten in encodings that are BER but not
// DER: an ECDSA signature is DER, and each backend refuses the others.
TEST_F(CryptoTest, AnEcdsaSignatureNotInDerIsInvalid) {
  const std::vector<std::uint8_t> der = FromHex(kP256Sha256ShortRSignature);
  // Guards the fixed offsets below: 0x45 is the 2-byte sequence header plus 0x43, and 0x43 is 2 +
  // 0x1F for r and 2 + 0x20 for s.
  ASSERT_EQ(der.size(), 0x45u);
  ASSERT_EQ(der[3], 0x1Fu);
  const std::vector<std::uint8_t> r(der.begin() + 4, der.begin() + 4 + 0x1F);
  const std::vector<std::uint8_t> s(der.begin() + 4 + 0x1F, der.end());  // with its tag and length
  // Takes `head` by value and appends to that copy, so each case spells out only the bytes before
  // r and shares r and s.
  auto join = [](std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& a,
                 const std::vector<std::uint8_t>& b) {
    head.insert(head.end(), a.begin(), a.end());
    head.insert(head.end(), b.begin(), b.end());
    return head;
  };
  // Where a case adds a byte inside the sequence, its length grows with it: the extra zero makes r
  // 0x20 and the whole 0x44. The refusal is then due to the encoding and not to lengths that
  // disagree.
  const struct {
    const char* name;
    std::vector<std::uint8_t> signature;
  } cases[] = {
      {"the sequence's length in long form", join({0x30, 0x81, 0x43, 0x02, 0x1F}, r, s)},
      {"r with a needless leading zero", join({0x30, 0x44, 0x02, 0x20, 0x00}, r, s)},
      {"r negative", join({0x30, 0x43, 0x02, 0x1F, static_cast<std::uint8_t>(r[0] | 0x80)},
                          std::vector<std::uint8_t>(r.begin() + 1, r.end()), s)},
      {"r as another tag", join({0x30, 0x43, 0x04, 0x1F}, r, s)},
  };
  // Joining the original header gives Valid, which proves that r and s were cut at the right
  // places before the altered headers are tried.
  EXPECT_EQ(Verify(kP256Key, DigestAlgorithm::Sha256, kMessage, join({0x30, 0x43, 0x02, 0x1F}, r, s)),
            Verification::Valid);
  for (const auto& c : cases)
    EXPECT_EQ(Verify(kP256Key, DigestAlgorithm::Sha256, kMessage, c.signature), Verification::Invalid)
        << c.name;
}

}  // namespace
}  // namespace morvane::crypto
