#pragma once
// What the certificate table viewer (CCertificateDlg) shows: one row per WIN_CERTIFICATE of the
// Security directory, and for an Authenticode signature who signed it and whether its digest
// matches the image's.

#include <cstdint>

#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"
#include "viewers/output_budget.h"

namespace morvane::viewers {

constexpr int kCertificateList = res::IDC_CERT_LIST;

// The columns of the signature's details, which the window's boxes show for the selected row.
namespace certificate_column {
constexpr std::size_t kSigner = 6;
constexpr std::size_t kIssuer = 7;
constexpr std::size_t kSerialNumber = 8;
constexpr std::size_t kDigestAlgorithm = 9;
constexpr std::size_t kSigningTime = 10;
constexpr std::size_t kSignedDigest = 11;
constexpr std::size_t kImageDigest = 12;
constexpr std::size_t kDigestCheck = 13;
}  // namespace certificate_column

// What kDigestCheck says: the signed digest equals the image's Authenticode digest, or not. It
// says nothing about trust.
inline constexpr const char* kDigestMatches = "matches";
inline constexpr const char* kDigestDoesNotMatch = "does not match";

// Columns "序号", "FOA", "dwLength", "wRevision", "wCertificateType", "类型", "签名者", "颁发者",
// "序列号", "摘要算法", "签名时间", "签名摘要", "映像摘要", "摘要": one row per WIN_CERTIFICATE,
// walked from the directory's VirtualAddress (a file offset: input.directory) within its Size
// (input.directorySize) and the file, each entry at the 8-byte aligned end of the one before.
// "类型" names wCertificateType (X509, PKCS_SIGNED_DATA, ...). For a PKCS_SIGNED_DATA entry holding
// an Authenticode signature the next columns give its signer's subject, issuer and serial number,
// the digest algorithm, the signing time when the signature has one, the signed digest and the
// image's Authenticode digest (hexadecimal), and kDigestMatches or kDigestDoesNotMatch; a build
// without signature decoding leaves them empty. A dwLength under 8 or past the table's end stops the
// walk with a note; so does a table past the end of the file, and an entry that is no signature gets
// one. The names are cut at kLongestFileText bytes and by the budget.
table::TableModel BuildCertificateTable(const pe::DirectoryInput& input);
table::TableModel BuildCertificateTable(const pe::DirectoryInput& input, OutputBudget& budget);

// The name of a wCertificateType without its WIN_CERT_TYPE_ prefix; empty for a number without one.
const char* CertificateTypeName(std::uint16_t type);

}  // namespace morvane::viewers
