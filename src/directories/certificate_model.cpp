/*
 * Walks the WIN_CERTIFICATE entries of the security directory and fills two lists kept in step: a
 * row for each signature, or one for an entry without any, and at the same index the certificates
 * that row's signature carries. The payload of a PKCS_SIGNED_DATA entry goes to DecodeSignatures;
 * each signed digest is then compared with the image's own, and the verdict joins that comparison
 * with the signature's check. One OutputBudget passes through the whole build, so names and
 * carried-certificate rows of all entries draw on the same allowance. Malformed input ends in a
 * note beside the rows read so far.
 */
#include "directories/certificate_model.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "directories/authenticode.h"
#include "directories/model_support.h"

namespace morvane::directories {

namespace {

// dwLength counts these 8 bytes too, so an entry's payload is dwLength - 8 bytes long.
constexpr std::uint64_t kHeaderSize = 8;  // dwLength, wRevision, wCertificateType
constexpr std::uint16_t kPkcsSignedData = 2;

// Two digits for each byte: a 32-byte digest becomes 64 characters, and an empty one an empty
// text.
std::string DigestText(const std::vector<std::uint8_t>& digest) {
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) text += table::Hex2(byte);
  return text;
}

// A name from a certificate, cut at kLongestFileText bytes and at the budget's room (at a UTF-8
// character's start), its bytes spent from the budget.
FileText BudgetedName(std::string name, OutputBudget& budget) {
  // The smaller of the two limits wins; which one it was matters again when the bytes are spent.
  const std::uint64_t room = std::min<std::uint64_t>(kLongestFileText, budget.textRoom());
  const bool cut = name.size() > room;
  if (cut) {
    // name[end] is the first byte to drop, and it exists because the name is longer than the room.
    // While it is a continuation byte (10xxxxxx) the cut moves back. With room for 4 bytes and
    // "ab" followed by a 3-byte character, bytes 4 and 3 are continuations, so end stops at 2 and
    // "ab" remains.
    std::size_t end = static_cast<std::size_t>(room);
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
  }
  // Only the bytes kept are charged. The flag is true when the budget's room, not
  // kLongestFileText, forced the cut.
  budget.SpendText(name.size(), cut && room < kLongestFileText);
  return {std::move(name), cut};
}

// Puts names into a table's row, cut by the budget, marking the cut cells.
struct NameCells {
  // Both are references, so the table and the budget must outlive this helper.
  table::TableModel& table;
  OutputBudget& budget;
  void Put(std::vector<std::string>& row, std::size_t column, std::string text) {
    FileText kept = BudgetedName(std::move(text), budget);
    // The row is not in the table yet, so rows.size() is the index it will get. Put must therefore
    // run before that row's AddRow, with no other row added in between.
    if (kept.cut) table.cutCells.emplace_back(table.rows.size(), column);
    row[column] = std::move(kept.text);
  }
};

// Whatever is neither Valid nor Invalid falls through to the unchecked text, so an unknown state
// never reads as a good signature.
std::string_view CheckText(SignatureCheck check) {
  switch (check) {
    case SignatureCheck::Valid:
      return kSignatureValid.text;
    case SignatureCheck::Invalid:
      return kSignatureInvalid.text;
    case SignatureCheck::Unchecked:
      break;
  }
  return kSignatureUnchecked.text;
}

// A certificate without a role gets an empty view, which leaves its cell blank.
std::string_view RoleText(CarriedCertificate::Role role) {
  switch (role) {
    case CarriedCertificate::Role::Signer:
      return kRoleSigner.text;
    case CarriedCertificate::Role::TimestampAuthority:
      return kRoleTimestampAuthority.text;
    case CarriedCertificate::Role::None:
      break;
  }
  return {};
}

// Expects each certificate's der to be a view into file, because its offset comes from the
// distance between the two pointers.
table::TableModel CertificateList(const std::vector<CarriedCertificate>& certificates, pe::ByteView file,
                                  OutputBudget& budget) {
  table::TableModel list = EmptyCertificateList();
  NameCells names{list, budget};
  for (std::size_t k = 0; k < certificates.size(); ++k) {
    // A row is taken before anything is built for it; when none is left, the list keeps the rows
    // it has and is marked as cut.
    if (!budget.TakeRow()) {
      list.rowsCut = true;
      break;
    }
    const CarriedCertificate& certificate = certificates[k];
    // Holds only while der points into the file's own bytes; a copy of the certificate would give
    // a meaningless offset here.
    const auto offset = static_cast<std::uint32_t>(certificate.der.data() - file.data());
    // Cells 4 to 6 start empty because the names go in through Put, which charges them to the
    // budget and records cuts.
    std::vector<std::string> row = {Hex8(static_cast<std::uint32_t>(k + 1)),
                                    Hex8(offset),
                                    Hex8(static_cast<std::uint32_t>(certificate.der.size())),
                                    std::string(RoleText(certificate.role)),
                                    "",
                                    "",
                                    "",
                                    certificate.notBefore,
                                    certificate.notAfter,
                                    certificate.keyAlgorithm};
    names.Put(row, 4, certificate.subject);
    names.Put(row, 5, certificate.issuer);
    names.Put(row, 6, certificate.serialNumber);
    list.AddRow(std::move(row), table::ByteRange{offset, certificate.der.size()});
  }
  return list;
}

}  // namespace

// The number is the index into the names: 2 gives PKCS_SIGNED_DATA, while 0 and anything from 5 up
// give an empty text.
const char* CertificateTypeName(std::uint16_t type) {
  static constexpr std::array<const char*, 5> kNames = {"", "X509", "PKCS_SIGNED_DATA", "RESERVED_1",
                                                        "TS_STACK_SIGNED"};
  return type < kNames.size() ? kNames[type] : "";
}

// The WIN_CERTIFICATE entry's number, offset and fields and its type's name; then the signature's
// (certificate_column): the signer's subject, the SignerInfo's issuer and serial number, the
// digest algorithm, the signing time, the signed digest and the image's, the two checks, the
// verdict, the time-stamp authority and the nesting.
constexpr table::Column kSignatureColumns[] = {
    {"Index", "序号"},
    {"Foa", "FOA"},
    {"dwLength", "dwLength"},
    {"wRevision", "wRevision"},
    {"wCertificateType", "wCertificateType"},
    {"TypeName", "类型"},
    {"Signer", "签名者"},
    {"Issuer", "颁发者"},
    {"SerialNumber", "序列号"},
    {"DigestAlgorithm", "摘要算法"},
    {"SigningTime", "签名时间"},
    {"SignedDigest", "签名摘要"},
    {"ImageDigest", "映像摘要"},
    {"DigestCheck", "摘要"},
    {"SignatureCheck", "签名"},
    {"Verdict", "结论"},
    {"TimestampAuthority", "时间戳机构"},
    {"Nesting", "签名层次"},
};
// Rows are filled through the certificate_column indexes, so a column added to one side only stops
// the build here.
static_assert(std::size(kSignatureColumns) == certificate_column::kCount);

// A carried certificate: its number, where it lies, its role, and the X.509 fields by their names.
constexpr table::Column kCertificateColumns[] = {
    {"Index", "序号"},          {"Foa", "FOA"},
    {"Size", "大小"},           {"Role", "角色"},
    {"Subject", "主题"},        {"Issuer", "颁发者"},
    {"SerialNumber", "序列号"}, {"NotBefore", "有效期自"},
    {"NotAfter", "有效期至"},   {"PublicKeyAlgorithm", "密钥算法"},
};

// Rows without a signature get this list as well, so the lower list has its headings whichever row
// is selected.
table::TableModel EmptyCertificateList() {
  table::TableModel list;
  list.SetColumns(kCertificateColumns);
  return list;
}

// For a caller with no budget to share: makes one sized by the file and spends it on this model
// alone.
CertificateModel BuildCertificateModel(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildCertificateModel(input, budget);
}

CertificateModel BuildCertificateModel(const pe::DirectoryInput& input, OutputBudget& budget) {
  CertificateModel model;
  table::TableModel& table = model.signatures;
  table.SetColumns(kSignatureColumns);
  // An absent directory is normal for an unsigned image: the columns are set, but there are no
  // rows and no note.
  if (!input.directory || input.directorySize == 0) return model;
  const pe::ByteView file = input.base;
  const std::uint64_t start = *input.directory;
  if (start >= file.size()) {
    table.notes.push_back("the certificate table at " + HexNote(start) +
                          " lies beyond the end of the file at " + HexNote(file.size()));
    return model;
  }
  // A declared end past the file is noted and pulled back to the file's size, so the reads of the
  // walk, which are bounded by end, stay inside the file.
  std::uint64_t end = start + input.directorySize;
  if (end > file.size()) {
    table.notes.push_back("the certificate table at " + HexNote(start) + " declares " +
                          HexNote(input.directorySize) + " bytes; the file holds " +
                          HexNote(file.size() - start));
    end = file.size();
  }

  // The image's digest depends on the algorithm only: computed once for each algorithm that a
  // signature names, however many signatures there are.
  const auto ranges = AuthenticodeRanges(input, start, input.directorySize);
  // An empty optional is stored too, so an algorithm that yields no digest is tried only once.
  std::map<crypto::DigestAlgorithm, std::optional<std::vector<std::uint8_t>>> imageDigests;
  // The reference points into the map, whose elements stay in place when others are inserted.
  const auto imageDigest = [&](crypto::DigestAlgorithm algorithm) -> const auto& {
    auto found = imageDigests.find(algorithm);
    if (found == imageDigests.end())
      found = imageDigests.emplace(algorithm, DigestOfRanges(file, ranges, algorithm)).first;
    return found->second;
  };
  NameCells names{table, budget};
  // Counts down over the whole table, not per entry, so many small entries cannot exceed the limit
  // together.
  std::size_t signaturesLeft = kMostSignatures;
  // The limit can be met again at each later entry; the flag keeps its note to one.
  bool cutNoted = false;
  const auto noteCut = [&] {
    if (!cutNoted)
      table.notes.push_back("the certificate table holds more than " + std::to_string(kMostSignatures) +
                            " signatures; the rest are not shown");
    cutNoted = true;
  };

  std::uint64_t at = start;
  for (std::uint32_t number = 1; at < end; ++number) {
    // Catches a tail of 1 to 7 bytes. If the alignment step carries the position to or past the
    // end, the loop finishes without a note.
    if (end - at < kHeaderSize) {
      table.notes.push_back("the certificate table ends with " + std::to_string(end - at) + " bytes at " +
                            HexNote(at) + ", too few for a WIN_CERTIFICATE");
      break;
    }
    // These reads need no test of their own: 8 bytes remain before end, and end is within the
    // file.
    const std::uint32_t length = *file.u32(at);
    const std::uint16_t revision = *file.u16(at + 4);
    const std::uint16_t type = *file.u16(at + 6);
    // All 18 cells start empty and only the entry's six are filled, which is already the complete
    // row for an entry without a signature.
    std::vector<std::string> entryRow(certificate_column::kCount);
    entryRow[0] = Hex8(number);
    entryRow[1] = Hex8(static_cast<std::uint32_t>(at));
    entryRow[2] = Hex8(length);
    entryRow[3] = Hex4(revision);
    entryRow[4] = Hex4(type);
    entryRow[5] = CertificateTypeName(type);
    const std::string entry = "certificate entry " + std::to_string(number) + " at " + HexNote(at);
    // Each row of the entry stands for the entry's dwLength bytes.
    const table::ByteRange entryBytes{at, length};
    // Pushes an empty list along with the row; without it, later signatures would show the
    // certificates of another row.
    const auto addPlainRow = [&] {
      table.AddRow(entryRow, entryBytes);
      model.certificates.push_back(EmptyCertificateList());
    };
    // The walk must stop here: a dwLength of 0 would move the position by 0 bytes and the loop
    // would never end.
    if (length < kHeaderSize) {
      addPlainRow();
      table.notes.push_back(entry + ": dwLength " + HexNote(length) +
                            " is shorter than its own 8-byte header; the walk stops");
      break;
    }
    // Comparing with end - at avoids a sum. The entry is still shown with the length it declares,
    // but its payload is not decoded.
    if (length > end - at) {
      addPlainRow();
      table.notes.push_back(entry + ": dwLength " + HexNote(length) + " reaches past the table's end at " +
                            HexNote(end) + "; the walk stops");
      break;
    }
    DecodedSignatures decoded;
    // Once the limit is used up, a further signed entry is not decoded; it still gets its plain
    // row below.
    if (type == kPkcsSignedData && DecodesSignatures() && signaturesLeft == 0) {
      noteCut();
    } else if (type == kPkcsSignedData && DecodesSignatures()) {
      // The payload starts after the header, and signaturesLeft tells the decoder how many
      // signatures it may still return.
      pe::Result<DecodedSignatures, AuthenticodeFailure> read =
          DecodeSignatures(pe::ByteView(file.data() + static_cast<std::size_t>(at + kHeaderSize),
                                        static_cast<std::size_t>(length - kHeaderSize)),
                           signaturesLeft);
      if (read) {
        decoded = std::move(*read);
      } else {
        // A failed decode leaves decoded empty, so the entry gets a plain row below and the walk
        // goes on to the next one.
        table.notes.push_back(entry + ": its PKCS_SIGNED_DATA is no Authenticode signature (" +
                              std::string(AuthenticodeFailureText(read.failure())) + ")");
      }
      // The subtraction is unsigned and relies on the decoder keeping to the limit it was given.
      signaturesLeft -= decoded.signatures.size();
      if (decoded.cut) noteCut();
      for (const std::string& note : decoded.notes) table.notes.push_back(entry + ": " += note);
    }
    // Reached by another type, a build that does not decode, a used-up limit and a failed decode
    // alike.
    if (decoded.signatures.empty()) addPlainRow();
    for (SignatureInfo& signature : decoded.signatures) {
      namespace column = certificate_column;
      // Each signature starts from a copy, so the entry's six cells repeat on all of its rows.
      std::vector<std::string> row = entryRow;
      names.Put(row, column::kSigner, std::move(signature.signer));
      names.Put(row, column::kIssuer, std::move(signature.issuer));
      names.Put(row, column::kSerialNumber, std::move(signature.serialNumber));
      row[column::kDigestAlgorithm] = signature.digestAlgorithm;
      row[column::kSigningTime] = signature.signingTime;
      row[column::kSignedDigest] = DigestText(signature.signedDigest);
      // Null when the signature names no known algorithm; otherwise it points at an optional that
      // may itself be empty. Both cases leave matches unset and add the note.
      const std::optional<std::vector<std::uint8_t>>* image =
          signature.algorithm ? &imageDigest(*signature.algorithm) : nullptr;
      std::optional<bool> matches;
      if (image != nullptr && image->has_value()) {
        row[column::kImageDigest] = DigestText(**image);
        matches = **image == signature.signedDigest;
        row[column::kDigestCheck] = matches.value() ? kDigestMatches.text : kDigestDoesNotMatch.text;
      } else {
        table.notes.push_back(entry + ": its digest algorithm " + signature.digestAlgorithm + " is unknown");
      }
      row[column::kSignatureCheck] = CheckText(signature.check);
      // An unset matches equals neither false nor true. A missing image digest with an invalid
      // signature is therefore bad, while a matching digest with an unchecked signature stays
      // unchecked.
      if (matches == false || signature.check == SignatureCheck::Invalid)
        row[column::kVerdict] = kVerdictBad.text;
      else if (matches == true && signature.check == SignatureCheck::Valid)
        row[column::kVerdict] = kVerdictGood.text;
      else
        row[column::kVerdict] = kVerdictUnchecked.text;
      names.Put(row, column::kTimestampAuthority, std::move(signature.timestampAuthority));
      row[column::kNesting] = signature.depth == 0 ? kOuterSignature.text : kNestedSignature.text;
      table.AddRow(std::move(row), entryBytes);
      // Pushed right after the row so that both have the same index; its rows come out of the same
      // budget.
      model.certificates.push_back(CertificateList(signature.certificates, file, budget));
    }
    // The next entry starts at the 8-byte aligned end of this one.
    at += (std::uint64_t{length} + 7) & ~std::uint64_t{7};
  }
  return model;
}

}  // namespace morvane::directories
