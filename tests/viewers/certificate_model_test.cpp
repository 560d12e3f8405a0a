/*
 * Checks the model behind the certificate viewer: which byte ranges of an image its Authenticode
 * digest covers, how the table's entries are walked, and what the decoded signature shows. Images
 * are built in memory, a table is appended or a real signature made, and the loaded image's
 * certificate input goes to the range function or the table builder. Malformed tables must still
 * give the rows read so far, with a note saying why the walk ended. The tests that need a signed
 * image are compiled only when signing is available.
 */
#include "viewers/certificate_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/pe_builder.h"
#include "table/number_text.h"
#include "viewers/authenticode.h"
#include "viewers/test_image.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif

namespace morvane::viewers {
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
// The data directories start 96 bytes into a PE32 optional header and take 8 bytes each, so entry
// 4 is 32 bytes further on, at 0x118.
constexpr std::uint64_t kSecurityEntry = 0x98 + 96 + 32;

// The two-section image (0xC00 bytes) with `table` appended at 0xC00 and the Security entry
// pointing at it with `size` (by default the table's length).
pe::LoadedImage WithTable(const Bytes& table, std::optional<std::uint32_t> size = std::nullopt) {
  test::ImagePlan plan = test::TwoSectionPlan();
  // Unlike the other directories, the Security entry holds a file offset and not an RVA, so 0xC00
  // is the table's place in the file. A size given by the caller may contradict the table's real
  // length.
  plan.directories[4] = {0xC00, size.value_or(static_cast<std::uint32_t>(table.size()))};
  Bytes b = test::BuildPe(plan);
  // The file has to be exactly 0xC00 bytes long here, or the table would not land where the entry
  // points.
  b.resize(0xC00);
  b.insert(b.end(), table.begin(), table.end());
  return Load(b);
}

// A WIN_CERTIFICATE header followed by `body` bytes of 0xEE.
Bytes Entry(std::uint32_t length, std::uint16_t revision, std::uint16_t type, std::size_t body) {
  // The length is written as given and need not agree with the body, which lets a test declare an
  // entry too short or too long.
  Bytes b(8 + body, 0xEE);
  Put32(b, 0, length);
  Put16(b, 4, revision);
  Put16(b, 6, type);
  return b;
}

TEST(CertificateModelTest, DigestRangesFollowThePeDocumentation) {
  // The table's place is passed to the range function directly, so these cases need no Security
  // entry in the image.
  struct Case {
    const char* what;
    std::function<void(test::ImagePlan&)> plan;
    std::uint64_t tableOffset, tableSize;
    std::uint64_t fileSize;
    Ranges ranges;
  };
  // The gaps are the 4 bytes of CheckSum and the 8 bytes of the Security entry: the headers count
  // from 0 to 0xD8, from 0xDC to 0x118 and from 0x120 to 0x400.
  const Ranges headers = {{0, kCheckSum}, {kCheckSum + 4, kSecurityEntry}, {kSecurityEntry + 8, 0x400}};
  const auto with = [&headers](Ranges more) {
    Ranges all = headers;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Ranges that touch are not merged, so the border between the sections at 0xA00 is checked as
  // well. With a table of 0x10 bytes at 0xC40 in a file of 0xC80, the bytes on both sides of it
  // count: 0xC00 to 0xC40 and 0xC50 to 0xC80.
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
  for (const Case& c : cases) {
    test::ImagePlan plan = test::TwoSectionPlan();
    c.plan(plan);
    Bytes b = test::BuildPe(plan);
    // The file is brought to the length the case names; bytes added this way are zero.
    b.resize(c.fileSize);
    const pe::LoadedImage image = Load(b);
    EXPECT_EQ(AuthenticodeRanges(image.certificateInput(), c.tableOffset, c.tableSize), c.ranges) << c.what;
  }
}

TEST(CertificateModelTest, DigestRangesOfAPe32PlusImageSkipItsOwnFields) {
  Bytes b = test::BuildPe(test::Pe32PlusPlan(test::TwoSectionPlan()));
  const pe::LoadedImage image = Load(b);
  // A table of size 0 at the end of the file leaves nothing out, so only the gaps in the headers
  // matter here.
  const Ranges ranges = AuthenticodeRanges(image.certificateInput(), b.size(), 0);
  // The CheckSum stays at 64 in the optional header; the directories start at 112.
  ASSERT_GE(ranges.size(), 3u);
  // CheckSum takes 64 to 68. The Security entry starts at 112 + 32 and ends 8 bytes later, where
  // the third range begins.
  EXPECT_EQ(ranges[0], (std::pair<std::uint64_t, std::uint64_t>{0, 0x98 + 64}));
  EXPECT_EQ(ranges[1], (std::pair<std::uint64_t, std::uint64_t>{0x98 + 68, 0x98 + 112 + 32}));
  EXPECT_EQ(ranges[2].first, 0x98u + 112 + 40);
}

TEST(CertificateModelTest, WalksEntriesAtAlignedEndsAndStopsWithANote) {
  struct Case {
    const char* what;
    Bytes table;
    std::optional<std::uint32_t> size;
    std::vector<Row> rows;  // the first six cells of each row
    std::vector<std::string> notes;
  };
  // The first entry declares 12 bytes, and the next one starts at the following multiple of 8,
  // which is 16. The second is a bare header, so the table is 24 bytes long, the 0x18 that the
  // note about an oversized Size reports.
  const auto two = [] {
    Bytes b = Entry(12, 0x0200, 1, 4);  // ends at 12, the next entry at 16
    b.resize(16, 0);
    const Bytes next = Entry(8, 0x0100, 4, 0);
    b.insert(b.end(), next.begin(), next.end());
    return b;
  }();
  // An entry is listed before its length is judged, so a bad one still has a row next to its note.
  // A length of 0 must end the walk because it would never advance. In the last case the entry
  // ends at 0xC08 and the table at 0xC0C, which leaves 4 bytes where a header needs 8.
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
    const table::TableModel table = BuildCertificateTable(image.certificateInput());
    std::vector<Row> heads;
    // The remaining cells describe a signature and are left to other tests.
    for (const Row& row : table.rows) heads.emplace_back(row.begin(), row.begin() + 6);
    EXPECT_EQ(heads, c.rows) << c.what;
    EXPECT_EQ(table.notes, c.notes) << c.what;
  }
}

TEST(CertificateModelTest, ATableOutsideTheFileOpensNoViewerAndTheModelSaysWhy) {
  const pe::LoadedImage image = WithTable({}, 0x10);  // points at 0xC00, the file's end
  // A directory of 0 is what the image hands out for an entry that starts at the end of the file.
  EXPECT_EQ(image.certificateInput().directory, 0u);
  // The offset is set by hand on a local input, because the image itself gives 0 here and the
  // builder's own message would not be reached.
  pe::DirectoryInput input = image.certificateInput();
  input.directory = 0x5000;
  const table::TableModel table = BuildCertificateTable(input);
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(table.notes,
            (std::vector<std::string>{
                "the certificate table at 0x00005000 lies beyond the end of the file at 0x00000C00"}));
}

TEST(CertificateModelTest, PkcsSignedDataThatIsNoSignatureGetsANote) {
  // The length 0x28 is the 8-byte header plus the 0x20 bytes of the body, so the walk itself has
  // nothing to note and a note can only come from decoding.
  const pe::LoadedImage image = WithTable(Entry(0x28, 0x0200, 2, 0x20));
  const table::TableModel table = BuildCertificateTable(image.certificateInput());
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][column::kDigestCheck], "");
  // A build that cannot decode signatures leaves the cells empty in the same way but has no ground
  // for a note.
  if (DecodesSignatures()) {
    EXPECT_EQ(table.notes,
              (std::vector<std::string>{"certificate entry 1 at 0x00000C00: its PKCS_SIGNED_DATA is no "
                                        "Authenticode signature (not a PKCS#7 SignedData)"}));
  } else {
    EXPECT_TRUE(table.notes.empty());
  }
}

#if MORVANE_TEST_SIGNING

Row SignatureCells(const Row& row) {
  // The signature's cells run from the signer to the end of the row, eight in all.
  return Row(row.begin() + column::kSigner, row.end());
}

TEST(CertificateModelTest, ShowsTheSignatureAndThatItsDigestMatches) {
  const test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()));
  const pe::LoadedImage image = Load(signed_.bytes);
  const table::TableModel table = BuildCertificateTable(image.certificateInput());
  ASSERT_EQ(table.rows.size(), 1u);
  const Row& row = table.rows[0];
  // The entry's length depends on the signature made, so the expected text is taken from dwLength
  // in the image.
  EXPECT_EQ(Row(row.begin(), row.begin() + 6),
            (Row{"00000001", "00000C00", table::Hex8(*image.view().u32(0xC00)), "0200", "0002",
                 "PKCS_SIGNED_DATA"}));
  const std::string digest = test::HexText(signed_.digest);
  // The digest appears twice: once as stored in the signature and once as computed from the image.
  EXPECT_EQ(SignatureCells(row), (Row{"O=Morvane,CN=Morvane Test Signer", "CN=Morvane Test CA", "1234ABCD",
                                      "SHA256", "2026-12-17 12:34:56 UTC", digest, digest, "matches"}));
  EXPECT_TRUE(table.notes.empty());
}

TEST(CertificateModelTest, MatchesOrNotAsTheImageChanges) {
  struct Case {
    const char* what;
    bool pe32Plus;
    test::SigningPlan plan;
    std::function<void(Bytes&)> change;
    const char* check;
  };
  // This plan covers the other digest algorithm and a signature without a signing time, whose cell
  // must stay empty.
  test::SigningPlan sha1;
  sha1.digest = "SHA1";
  sha1.signingTime = false;
  const auto none = [](Bytes&) {};
  // Offset 0x500 is in .text, 0xBFF is the last byte of .data, and 0x90 is in the file header,
  // ahead of the optional header at 0x98. All three are hashed, so one flipped bit is enough to
  // break the match. CheckSum is left out of the digest in both formats, and changing it keeps the
  // match.
  const Case cases[] = {
      {"SHA-1, no signing time", false, sha1, none, "matches"},
      {"PE32+", true, {}, none, "matches"},
      {"a byte of a section changed", false, {}, [](Bytes& b) { b[0x500] ^= 1; }, "does not match"},
      {"a byte of the last section changed", false, sha1, [](Bytes& b) { b[0xBFF] ^= 0x80; },
       "does not match"},
      {"a byte of the headers changed", false, {}, [](Bytes& b) { b[0x90] ^= 1; }, "does not match"},
      {"CheckSum changed", false, {}, [](Bytes& b) { Put32(b, kCheckSum, 0x12345678); }, "matches"},
      {"PE32+ CheckSum changed", true, {}, [](Bytes& b) { Put32(b, 0x98 + 64, 0xCAFE); }, "matches"},
  };
  for (const Case& c : cases) {
    const test::ImagePlan plan =
        c.pe32Plus ? test::Pe32PlusPlan(test::TwoSectionPlan()) : test::TwoSectionPlan();
    test::SignedImage signed_ = test::SignImage(test::BuildPe(plan), c.plan);
    // The change has to come after signing; made earlier, it would be part of the signed digest
    // and match.
    c.change(signed_.bytes);
    const pe::LoadedImage image = Load(signed_.bytes);
    const table::TableModel table = BuildCertificateTable(image.certificateInput());
    ASSERT_EQ(table.rows.size(), 1u) << c.what;
    const Row& row = table.rows[0];
    EXPECT_EQ(row[column::kDigestAlgorithm], c.plan.digest) << c.what;
    // The signed digest stays that of the image as it was signed, whatever was changed since.
    EXPECT_EQ(row[column::kSignedDigest], test::HexText(signed_.digest)) << c.what;
    EXPECT_EQ(row[column::kSigningTime], c.plan.signingTime ? "2026-12-17 12:34:56 UTC" : "") << c.what;
    EXPECT_EQ(row[column::kDigestCheck], c.check) << c.what;
    // The verdict must agree with the two digests shown beside it.
    EXPECT_EQ(row[column::kImageDigest] == row[column::kSignedDigest], std::string(c.check) == "matches")
        << c.what;
    EXPECT_TRUE(table.notes.empty()) << c.what;
  }
}

TEST(CertificateModelTest, ACutSignatureGetsANoteAndNoCrash) {
  test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()));
  // dwLength and the Size cut the DER in half.
  const std::uint32_t half = signed_.tableSize / 2 & ~7u;
  Put32(signed_.bytes, 0xC00, half);
  // Size is the second field of the directory entry. Both lengths must shrink together: with only
  // dwLength cut, the walk would read the rest as further entries, and with only Size cut, the
  // entry would reach past the table's end.
  Put32(signed_.bytes, kSecurityEntry + 4, half);
  // The loaded image is a temporary that lives until the end of this statement, so the table has
  // to be built within it.
  const table::TableModel table = BuildCertificateTable(Load(signed_.bytes).certificateInput());
  ASSERT_EQ(table.rows.size(), 1u);
  // Row(8) is eight empty strings: nothing of the half-read signature may show.
  EXPECT_EQ(SignatureCells(table.rows[0]), Row(8));
  EXPECT_EQ(table.notes,
            (std::vector<std::string>{"certificate entry 1 at 0x00000C00: its PKCS_SIGNED_DATA is no "
                                      "Authenticode signature (not a PKCS#7 SignedData)"}));
}

TEST(CertificateModelTest, LongNamesAreCutByTheBudget) {
  test::SigningPlan plan;
  plan.signer = std::string(60, 'x');
  const test::SignedImage signed_ = test::SignImage(test::BuildPe(test::TwoSectionPlan()), plan);
  // The second number limits the text. The signer's name has 13 characters up to and including
  // "CN=", which leaves room for 7 of the 60 x's. The signer gets all 20, so the six cells before
  // it draw nothing from this limit.
  OutputBudget budget(100, 20);
  const table::TableModel table = BuildCertificateTable(Load(signed_.bytes).certificateInput(), budget);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][column::kSigner], "O=Morvane,CN=xxxxxxx");
  EXPECT_EQ(table.rows[0][column::kIssuer], "");
  EXPECT_EQ(table.rows[0][column::kSerialNumber], "");
  // Each pair is a row and a column. A cell left wholly empty for lack of budget is listed as cut,
  // just like one cut short.
  EXPECT_EQ(table.cutCells, (std::vector<std::pair<std::size_t, std::size_t>>{
                                {0, column::kSigner}, {0, column::kIssuer}, {0, column::kSerialNumber}}));
  EXPECT_TRUE(budget.spent());
}

#endif

}  // namespace
}  // namespace morvane::viewers
