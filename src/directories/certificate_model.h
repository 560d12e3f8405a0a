#pragma once
// What the certificate table viewer (CCertificateDlg) shows: one row per signature of the Security
// directory's WIN_CERTIFICATE entries, whether its signed digest is the image's, whether the
// signature itself holds, and below, the certificates each signature carries. Nothing here follows
// a certificate chain or judges trust.

#include <cstdint>
#include <vector>

#include "directories/cell_values.h"
#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

constexpr int kCertificateList = res::IDC_CERT_LIST;
constexpr int kCarriedCertificateList = res::IDC_CERT_CERTIFICATES;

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
constexpr std::size_t kSignatureCheck = 14;
constexpr std::size_t kVerdict = 15;
constexpr std::size_t kTimestampAuthority = 16;
constexpr std::size_t kNesting = 17;
constexpr std::size_t kCount = 18;
}  // namespace certificate_column

// The column of the carried certificates' list that says which one signed.
constexpr std::size_t kCertificateRoleColumn = 3;

// kDigestCheck: the signed digest equals the image's Authenticode digest, or not.
inline constexpr CellValue kDigestMatches{"一致", "matches"};
inline constexpr CellValue kDigestDoesNotMatch{"不一致", "does not match"};
// kSignatureCheck: the messageDigest is the digest of the signed content and the signature over
// the attributes verifies with the signer certificate's key; or not; or this build cannot tell
// (no signer certificate, an algorithm or key it cannot check).
inline constexpr CellValue kSignatureValid{"签名有效", "valid"};
inline constexpr CellValue kSignatureInvalid{"签名无效", "invalid"};
inline constexpr CellValue kSignatureUnchecked{"无法验证", "unchecked"};
// kVerdict: good only when the digest matches and the signature is valid; the chain is never checked.
inline constexpr CellValue kVerdictGood{"一致（未检查证书链）", "consistent, chain not checked"};
inline constexpr CellValue kVerdictBad{"不一致", "inconsistent"};
inline constexpr CellValue kVerdictUnchecked{"无法验证", "unchecked"};
// kNesting: a SignerInfo of the entry's SignedData, or one nested in another's attributes.
inline constexpr CellValue kOuterSignature{"主签名", "signer"};
inline constexpr CellValue kNestedSignature{"嵌套签名", "nested"};
// kCertificateRoleColumn.
inline constexpr CellValue kRoleSigner{"签名者", "signer"};
inline constexpr CellValue kRoleTimestampAuthority{"时间戳机构", "timestamp authority"};

inline constexpr CellValue kDigestCheckValues[] = {kDigestMatches, kDigestDoesNotMatch};
inline constexpr CellValue kSignatureCheckValues[] = {kSignatureValid, kSignatureInvalid,
                                                      kSignatureUnchecked};
inline constexpr CellValue kVerdictValues[] = {kVerdictGood, kVerdictBad, kVerdictUnchecked};
inline constexpr CellValue kNestingValues[] = {kOuterSignature, kNestedSignature};
inline constexpr CellValue kRoleValues[] = {kRoleSigner, kRoleTimestampAuthority};

struct CertificateModel {
  // Columns "序号", "FOA", "dwLength", "wRevision", "wCertificateType", "类型", "签名者", "颁发者",
  // "序列号", "摘要算法", "签名时间", "签名摘要", "映像摘要", "摘要", "签名", "结论", "时间戳机构",
  // "签名层次": one row per signature of each WIN_CERTIFICATE, walked from the directory's
  // VirtualAddress (a file offset: input.directory) within its Size (input.directorySize) and the
  // file, each entry at the 8-byte aligned end of the one before; an entry holding no signature
  // (another type, or one that does not decode, or a build without cryptography) has one row with
  // the signature's cells empty. The first six cells are the entry's; then the signer's subject,
  // the SignerInfo's issuer and serial number, the DigestInfo's algorithm, the signing time (the
  // signer's, or its time stamp's), the signed digest and the image's Authenticode digest
  // (hexadecimal), kDigestCheckValues, kSignatureCheckValues, kVerdictValues, the time-stamp
  // authority's subject and kNestingValues. A dwLength under 8 or past the table's end stops the
  // walk with a note; so does a table past the end of the file; an entry that is no signature, and
  // a signature that does not check, get one. Names are cut at kLongestFileText bytes and by the
  // budget.
  table::TableModel signatures;
  // For each row of `signatures`, the certificates its signature carries: "序号", "FOA", "大小",
  // "角色" (kRoleValues, or empty), "主题", "颁发者", "序列号", "有效期自", "有效期至", "密钥算法".
  // Each row takes one of the budget's rows.
  std::vector<table::TableModel> certificates;
};

CertificateModel BuildCertificateModel(const pe::DirectoryInput& input);
CertificateModel BuildCertificateModel(const pe::DirectoryInput& input, OutputBudget& budget);

// The carried certificates' list with no rows: its columns.
table::TableModel EmptyCertificateList();

// The name of a wCertificateType without its WIN_CERT_TYPE_ prefix; empty for a number without one.
const char* CertificateTypeName(std::uint16_t type);

}  // namespace morvane::directories
