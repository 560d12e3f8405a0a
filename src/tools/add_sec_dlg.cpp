/*
 * Fills the add-section dialog with its defaults and turns what the user typed into the fields the
 * caller reads. The message map sends the confirm button to OnConfirm, which parses the boxes,
 * stores the results and ends the dialog with OK. OnClose ends it with CANCEL and leaves the
 * fields as they were, so they count only after OK. alignedOnly has to be set before the dialog is
 * shown, because OnInitDialog locks the box by it.
 */
#include "tools/add_sec_dlg.h"

#include "tools/add_section_values.h"

namespace morvane::tools {

namespace {
// Under the box, for an image whose only placement is the aligned one.
constexpr const char* kAlignedOnlyNote = "64位PE文件只能对齐放置";
}  // namespace

const ui::Dialog::MessageMap& CAddSecDlg::GetMessageMap() const {
  using ui::Event;
  static const MessageMap map = {
      On(Event::Close, 0, &CAddSecDlg::OnClose),
      On(Event::ButtonClicked, res::IDC_ADDSEC_CONFIRM, &CAddSecDlg::OnConfirm),
  };
  return map;
}

bool CAddSecDlg::OnInitDialog() {
  SetDlgItemTextUtf8(res::IDC_ADDSEC_NAME, kDefaultSectionName);
  SetDlgItemTextUtf8(res::IDC_ADDSEC_SIZE, kDefaultSectionSize);
  SetDlgItemTextUtf8(res::IDC_ADDSEC_FILL, kDefaultFillByte);
  SetDlgItemTextUtf8(res::IDC_ADDSEC_CHARACTERISTICS, kDefaultCharacteristics);
  // The unaligned placement is the default; the template's box starts cleared.
  if (alignedOnly) {
    SetButtonChecked(res::IDC_ADDSEC_ALIGNED, true);
    EnableControl(res::IDC_ADDSEC_ALIGNED, false);
    SetDlgItemTextUtf8(res::IDC_ADDSEC_PLACEMENT_NOTE, kAlignedOnlyNote);
  }
  return true;
}

void CAddSecDlg::OnClose() {
  EndDialog(res::ID::CANCEL);
}

void CAddSecDlg::OnConfirm() {
  const AddSectionValues values = ParseAddSectionValues(
      GetDlgItemTextUtf8(res::IDC_ADDSEC_NAME), GetDlgItemTextUtf8(res::IDC_ADDSEC_SIZE),
      GetDlgItemTextUtf8(res::IDC_ADDSEC_FILL), GetDlgItemTextUtf8(res::IDC_ADDSEC_CHARACTERISTICS));
  sectionName = values.sectionName;
  sectionSize = values.sectionSize;
  fillByte = values.fillByte;
  sectionCharacteristics = values.sectionCharacteristics;
  // alignedOnly is tested here as well, so the placement does not depend on reading back the
  // disabled box.
  placement = alignedOnly || IsButtonChecked(res::IDC_ADDSEC_ALIGNED) ? SectionPlacement::Aligned
                                                                      : SectionPlacement::Unaligned;
  EndDialog(res::ID::OK);
}

}  // namespace morvane::tools
