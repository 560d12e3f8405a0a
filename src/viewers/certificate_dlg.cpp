#include "viewers/certificate_dlg.h"

#include <cstddef>
#include <utility>

#include "ui/list_view_helpers.h"
#include "viewers/certificate_model.h"

namespace morvane::viewers {

namespace {

// Each box and the column of the list it shows.
constexpr std::pair<int, std::size_t> kBoxes[] = {
    {res::IDC_CERT_SIGNER, certificate_column::kSigner},
    {res::IDC_CERT_ISSUER, certificate_column::kIssuer},
    {res::IDC_CERT_SERIAL, certificate_column::kSerialNumber},
    {res::IDC_CERT_DIGEST_ALGORITHM, certificate_column::kDigestAlgorithm},
    {res::IDC_CERT_SIGNING_TIME, certificate_column::kSigningTime},
    {res::IDC_CERT_SIGNED_DIGEST, certificate_column::kSignedDigest},
    {res::IDC_CERT_DIGEST_CHECK, certificate_column::kDigestCheck},
};

}  // namespace

ui::Dialog::MessageMap CCertificateDlg::ViewerMessages() const {
  return {On(ui::Event::Click, res::IDC_CERT_LIST, &CCertificateDlg::OnClickList),
          On(ui::Event::ItemChanged, res::IDC_CERT_LIST, &CCertificateDlg::OnItemchangedList)};
}

bool CCertificateDlg::OnInitDialog() {
  table_ = BuildCertificateTable(input);
  ui::FillList(List(kCertificateList), table_);
  // The first signature's details until a row is chosen.
  for (std::size_t row = 0; row < table_.rows.size(); ++row)
    if (!table_.rows[row][certificate_column::kDigestAlgorithm].empty()) {
      ShowDetails(static_cast<int>(row));
      break;
    }
  return true;
}

void CCertificateDlg::OnClickList(ui::Message& message) {
  message.result = 0;
  ShowDetails(List(kCertificateList).GetSelectionMark());
}

void CCertificateDlg::OnItemchangedList(ui::Message& message) {
  message.result = 0;
  // A row selected by the keyboard sends no click; the boxes follow it all the same.
  ShowDetails(message.item);
}

void CCertificateDlg::ShowDetails(int row) {
  const bool valid = row >= 0 && static_cast<std::size_t>(row) < table_.rows.size();
  for (const auto& [box, column] : kBoxes)
    SetDlgItemTextUtf8(box, valid ? table_.rows[static_cast<std::size_t>(row)][column] : std::string());
}

}  // namespace morvane::viewers
