/*
 * Converts one address between its RVA, FOA and VA forms. Focusing a box sets its flag and clears
 * the other two, and Convert reads the flagged box, passes its text with the layout to
 * ConvertAddress and writes all three results back, over the source box too. The flags outlive the
 * click on Convert, which itself takes the focus from the box.
 */
#include "tools/calc_dlg.h"

namespace morvane::tools {

const ui::Dialog::MessageMap& CCalcDlg::GetMessageMap() const {
  using ui::Event;
  // Built on the first call and shared by all instances; each handler receives its dialog at
  // dispatch.
  static const MessageMap map = {
      On(Event::SetFocus, res::IDC_CALC_FOA, &CCalcDlg::OnSetFocusFoa),
      On(Event::SetFocus, res::IDC_CALC_RVA, &CCalcDlg::OnSetFocusRva),
      On(Event::SetFocus, res::IDC_CALC_VA, &CCalcDlg::OnSetFocusVa),
      On(Event::ButtonClicked, res::IDC_CALC_CLEAR, &CCalcDlg::OnClear),
      On(Event::ButtonClicked, res::IDC_CALC_CONVERT, &CCalcDlg::OnConvert),
  };
  return map;
}

void CCalcDlg::OnSetFocusRva() {
  fromRva = 1, fromFoa = 0, fromVa = 0;
}
void CCalcDlg::OnSetFocusFoa() {
  fromRva = 0, fromFoa = 1, fromVa = 0;
}
void CCalcDlg::OnSetFocusVa() {
  fromRva = 0, fromFoa = 0, fromVa = 1;
}

AddressSource CCalcDlg::source() const {
  if (fromRva) return AddressSource::Rva;
  if (fromFoa) return AddressSource::Foa;
  if (fromVa) return AddressSource::Va;
  return AddressSource::None;
}

// The source flags stay as they are, so the next Convert still reads the same box.
void CCalcDlg::OnClear() {
  SetDlgItemTextUtf8(res::IDC_CALC_RVA, "");
  SetDlgItemTextUtf8(res::IDC_CALC_FOA, "");
  SetDlgItemTextUtf8(res::IDC_CALC_VA, "");
}

void CCalcDlg::OnConvert() {
  // Never translate through a layout that does not describe a loaded image.
  if (!layout.isValid()) return;
  std::string text;
  switch (source()) {
    case AddressSource::Rva:
      text = GetDlgItemTextUtf8(res::IDC_CALC_RVA);
      break;
    case AddressSource::Foa:
      text = GetDlgItemTextUtf8(res::IDC_CALC_FOA);
      break;
    case AddressSource::Va:
      text = GetDlgItemTextUtf8(res::IDC_CALC_VA);
      break;
    case AddressSource::None:
      break;
  }
  const ConvertedAddress result = ConvertAddress(layout, source(), text);
  SetDlgItemTextUtf8(res::IDC_CALC_RVA, result.rva);
  SetDlgItemTextUtf8(res::IDC_CALC_FOA, result.foa);
  SetDlgItemTextUtf8(res::IDC_CALC_VA, result.va);
}

}  // namespace morvane::tools
