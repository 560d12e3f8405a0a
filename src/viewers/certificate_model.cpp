/*
 * Walks the WIN_CERTIFICATE entries of the Security directory and turns them into table rows.
 * Entry headers are read straight from the file; a PKCS_SIGNED_DATA body goes to DecodeSignature,
 * and the digest it signed is compared with one computed over the ranges that AuthenticodeRanges
 * gives. Malformed input ends the walk with a note beside the rows gathered so far, not with an
 * error. Names from certificates draw on one budget shared by the whole table, so early rows can
 * use up the room of later ones.
 */
#include "viewers/certificate_model.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viewers/authenticode.h"
#include "viewers/model_support.h"

namespace morvane::viewers {

namespace {

// dwLength counts this header too, so an entry's body is dwLength - 8 bytes long.
constexpr std::uint64_t kHeaderSize = 8;  // dwLength, wRevision, wCertificateType
constexpr std::uint16_t kPkcsSignedData = 2;

// Two hexadecimal digits per byte without separators, so a 32-byte digest gives 64 characters and
// an empty one an empty text.
std::string DigestText(const std::vector<std::uint8_t>& digest) {
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) text += table::Hex2(byte);
  return text;
}

// A name from a certificate, cut at kLongestFileText bytes and at the budget's room (at a UTF-8
// character's start), its bytes spent from the budget.
FileText BudgetedName(std::string name, OutputBudget& budget) {
  const std::uint64_t room = std::min<std::uint64_t>(kLongestFileText, budget.textRoom());
  const bool cut = name.size() > room;
  if (cut) {
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts it. With room 4, "ab" followed by a three-byte character is cut at 2 and keeps "ab".
    std::size_t end = static_cast<std::size_t>(room);
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
  }
  // Spent after the resize, so only the kept bytes count. The flag is true only when the budget,
  // not the limit for a single name, was what shortened the text.
  budget.SpendText(name.size(), cut && room < kLongestFileText);
  return {std::move(name), cut};
}

}  // namespace

const char* CertificateTypeName(std::uint16_t type) {
  static constexpr std::array<const char*, 5> kNames = {"", "X509", "PKCS_SIGNED_DATA", "RESERVED_1",
                                                        "TS_STACK_SIGNED"};
  // The type is the index itself: 2 gives PKCS_SIGNED_DATA, while 0 and numbers from 5 up give an
  // empty text.
  return type < kNames.size() ? kNames[type] : "";
}

table::TableModel BuildCertificateTable(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildCertificateTable(input, budget);
}

table::TableModel BuildCertificateTable(const pe::DirectoryInput& input, OutputBudget& budget) {
  table::TableModel table;
  table.columns = {"序号",   "FOA",    "dwLength", "wRevision", "wCertificateType", "类型",     "签名者",
                   "颁发者", "序列号", "摘要算法", "签名时间",  "签名摘要",         "映像摘要", "摘要"};
  // An absent directory is no error: the table keeps its columns and gets neither rows nor a note.
  if (input.directory == 0 || input.directorySize == 0) return table;
  const pe::ByteView file = input.base;
  const std::uint64_t start = input.directory;
  if (start >= file.size()) {
    table.notes.push_back("the certificate table at " + HexNote(start) +
                          " lies beyond the end of the file at " + HexNote(file.size()));
    return table;
  }
  // For a start of 0x1000, a declared size of 0x500 and a file of 0x1200 bytes, the end 0x1500 is
  // pulled back to 0x1200 and the note says that the file holds 0x200.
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
  // An empty optional records an algorithm that gave no digest, so that one is not tried again
  // either.
  std::map<std::string, std::optional<std::vector<std::uint8_t>>> imageDigests;

  std::uint64_t at = start;
  // An entry at 0x400 with dwLength 0x1235 is followed by one at 0x1638, as the length rounds up
  // to 0x1238. Rounding may carry the position past the end; the loop condition then stops the
  // walk before end - at could wrap.
  for (std::uint32_t number = 1; at < end; ++number) {
    // Once this check has passed, the eight header bytes lie within the file, because end never
    // exceeds its size; the three reads below depend on that to dereference their results.
    if (end - at < kHeaderSize) {
      table.notes.push_back("the certificate table ends with " + std::to_string(end - at) + " bytes at " +
                            HexNote(at) + ", too few for a WIN_CERTIFICATE");
      break;
    }
    const std::uint32_t length = *file.u32(at);
    const std::uint16_t revision = *file.u16(at + 4);
    const std::uint16_t type = *file.u16(at + 6);
    // One cell for each of the 14 columns. The last eight start empty and are filled through the
    // certificate_column indexes, which must stay in step with the column titles.
    std::vector<std::string> row = {Hex8(number), Hex8(static_cast<std::uint32_t>(at)),
                                    Hex8(length), Hex4(revision),
                                    Hex4(type),   CertificateTypeName(type),
                                    "",           "",
                                    "",           "",
                                    "",           "",
                                    "",           ""};
    const std::string entry = "certificate entry " + std::to_string(number) + " at " + HexNote(at);
    // The row is still listed, but no next position can be derived from such a length: a dwLength
    // of 0 would keep the walk at the same entry forever.
    if (length < kHeaderSize) {
      table.rows.push_back(std::move(row));
      table.notes.push_back(entry + ": dwLength " + HexNote(length) +
                            " is shorter than its own 8-byte header; the walk stops");
      break;
    }
    if (length > end - at) {
      table.rows.push_back(std::move(row));
      table.notes.push_back(entry + ": dwLength " + HexNote(length) + " reaches past the table's end at " +
                            HexNote(end) + "; the walk stops");
      break;
    }
    if (type == kPkcsSignedData && DecodesSignatures()) {
      const pe::ByteView der(file.data() + static_cast<std::size_t>(at + kHeaderSize),
                             static_cast<std::size_t>(length - kHeaderSize));
      SignatureOrWhy decoded = DecodeSignature(der);
      if (decoded.signature) {
        Signature& signature = *decoded.signature;
        // The row is appended only after decoding, so the current row count is the index it will
        // get.
        const std::size_t rowIndex = table.rows.size();
        const auto name = [&](std::string text, std::size_t column) {
          FileText kept = BudgetedName(std::move(text), budget);
          if (kept.cut) table.cutCells.emplace_back(rowIndex, column);
          row[column] = std::move(kept.text);
        };
        // The order decides who gets the budget when it runs short: the signer first, then the
        // issuer, then the serial number.
        name(std::move(signature.signer), certificate_column::kSigner);
        name(std::move(signature.issuer), certificate_column::kIssuer);
        name(std::move(signature.serialNumber), certificate_column::kSerialNumber);
        row[certificate_column::kDigestAlgorithm] = signature.digestAlgorithm;
        row[certificate_column::kSigningTime] = signature.signingTime;
        row[certificate_column::kSignedDigest] = DigestText(signature.signedDigest);
        auto found = imageDigests.find(signature.digestAlgorithm);
        if (found == imageDigests.end())
          found =
              imageDigests
                  .emplace(signature.digestAlgorithm, DigestOfRanges(file, ranges, signature.digestAlgorithm))
                  .first;
        // Without an image digest both the digest cell and the verdict stay empty, so an unknown
        // algorithm is not shown as a mismatch.
        if (const auto& image = found->second) {
          row[certificate_column::kImageDigest] = DigestText(*image);
          row[certificate_column::kDigestCheck] =
              *image == signature.signedDigest ? kDigestMatches : kDigestDoesNotMatch;
        } else {
          table.notes.push_back(entry + ": its digest algorithm " + signature.digestAlgorithm +
                                " is unknown");
        }
      } else {
        table.notes.push_back(entry + ": its PKCS_SIGNED_DATA is no Authenticode signature (" + decoded.why +
                              ")");
      }
    }
    table.rows.push_back(std::move(row));
    // The next entry starts at the 8-byte aligned end of this one.
    at += (std::uint64_t{length} + 7) & ~std::uint64_t{7};
  }
  return table;
}

}  // namespace morvane::viewers
