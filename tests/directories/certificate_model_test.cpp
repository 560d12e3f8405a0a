/*
 * Tests the certificate table from its raw entries to the verdict on each signature. The first
 * part builds small tables by hand and checks which file ranges the Authenticode digest covers,
 * how the walk over the entries ends and which notes it leaves. The part that needs signing
 * support signs an image, damages chosen bytes in place and rebuilds the model through ModelOf,
 * comparing the digest check, the signature check and the verdict. Rows of `signatures` and lists
 * of `certificates` share their index, so row k's certificates are in list k. The last tests
 * exhaust the limits on signatures, text and rows.
 */
#include "directories/certificate_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "directories/authenticode.h"
#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"
#include "table/number_text.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif

namespace morvane::directories {
namespace {

using test::Put16;
using test::Put32;
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
namespace column = certificate_column;

// In the two-section image (PE32, e_lfanew 0x80): the optional header at 0x98, its CheckSum at
// 0xD8 and the Security entry at 0x98 + 96 + 32.
constexpr std::uint64_t kCheckSum = 0xD8;
// Entry 4 of the data directories, which start 96 bytes into a PE32 optional header and take 8
// bytes each: 0x118. Its Size lies 4 bytes further on.
constexpr std::uint64_t kSecurityEntry = 0x98 + 96 + 32;

// The two-section image (0xC00 bytes) with `table` appended at 0xC00 and the Security entry
// pointing at it with `size` (by default the table's length).
pe::LoadedImage WithTable(const Bytes& table, std::optional<std::uint32_t> size = std::nullopt) {
  // The Security entry holds a file offset where other directories hold an RVA, so 0xC00 is used
  // as it is. Passing `size` makes the entry disagree with the bytes that are really there.
  test::ImagePlan plan = test::TwoSectionPlan();
  plan.directories[4] = {0xC00, size.value_or(static_cast<std::uint32_t>(table.size()))};
  Bytes b = test::BuildPe(plan);
  // Fixes the file's length before appending, so that the table begins exactly where the entry
  // points.
  b.resize(0xC00);
  b.insert(b.end(), table.begin(), table.end());
  return Load(b);
}

// A WIN_CERTIFICATE header followed by `body` bytes of 0xEE.
Bytes Entry(std::uint32_t length, std::uint16_t revision, std::uint16_t type, std::size_t body) {
  // `length` is only written into the header and does not size the buffer: a length of 0x1000 with
  // a body of 8 still gives 16 bytes. The malformed entries below rely on that.
  Bytes b(8 + body, 0xEE);
  Put32(b, 0, length);
  Put16(b, 4, revision);
  Put16(b, 6, type);
  return b;
}

TEST(CertificateModelTest, DigestRangesFollowThePeDocumentation) {
  struct Case {
    const char* what;
    std::function<void(test::ImagePlan&)> plan;
    std::uint64_t tableOffset, tableSize;
    std::uint64_t fileSize;
    Ranges ranges;
  };
  // Ranges are half open. The gaps are the 4 bytes of the CheckSum (0xD8 to 0xDC) and the 8 of the
  // Security entry (0x118 to 0x120), both of which signing itself changes; the last range ends
  // with the headers at 0x400.
  const Ranges headers = {{0, kCheckSum}, {kCheckSum + 4, kSecurityEntry}, {kSecurityEntry + 8, 0x400}};
  // Each case adds only what follows the headers, since no case changes the header ranges.
  const auto with = [&headers](Ranges more) {
    Ranges all = headers;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"a table at the end", [](test::ImagePlan&) {}, 0xC00, 0x10, 0xC10,
       with({{0x400, 0xA00}, {0xA00, 0xC00}})},
      {"sections in the order of their raw data, not of the table",
       [](test::ImagePlan& p) { std::swap(p.sections[0], p.sections[1]); }, 0xC00, 0x10, 0xC10,
       with({{0x400, 0xA00}, {0xA00, 0xC00}})},
      {"extra data before the table and data after it", [](test::ImagePlan&) {}, 0xC40, 0x10, 0xC80,
       with({{0x400, 0xA00}, {0xA00, 0xC00}, {0xC00, 0xC40}, {0xC50, 0xC80}})},
      // .data's raw data lies inside .text's and adds nothing; the bytes after .text up to the
      // table are the extra data.
      {"overlapping raw data hashed once", [](test::ImagePlan& p) { p.sections[1].pointerToRawData = 0x800; },
       0xC00, 0x10, 0xC10, with({{0x400, 0xA00}, {0xA00, 0xC00}})},
      {"a table outside the file is taken as empty", [](test::ImagePlan&) {}, 0x90000, 0x10, 0xC00,
       with({{0x400, 0xA00}, {0xA00, 0xC00}})},
  };
  // The table's offset and size go straight to AuthenticodeRanges, so the image needs no Security
  // entry. In the third case the 0x10 bytes at 0xC40 are left out, which splits the data behind
  // the sections into 0xC00 to 0xC40 and 0xC50 to 0xC80.
  for (const Case& c : cases) {
    test::ImagePlan plan = test::TwoSectionPlan();
    c.plan(plan);
    Bytes b = test::BuildPe(plan);
    // Grows the file with zeros when a case wants data behind the sections.
    b.resize(c.fileSize);
    const pe::LoadedImage image = Load(b);
    EXPECT_EQ(AuthenticodeRanges(CertificateInput(image), c.tableOffset, c.tableSize), c.ranges) << c.what;
  }
}

TEST(CertificateModelTest, DigestRangesOfAPe32PlusImageSkipItsOwnFields) {
  Bytes b = test::BuildPe(test::Pe32PlusPlan(test::TwoSectionPlan()));
  const pe::LoadedImage image = Load(b);
  // An empty table at the end of the file leaves only the header fields to be skipped.
  const Ranges ranges = AuthenticodeRanges(CertificateInput(image), b.size(), 0);
  // The CheckSum stays at 64 in the optional header; the directories start at 112.
  ASSERT_GE(ranges.size(), 3u);
  EXPECT_EQ(ranges[0], (std::pair<std::uint64_t, std::uint64_t>{0, 0x98 + 64}));
  // The directories start 16 bytes later than in PE32, so the Security entry is at 0x98 + 112 + 32
  // = 0x128. Using the PE32 position would hash the entry and skip 8 other bytes.
  EXPECT_EQ(ranges[1], (std::pair<std::uint64_t, std::uint64_t>{0x98 + 68, 0x98 + 112 + 32}));
  EXPECT_EQ(ranges[2].first, 0x98u + 112 + 40);
}

// A bad entry is still listed with what its header says; only the walk beyond it stops. That
// matters most for a length of 0, which would never move the walk forward.
TEST(CertificateModelTest, WalksEntriesAtAlignedEndsAndStopsWithANote) {
  struct Case {
    const char* what;
    Bytes table;
    std::optional<std::uint32_t> size;
    std::vector<Row> rows;  // the first six cells of each row
    std::vector<std::string> notes;
  };
  // 16 bytes for the first entry with its padding and 8 for the second: 0x18 in all, the number
  // that the note on the oversized Size reports as held by the file.
  const auto two = [] {
    Bytes b = Entry(12, 0x0200, 1, 4);  // ends at 12, the next entry at 16
    b.resize(16, 0);
    const Bytes next = Entry(8, 0x0100, 4, 0);
    b.insert(b.end(), next.begin(), next.end());
    return b;
  }();
  const Case cases[] = {
      {"two entries, the second at the aligned end",
       two,
       {},
       {{"00000001", "00000C00", "0000000C", "0200", "0001", "X509"},
        {"00000002", "00000C10", "00000008", "0100", "0004", "TS_STACK_SIGNED"}},
       {}},
      {"a length of 0",
       Entry(0, 0x0200, 2, 8),
       {},
       {{"00000001", "00000C00", "00000000", "0200", "0002", "PKCS_SIGNED_DATA"}},
       {"certificate entry 1 at 0x00000C00: dwLength 0x00000000 is shorter than its own 8-byte header; the "
        "walk stops"}},
      {"a length past the table's end",
       Entry(0x1000, 0x0200, 2, 8),
       {},
       {{"00000001", "00000C00", "00001000", "0200", "0002", "PKCS_SIGNED_DATA"}},
       {"certificate entry 1 at 0x00000C00: dwLength 0x00001000 reaches past the table's end at 0x00000C10; "
        "the "
        "walk stops"}},
      {"a Size far past the end of the file",
       two,
       0xFFFFFF00,
       {{"00000001", "00000C00", "0000000C", "0200", "0001", "X509"},
        {"00000002", "00000C10", "00000008", "0100", "0004", "TS_STACK_SIGNED"}},
       {"the certificate table at 0x00000C00 declares 0xFFFFFF00 bytes; the file holds 0x00000018"}},
      {"bytes too few for another header",
       Entry(8, 0x0200, 9, 4),
       {},
       {{"00000001", "00000C00", "00000008", "0200", "0009", ""}},
       {"the certificate table ends with 4 bytes at 0x00000C08, too few for a WIN_CERTIFICATE"}},
  };
  for (const Case& c : cases) {
    const pe::LoadedImage image = WithTable(c.table, c.size);
    const table::TableModel table = BuildCertificateModel(CertificateInput(image)).signatures;
    std::vector<Row> heads;
    // Cells after the sixth belong to the signature and are left out here, so that the expected
    // rows do not depend on whether this build decodes signatures.
    for (const Row& row : table.rows) heads.emplace_back(row.begin(), row.begin() + 6);
    EXPECT_EQ(heads, c.rows) << c.what;
    EXPECT_EQ(table.notes, c.notes) << c.what;
  }
}

TEST(CertificateModelTest, ATableOutsideTheFileOpensNoViewerAndTheModelSaysWhy) {
  // A non-zero Size is not enough: the offset equals the file's length, so not one byte of the
  // table exists and the input carries no directory.
  const pe::LoadedImage image = WithTable({}, 0x10);  // points at 0xC00, the file's end
  EXPECT_EQ(CertificateInput(image).directory, std::nullopt);
  pe::DirectoryInput input = CertificateInput(image);
  // Sets the offset by hand to reach the model's own check, which CertificateInput would otherwise
  // keep from being reached.
  input.directory = 0x5000;
  const table::TableModel table = BuildCertificateModel(input).signatures;
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(table.notes,
            (std::vector<std::string>{
                "the certificate table at 0x00005000 lies beyond the end of the file at 0x00000C00"}));
}

TEST(CertificateModelTest, PkcsSignedDataThatIsNoSignatureGetsANote) {
  // dwLength 0x28 is the 8-byte header plus 0x20 bytes of filler, so the entry itself is sound and
  // only its content is refused.
  const pe::LoadedImage image = WithTable(Entry(0x28, 0x0200, 2, 0x20));
  const table::TableModel table = BuildCertificateModel(CertificateInput(image)).signatures;
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][column::kDigestCheck], "");
  // A build that cannot decode signatures must stay silent: it has no ground to say that the
  // content is not one.
  if (DecodesSignatures()) {
    EXPECT_EQ(table.notes,
              (std::vector<std::string>{"certificate entry 1 at 0x00000C00: its PKCS_SIGNED_DATA is no "
                                        "Authenticode signature (not a PKCS#7 SignedData)"}));
  } else {
    EXPECT_TRUE(table.notes.empty());
  }
}

#if MORVANE_TEST_SIGNING

// The cells from the signer on, which come from the decoded signature; those before it come from
// the entry's header.
Row SignatureCells(const Row& row) {
  return Row(row.begin() + column::kSigner, row.end());
}

// Turns a digest cell of the table back into bytes so that it can be written into an image.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  return bytes;
}

// Where `needle` first occurs in `bytes` from `from` on; the end when nowhere.
std::size_t Find(const Bytes& bytes, const Bytes& needle, std::size_t from = 0) {
  // The result equals bytes.size() when nothing is found, so callers assert that it is smaller
  // before they write there. `from` must not exceed the size.
  return static_cast<std::size_t>(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                              needle.begin(), needle.end()) -
                                  bytes.begin());
}
Bytes Text(const char* text) {
  return Bytes(text, text + std::strlen(text));
}

// The loaded image is gone when this returns; the model's rows hold their own text, so the result
// can be kept and compared later.
CertificateModel ModelOf(const Bytes& b) {
  return BuildCertificateModel(CertificateInput(Load(b)));
}

// The checks of a row: digest, signature, verdict.
Row Checks(const Row& row) {
  return {row[column::kDigestCheck], row[column::kSignatureCheck], row[column::kVerdict]};
}
// The three cells say: the digests match, the signature is valid, and the verdict is a match with
// the certificate chain not checked.
const Row kGood = {"一致", "签名有效", "一致（未检查证书链）"};

TEST(CertificateModelTest, ShowsTheSignatureItsChecksAndTheCertificatesItCarries) {
  const test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()));
  const pe::LoadedImage image = Load(signed_.bytes);
  const CertificateModel model = BuildCertificateModel(CertificateInput(image));
  const table::TableModel& table = model.signatures;
  ASSERT_EQ(table.rows.size(), 1u);
  const Row& row = table.rows[0];
  // The length is read from the image instead of being spelled out, because the signature's size
  // can differ from one signing run to the next.
  EXPECT_EQ(Row(row.begin(), row.begin() + 6),
            (Row{"00000001", "00000C00", table::Hex8(*image.view().u32(0xC00)), "0200", "0002",
                 "PKCS_SIGNED_DATA"}));
  const std::string digest = test::HexText(signed_.digest);
  // The signed digest and the computed one stand side by side and must both equal the digest that
  // the signing helper reports. The empty cell near the end is the time stamp authority, as this
  // signature has no countersignature.
  EXPECT_EQ(SignatureCells(row), (Row{"O=Morvane,CN=Morvane Test Signer", "CN=Morvane Test CA", "1234ABCD",
                                      "SHA256", "2026-12-17 12:34:56 UTC", digest, digest, "一致", "签名有效",
                                      "一致（未检查证书链）", "", "主签名"}));
  EXPECT_TRUE(table.notes.empty());
  EXPECT_EQ(table.BytesOf(0), (table::ByteRange{0xC00, *image.view().u32(0xC00)})) << "its dwLength bytes";

  // The signer's certificate and the CA's, where they lie in the file.
  ASSERT_EQ(model.certificates.size(), 1u);
  const table::TableModel& carried = model.certificates[0];
  // A list with certificates must have the same columns as the empty one, so a view can be set up
  // before any signature is chosen.
  EXPECT_EQ(carried.columns, EmptyCertificateList().columns);
  ASSERT_EQ(carried.rows.size(), 2u);
  // Number, role, subject, issuer, serial number and key; the offset, size and dates are left out
  // because they vary and are checked in the loop below.
  const auto cells = [](const Row& r) { return Row{r[0], r[3], r[4], r[5], r[6], r[9]}; };
  EXPECT_EQ(cells(carried.rows[0]), (Row{"00000001", "签名者", "O=Morvane,CN=Morvane Test Signer",
                                         "CN=Morvane Test CA", "1234ABCD", "EC P-256"}));
  EXPECT_EQ(cells(carried.rows[1]),
            (Row{"00000002", "", "CN=Morvane Test CA", "CN=Morvane Test CA", "01", "EC P-256"}));
  // Ties the offset and size cells, the byte range and the file's bytes together, so that
  // selecting a certificate marks exactly its DER encoding.
  for (std::size_t k = 0; k < carried.rows.size(); ++k) {
    const Row& certificate = carried.rows[k];
    const std::optional<table::ByteRange> bytes = carried.BytesOf(k);
    ASSERT_TRUE(bytes.has_value());
    const auto foa = static_cast<std::size_t>(bytes->offset);
    const auto size = static_cast<std::size_t>(bytes->size);
    EXPECT_EQ(certificate[1], table::Hex8(static_cast<std::uint32_t>(foa)));
    EXPECT_EQ(certificate[2], table::Hex8(static_cast<std::uint32_t>(size)));
    ASSERT_LT(foa + size, signed_.bytes.size());
    EXPECT_EQ(signed_.bytes[foa], 0x30);  // a SEQUENCE whose long-form length ends the certificate
    // Bytes 2 and 3 hold the length of what follows the 4-byte header. For example 30 82 01 A0
    // declares 0x1A0 bytes, so the whole certificate takes 0x1A4.
    EXPECT_EQ(std::size_t{signed_.bytes[foa + 2]} << 8 | signed_.bytes[foa + 3], size - 4);
    EXPECT_TRUE(certificate[7].ends_with(" UTC") && certificate[8].ends_with(" UTC")) << certificate[7];
    // The validity dates are written year first, so comparing them as text orders them by time.
    EXPECT_LT(certificate[7], certificate[8]);
  }
}

// Each case breaks one link of the chain from image to digest, to signed content, to
// messageDigest, to signature, to certificate. The note then has to name the link that failed,
// which is why the expected notes differ although the cells often agree.
TEST(CertificateModelTest, TheVerdictIsGoodOnlyWhenTheDigestMatchesAndTheSignatureHolds) {
  struct Case {
    const char* what;
    bool rsa;
    std::function<void(test::SignedImage&)> change;
    Row checks;
    std::vector<std::string> notes;
  };
  const std::string entry = "certificate entry 1 at 0x00000C00: signature 1: ";
  const auto forge = [](test::SignedImage& s) {
    // A byte of a section changed, and the signed digest replaced by the new image digest, as a
    // forger would: the digests agree again, the signature no longer holds.
    s.bytes[0x500] ^= 1;
    // The model is asked for the digest of the changed image, which saves the test from computing
    // Authenticode ranges itself.
    const Bytes image = FromHex(ModelOf(s.bytes).signatures.rows.at(0).at(column::kImageDigest));
    // The search starts at the table, so a chance match in the headers or sections cannot be taken
    // for the signed digest.
    const std::size_t at = Find(s.bytes, s.digest, s.tableOffset);
    ASSERT_LT(at, s.bytes.size());
    // Both digests have the same length, so the overwrite leaves every DER length around it
    // correct.
    std::copy(image.begin(), image.end(), s.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  const auto changeSigningTime = [](test::SignedImage& s) {
    const std::size_t at = Find(s.bytes, Text("261217123456Z"));
    ASSERT_LT(at, s.bytes.size());
    // The second digit of the two-digit year. The messageDigest still matches the content, so this
    // failure shows only when the signature over the attributes is checked.
    s.bytes[at + 1] = '7';  // 2027
  };
  const auto changeMessageDigest = [](test::SignedImage& s) {
    // The messageDigest covers the content without its tag and length, so those are skipped: 2
    // bytes when the length is below 0x80, otherwise 2 plus the number of length bytes, for
    // example 3 when the second byte is 0x81.
    const std::size_t header = s.content[1] < 0x80 ? 2 : 2 + (s.content[1] & 0x7F);
    const auto digest = crypto::Digest(crypto::DigestAlgorithm::Sha256,
                                       pe::ByteView(s.content.data() + header, s.content.size() - header));
    ASSERT_TRUE(digest);
    const std::size_t at = Find(s.bytes, *digest);
    ASSERT_LT(at, s.bytes.size());
    s.bytes[at] ^= 1;
  };
  const auto changeCertificateSerial = [](test::SignedImage& s) {
    // The signer certificate comes before the SignerInfo that names it.
    const std::size_t at = Find(s.bytes, {0x12, 0x34, 0xAB, 0xCD});
    ASSERT_LT(at, s.bytes.size());
    // Turns the certificate's 1234ABCD into 1234ABCC while the SignerInfo keeps the old number, so
    // the two no longer meet. The answer is then "cannot be verified", not "invalid", because
    // there is no key to check with.
    s.bytes[at + 3] ^= 1;
  };
  const Case cases[] = {
      {"unchanged", false, [](test::SignedImage&) {}, kGood, {}},
      {"unchanged, an RSA key", true, [](test::SignedImage&) {}, kGood, {}},
      {"CheckSum changed",
       false,
       [](test::SignedImage& s) { Put32(s.bytes, kCheckSum, 0x12345678); },
       kGood,
       {}},
      {"a byte of a section changed",
       false,
       [](test::SignedImage& s) { s.bytes[0x500] ^= 1; },
       {"不一致", "签名有效", "不一致"},
       {}},
      {"forged",
       false,
       forge,
       {"一致", "签名无效", "不一致"},
       {entry + "its messageDigest is not the digest of the signed content"}},
      {"forged, an RSA key",
       true,
       forge,
       {"一致", "签名无效", "不一致"},
       {entry + "its messageDigest is not the digest of the signed content"}},
      {"an authenticated attribute changed",
       false,
       changeSigningTime,
       {"一致", "签名无效", "不一致"},
       {entry + "its signature does not verify with the signer certificate's key"}},
      {"an authenticated attribute changed, an RSA key",
       true,
       changeSigningTime,
       {"一致", "签名无效", "不一致"},
       {entry + "its signature does not verify with the signer certificate's key"}},
      {"the messageDigest changed",
       false,
       changeMessageDigest,
       {"一致", "签名无效", "不一致"},
       {entry + "its messageDigest is not the digest of the signed content"}},
      {"no certificate for the signer",
       false,
       changeCertificateSerial,
       {"一致", "无法验证", "无法验证"},
       {entry + "its signer certificate is not among the certificates"}},
  };
  // Each case signs a new image, because `change` edits the bytes in place and must not affect the
  // next case.
  for (const Case& c : cases) {
    test::SigningPlan plan;
    plan.rsa = c.rsa;
    test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
    c.change(signed_);
    const CertificateModel model = ModelOf(signed_.bytes);
    ASSERT_EQ(model.signatures.rows.size(), 1u) << c.what;
    EXPECT_EQ(Checks(model.signatures.rows[0]), c.checks) << c.what;
    EXPECT_EQ(model.signatures.notes, c.notes) << c.what;
  }
  // The key's description is tested apart from the cases, whose expected cells do not show which
  // kind of key was used.
  test::SigningPlan rsa;
  rsa.rsa = true;
  const CertificateModel model = ModelOf(test::SignImage(test::BuildPe(test::TwoSectionPlan()), rsa).bytes);
  EXPECT_EQ(model.certificates.at(0).rows.at(0).at(9), "RSA 2048");
}

// Changes to the image alone must move only the digest check. Both CheckSum and section bytes are
// tried, as the first is outside the digest and the second inside it.
TEST(CertificateModelTest, MatchesOrNotAsTheImageChanges) {
  struct Case {
    const char* what;
    bool pe32Plus;
    test::SigningPlan plan;
    std::function<void(Bytes&)> change;
    const char* check;
  };
  test::SigningPlan sha1;
  // With a digest other than the default and no signing time, the table must show the plan's
  // algorithm and an empty time cell.
  sha1.digest = "SHA1";
  sha1.signingTime = false;
  const auto none = [](Bytes&) {};
  const Case cases[] = {
      {"SHA-1, no signing time", false, sha1, none, "一致"},
      {"PE32+", true, {}, none, "一致"},
      {"a byte of the last section changed", false, sha1, [](Bytes& b) { b[0xBFF] ^= 0x80; }, "不一致"},
      {"a byte of the headers changed", false, {}, [](Bytes& b) { b[0x90] ^= 1; }, "不一致"},
      {"PE32+ CheckSum changed", true, {}, [](Bytes& b) { Put32(b, 0x98 + 64, 0xCAFE); }, "一致"},
  };
  for (const Case& c : cases) {
    const test::ImagePlan plan =
        c.pe32Plus ? test::Pe32PlusPlan(test::TwoSectionPlan()) : test::TwoSectionPlan();
    test::SignedImage signed_ = test::SignImage(test::BuildPe(plan), c.plan);
    c.change(signed_.bytes);
    const table::TableModel table = ModelOf(signed_.bytes).signatures;
    ASSERT_EQ(table.rows.size(), 1u) << c.what;
    const Row& row = table.rows[0];
    EXPECT_EQ(row[column::kDigestAlgorithm], c.plan.digest) << c.what;
    EXPECT_EQ(row[column::kSignedDigest], test::HexText(signed_.digest)) << c.what;
    EXPECT_EQ(row[column::kSigningTime], c.plan.signingTime ? "2026-12-17 12:34:56 UTC" : "") << c.what;
    EXPECT_EQ(row[column::kDigestCheck], c.check) << c.what;
    // The signature covers the signed content and not the image itself, so it stays valid even
    // where the image no longer matches.
    EXPECT_EQ(row[column::kSignatureCheck], "签名有效") << c.what;
    // Checked in both directions: equal digest cells must read as a match and different ones as a
    // mismatch.
    EXPECT_EQ(row[column::kImageDigest] == row[column::kSignedDigest], std::string(c.check) == "一致")
        << c.what;
    EXPECT_TRUE(table.notes.empty()) << c.what;
  }
}

// Both signers belong to one certificate entry, so their rows repeat its number and header and
// differ only in the signature's cells.
TEST(CertificateModelTest, EachSignerInfoIsARowWithItsOwnCertificateMarked) {
  test::SigningPlan plan;
  plan.signers = 2;
  const CertificateModel model = ModelOf(test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan).bytes);
  ASSERT_EQ(model.signatures.rows.size(), 2u);
  ASSERT_EQ(model.certificates.size(), 2u);
  // DER sorts a SET by its members' bytes, which differ with each run's keys: the rows in the
  // SignerInfos' order, whichever that is.
  const std::size_t first = model.signatures.rows[0][column::kSerialNumber] == "1234ABCD" ? 0 : 1;
  const Row& one = model.signatures.rows[first];
  const Row& two = model.signatures.rows[1 - first];
  EXPECT_EQ(Row(one.begin(), one.begin() + 6), Row(two.begin(), two.begin() + 6));
  EXPECT_EQ((Row{one[column::kSigner], one[column::kSerialNumber], one[column::kNesting]}),
            (Row{"O=Morvane,CN=Morvane Test Signer", "1234ABCD", "主签名"}));
  EXPECT_EQ((Row{two[column::kSigner], two[column::kSerialNumber], two[column::kNesting]}),
            (Row{"O=Morvane,CN=Morvane Test Signer 2", "1234ABCE", "主签名"}));
  EXPECT_EQ(Checks(one), kGood);
  EXPECT_EQ(Checks(two), kGood);
  // Each row's list marks its own signer's certificate.
  const auto signerOf = [](const table::TableModel& list) {
    Row marked;
    for (const Row& row : list.rows)
      if (row[kCertificateRoleColumn] == "签名者") marked.push_back(row[4]);
    return marked;
  };
  // The two signers' certificates and the CA's: each list shows all that the entry carries, not
  // only those of its own signer.
  EXPECT_EQ(model.certificates[first].rows.size(), 3u);
  EXPECT_EQ(signerOf(model.certificates[first]), (Row{"O=Morvane,CN=Morvane Test Signer"}));
  EXPECT_EQ(signerOf(model.certificates[1 - first]), (Row{"O=Morvane,CN=Morvane Test Signer 2"}));
  EXPECT_TRUE(model.signatures.notes.empty());
}

// A nested signature gets its own digest, checks and certificate list. It signs the same image, so
// a changed section has to turn up in both rows.
TEST(CertificateModelTest, NestedSignaturesAreRowsOfTheirOwnUpToADepth) {
  test::SigningPlan plan;
  plan.nested = 1;
  test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
  CertificateModel model = ModelOf(signed_.bytes);
  ASSERT_EQ(model.signatures.rows.size(), 2u);
  const Row& nested = model.signatures.rows[1];
  EXPECT_EQ((Row{nested[column::kSigner], nested[column::kDigestAlgorithm], nested[column::kNesting]}),
            (Row{"O=Morvane,CN=Morvane Nested Signer", "SHA1", "嵌套签名"}));
  // SHA-1 gives 20 bytes, so 40 hex digits, although the outer signature uses another algorithm.
  EXPECT_EQ(nested[column::kSignedDigest].size(), 40u);
  EXPECT_EQ(Checks(model.signatures.rows[0]), kGood);
  EXPECT_EQ(Checks(nested), kGood);
  EXPECT_EQ(model.certificates.at(1).rows.at(0).at(4), "O=Morvane,CN=Morvane Nested Signer");
  EXPECT_TRUE(model.signatures.notes.empty());

  // A changed section: neither digest matches any more.
  signed_.bytes[0x500] ^= 1;
  model = ModelOf(signed_.bytes);
  ASSERT_EQ(model.signatures.rows.size(), 2u);
  EXPECT_EQ(Checks(model.signatures.rows[0]), (Row{"不一致", "签名有效", "不一致"}));
  EXPECT_EQ(Checks(model.signatures.rows[1]), (Row{"不一致", "签名有效", "不一致"}));

  // Nested deeper than kDeepestNesting: the deeper ones are left out with a note.
  plan.nested = kDeepestNesting + 2;
  model = ModelOf(test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan).bytes);
  ASSERT_EQ(model.signatures.rows.size(), static_cast<std::size_t>(kDeepestNesting) + 1);
  for (const Row& row : model.signatures.rows) EXPECT_EQ(Checks(row), kGood);
  EXPECT_EQ(
      model.signatures.notes,
      (std::vector<std::string>{"certificate entry 1 at 0x00000C00: signature 5: signatures nested more "
                                "than 4 deep are not shown"}));
}

// The signer's own signing time comes before the countersignature's, but the authority is shown in
// both cases. A countersignature that fails its check contributes neither.
TEST(CertificateModelTest, ACountersignatureGivesTheSigningTimeAndTheAuthority) {
  struct Case {
    const char* what;
    bool signingTime;
    bool tamper;
    const char* time;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"the countersignature's time", false, false, "2026-12-18 01:02:03 UTC", {}},
      {"the signer's own time first", true, false, "2026-12-17 12:34:56 UTC", {}},
      {"a countersignature that does not check gives no time and no authority",
       false,
       true,
       "",
       {"certificate entry 1 at 0x00000C00: signature 1: its countersignature does not check: its signature "
        "does not verify with the signer certificate's key"}},
  };
  for (const Case& c : cases) {
    test::SigningPlan plan;
    plan.countersignature = true;
    plan.signingTime = c.signingTime;
    test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
    if (c.tamper) {
      // The time in the countersignature, which differs from the signer's 261217123456Z, so the
      // search cannot hit the wrong one.
      const std::size_t at = Find(signed_.bytes, Text("261218010203Z"));
      ASSERT_LT(at, signed_.bytes.size()) << c.what;
      // Alters a signed attribute of the countersignature and keeps its length, so it still
      // decodes and fails only in the check.
      signed_.bytes[at + 1] = '7';
    }
    const CertificateModel model = ModelOf(signed_.bytes);
    ASSERT_EQ(model.signatures.rows.size(), 1u) << c.what;
    const Row& row = model.signatures.rows[0];
    EXPECT_EQ(row[column::kSigningTime], c.time) << c.what;
    EXPECT_EQ(row[column::kTimestampAuthority], c.tamper ? "" : "O=Morvane,CN=Morvane Test TSA") << c.what;
    EXPECT_EQ(Checks(row), kGood) << c.what;  // the time stamp is no part of the signature's check
    EXPECT_EQ(model.signatures.notes, c.notes) << c.what;
    Row roles;
    for (const Row& certificate : model.certificates.at(0).rows)
      roles.push_back(certificate[kCertificateRoleColumn] + certificate[4]);
    // The authority's certificate keeps its role even when the countersignature fails: the role
    // says what the certificate was named for, not that the check held.
    EXPECT_EQ(roles, (Row{"签名者O=Morvane,CN=Morvane Test Signer", "CN=Morvane Test CA",
                          "时间戳机构O=Morvane,CN=Morvane Test TSA"}))
        << c.what;
  }
}

TEST(CertificateModelTest, ACutSignatureGetsANoteAndNoCrash) {
  test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()));
  // dwLength and the Size cut the DER in half.
  const std::uint32_t half = signed_.tableSize / 2 & ~7u;
  Put32(signed_.bytes, 0xC00, half);
  // The entry's length and the directory's Size are cut alike, so the walk finds nothing to
  // complain about and the only note is the decoder's.
  Put32(signed_.bytes, kSecurityEntry + 4, half);
  const table::TableModel table = ModelOf(signed_.bytes).signatures;
  ASSERT_EQ(table.rows.size(), 1u);
  // A row of empty strings: nothing from a half-read signature may appear in the cells.
  EXPECT_EQ(SignatureCells(table.rows[0]), Row(column::kCount - column::kSigner));
  EXPECT_EQ(table.notes,
            (std::vector<std::string>{"certificate entry 1 at 0x00000C00: its PKCS_SIGNED_DATA is no "
                                      "Authenticode signature (not a PKCS#7 SignedData)"}));
}

TEST(CertificateModelTest, HostileSignaturesAreRefusedWithAReason) {
  test::SigningPlan plan;
  plan.nested = 1;
  plan.countersignature = true;
  const test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
  // Starts behind the 8-byte header and ends at dwLength, so the padding after the entry is not
  // part of the DER.
  const Bytes der(signed_.bytes.begin() + signed_.tableOffset + 8,
                  signed_.bytes.begin() + signed_.tableOffset + *Load(signed_.bytes).view().u32(0xC00));
  const auto whole = DecodeSignatures(pe::ByteView(der.data(), der.size()));
  ASSERT_TRUE(whole);
  // The outer and the nested signature; the countersignature does not count as one. This proves
  // that the bytes are good before they are cut.
  EXPECT_EQ(whole->signatures.size(), 2u);
  // Every cut of the DER is refused as a whole: the outer length reaches past it.
  for (std::size_t size = 0; size < der.size(); ++size) {
    const auto decoded = DecodeSignatures(pe::ByteView(der.data(), size));
    ASSERT_FALSE(decoded) << size;
    ASSERT_EQ(decoded.failure(), AuthenticodeFailure::NotSignedData) << size;
  }
  // Lengths that cannot be, and an indefinite one.
  const Bytes cases[] = {
      {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00},
      {0x30, 0x88, 0, 0, 0, 0, 0, 0, 0, 2, 0x05, 0x00},
      {0x30, 0x80, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02, 0x00, 0x00},
      {0x30, 0x02, 0x1F, 0x81},  // a tag number of more than one byte
      {},
  };
  for (const Bytes& bytes : cases) {
    const auto decoded = DecodeSignatures(pe::ByteView(bytes.data(), bytes.size()));
    EXPECT_FALSE(decoded);
    EXPECT_EQ(decoded.failure(), AuthenticodeFailure::NotSignedData);
    EXPECT_EQ(AuthenticodeFailureText(decoded.failure()), "not a PKCS#7 SignedData");
  }
}

TEST(CertificateModelTest, ATableOfManySignaturesShowsTheFirstOnes) {
  test::SigningPlan plan;
  plan.signers = 2;
  test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
  // Runs to the end of the file, so it takes the entry with its padding and copies laid end to end
  // stay on 8-byte boundaries.
  const Bytes entry(signed_.bytes.begin() + signed_.tableOffset, signed_.bytes.end());
  constexpr std::uint32_t kEntries = 40;  // 80 signatures
  for (std::uint32_t k = 1; k < kEntries; ++k)
    signed_.bytes.insert(signed_.bytes.end(), entry.begin(), entry.end());
  // Without the larger Size the walk would end after the first entry and ignore the copies.
  Put32(signed_.bytes, kSecurityEntry + 4, signed_.tableSize * kEntries);
  const CertificateModel model = ModelOf(signed_.bytes);
  // 32 entries give their 64 signatures; the other 8 a row each without one.
  ASSERT_EQ(model.signatures.rows.size(), kMostSignatures + 8);
  EXPECT_EQ(Checks(model.signatures.rows[kMostSignatures - 1]), kGood);
  // Entries are counted from 1 in hex: 32 entries used up the 64 signatures, so the first row
  // without one belongs to entry 33, 0x21.
  EXPECT_EQ(model.signatures.rows[kMostSignatures][0], "00000021");
  EXPECT_EQ(model.signatures.rows[kMostSignatures][column::kSigner], "");
  EXPECT_EQ(model.signatures.notes,
            (std::vector<std::string>{
                "the certificate table holds more than 64 signatures; the rest are not shown"}));

  // The limit can also be passed in. With 1, the first of the two signers is kept and `cut` tells
  // the caller that more were there.
  const auto one = DecodeSignatures(pe::ByteView(entry.data() + 8, entry.size() - 8), 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->signatures.size(), 1u);
  EXPECT_TRUE(one->cut);
}

TEST(CertificateModelTest, LongNamesAreCutByTheBudget) {
  test::SigningPlan plan;
  plan.signer = std::string(60, 'x');
  const test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
  // Room for 20 characters of text: "O=Morvane,CN=" takes 13, so seven of the sixty x fit.
  OutputBudget budget(100, 20);
  const CertificateModel model = BuildCertificateModel(CertificateInput(Load(signed_.bytes)), budget);
  const table::TableModel& table = model.signatures;
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][column::kSigner], "O=Morvane,CN=xxxxxxx");
  EXPECT_EQ(table.rows[0][column::kIssuer], "");
  EXPECT_EQ(table.rows[0][column::kSerialNumber], "");
  // The issuer and the serial number are marked as cut although they are empty, which sets them
  // apart from cells that had no value.
  EXPECT_EQ(table.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{
                                {0, column::kSigner}, {0, column::kIssuer}, {0, column::kSerialNumber}}));
  EXPECT_TRUE(budget.spent());
}

TEST(CertificateModelTest, TheCarriedCertificatesTakeRowsOfTheBudget) {
  const test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()));
  // Room for one row against a list of two certificates: the first stays, the second is dropped
  // and rowsCut records it. The text allowance is ample, so the cut is due to the rows.
  OutputBudget budget(1, 1000);
  const CertificateModel model = BuildCertificateModel(CertificateInput(Load(signed_.bytes)), budget);
  ASSERT_EQ(model.certificates.size(), 1u);
  EXPECT_EQ(model.certificates[0].rows.size(), 1u);
  EXPECT_TRUE(model.certificates[0].rowsCut);
  EXPECT_TRUE(budget.spent());
}

#endif

}  // namespace
}  // namespace morvane::directories
