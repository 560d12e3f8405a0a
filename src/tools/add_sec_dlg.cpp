#include "tools/add_sec_dlg.h"

#include "tools/add_section_values.h"

namespace morvane::tools {

const ui::Dialog::MessageMap& CAddSecDlg::GetMessageMap() const {
  using ui::Event;
  static const MessageMap map = {
      On(Event::Close, 0, &CAddSecDlg::OnClose),
      On(Event::ButtonClicked, res::IDC_ADDSEC_CONFIRM, &CAddSecDlg::OnConfirm),
  };
  return map;
}

bool CAddSecDlg::OnInitDialog() {
  SetDlgItemText(res::IDC_ADDSEC_NAME, kDefaultSectionName);
  SetDlgItemText(res::IDC_ADDSEC_SIZE, kDefaultSectionSize);
  SetDlgItemText(res::IDC_ADDSEC_FILL, kDefaultFillByte);
  SetDlgItemText(res::IDC_ADDSEC_CHARACTERISTICS, kDefaultCharacteristics);
  return true;
}

void CAddSecDlg::OnClose() { EndDialog(ui::IDCANCEL); }

void CAddSecDlg::OnConfirm() {
  const AddSectionValues values =
      ParseAddSectionValues(GetDlgItemText(res::IDC_ADDSEC_NAME), GetDlgItemText(res::IDC_ADDSEC_SIZE),
                            GetDlgItemText(res::IDC_ADDSEC_FILL), GetDlgItemText(res::IDC_ADDSEC_CHARACTERISTICS));
  sectionName = values.sectionName;
  sectionSize = values.sectionSize;
  fillByte = values.fillByte;
  sectionCharacteristics = values.sectionCharacteristics;
  EndDialog(ui::IDOK);
}

}  // namespace morvane::tools
