#include "viewers/certificate_dlg.h"

#include <cstddef>
#include <utility>

#include "directories/certificate_model.h"
#include "ui/list_view_helpers.h"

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

ui::Dialog::MessageMap CCertificateDlg::ViewerMessages() const {
  return {On(ui::Event::Click, res::IDC_CERT_LIST, &CCertificateDlg::OnClickList),
          On(ui::Event::ItemChanged, res::IDC_CERT_LIST, &CCertificateDlg::OnItemchangedList)};
}

bool CCertificateDlg::OnInitDialog() {
  directories::CertificateModel model = directories::BuildCertificateModel(input);
  signatures_ = std::move(model.signatures);
  certificates_ = std::move(model.certificates);
  FillList(directories::kCertificateList, signatures_);
  ui::ListView& carried = List(directories::kCarriedCertificateList);
  ui::SetColumns(carried, directories::EmptyCertificateList().columns);
  ui::AutosizeColumns(carried);
  // The first signature's details until a row is chosen.
  for (std::size_t row = 0; row < signatures_.rows.size(); ++row)
    if (!signatures_.rows[row][directories::certificate_column::kDigestAlgorithm].empty()) {
      ShowDetails(static_cast<int>(row));
      break;
    }
  return true;
}

void CCertificateDlg::OnClickList(ui::Message& message) {
  message.result = 0;
  ShowDetails(List(directories::kCertificateList).GetSelectionMark());
}

void CCertificateDlg::OnItemchangedList(ui::Message& message) {
  message.result = 0;
  // A row selected by the keyboard sends no click; the boxes and the lower list follow it all the same.
  ShowDetails(message.item);
}

void CCertificateDlg::ShowDetails(int row) {
  const bool valid = row >= 0 && static_cast<std::size_t>(row) < signatures_.rows.size();
  const auto at = static_cast<std::size_t>(row);
  for (const auto& [box, column] : kBoxes)
    SetDlgItemTextUtf8(box, valid ? signatures_.rows[at][column] : std::string());
  EmptyList(directories::kCarriedCertificateList);
  if (valid && at < certificates_.size()) {
    ShowRows(directories::kCarriedCertificateList, certificates_[at]);
    ui::AutosizeColumns(List(directories::kCarriedCertificateList));
  }
}

}  // namespace morvane::viewers
