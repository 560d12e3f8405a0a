/*
 * Fills a dialog of two lists, signatures above and the selected one's certificates below, plus
 * text boxes repeating that signature's cells. BuildUpper builds the model once and stores both
 * parts; the other methods, except LowerColumns, read that stored state, so they find nothing
 * until it has run.
 */
#include "viewers/certificate_dlg.h"

#include <cstddef>
#include <utility>

#include "directories/certificate_model.h"

namespace morvane::viewers {

namespace {

// Each box and the column of the list it shows.
constexpr std::pair<int, std::size_t> kBoxes[] = {
    {res::IDC_CERT_SIGNER, directories::certificate_column::kSigner},
    {res::IDC_CERT_ISSUER, directories::certificate_column::kIssuer},
    {res::IDC_CERT_SERIAL, directories::certificate_column::kSerialNumber},
    {res::IDC_CERT_DIGEST_ALGORITHM, directories::certificate_column::kDigestAlgorithm},
    {res::IDC_CERT_SIGNING_TIME, directories::certificate_column::kSigningTime},
    {res::IDC_CERT_SIGNED_DIGEST, directories::certificate_column::kSignedDigest},
    {res::IDC_CERT_TIMESTAMP_AUTHORITY, directories::certificate_column::kTimestampAuthority},
    {res::IDC_CERT_DIGEST_CHECK, directories::certificate_column::kDigestCheck},
    {res::IDC_CERT_SIGNATURE_CHECK, directories::certificate_column::kSignatureCheck},
    {res::IDC_CERT_VERDICT, directories::certificate_column::kVerdict},
};

}  // namespace

TwoListViewerDlg::UpperList CCertificateDlg::BuildUpper() {
  directories::CertificateModel model = directories::BuildCertificateModel(input);
  // Copied, not moved: the return below gives the model's own table away, while ShowSelected and
  // FirstRow still need the rows.
  signatures_ = model.signatures;
  certificates_ = std::move(model.certificates);
  return {std::move(model.signatures)};
}

std::vector<std::string> CCertificateDlg::LowerColumns() const {
  return directories::EmptyCertificateList().columns;
}

table::TableModel CCertificateDlg::BuildLower(int row) {
  // The upper row number is also the index into certificates_; a negative or too large one yields
  // the empty list, with its columns.
  if (row < 0 || static_cast<std::size_t>(row) >= certificates_.size())
    return directories::EmptyCertificateList();
  return certificates_[static_cast<std::size_t>(row)];
}

void CCertificateDlg::ShowSelected(int row) {
  const bool valid = row >= 0 && static_cast<std::size_t>(row) < signatures_.rows.size();
  // Without a valid row every box is set to empty, so no text of an earlier selection stays.
  for (const auto& [box, column] : kBoxes)
    SetDlgItemTextUtf8(box, valid ? signatures_.rows[static_cast<std::size_t>(row)][column] : std::string());
}

// Picks the first signature with a digest algorithm: for "", "SHA256" it returns 1. With none it
// returns -1, which BuildLower and ShowSelected treat as no row.
int CCertificateDlg::FirstRow() const {
  for (std::size_t row = 0; row < signatures_.rows.size(); ++row)
    if (!signatures_.rows[row][directories::certificate_column::kDigestAlgorithm].empty())
      return static_cast<int>(row);
  return -1;
}

}  // namespace morvane::viewers
