#pragma once
// The address converter: three boxes (RVA, FOA, VA); the box that last had the focus is the source.

#include <cstdint>

#include "pe/pe_layout.h"
#include "res/resource_ids.h"
#include "tools/address_conversion.h"
#include "ui/dialog.h"

namespace morvane::tools {

class CCalcDlg : public ui::Dialog {
 public:
  explicit CCalcDlg(ui::Platform& platform) : Dialog(res::IDD_CALC, platform) {}

  // The image's layout (a copy that holds its block); a default one translates nothing.
  pe::PeLayout layout;
  // Which box last received the focus; kept by the object from one showing to the next.
  std::uint8_t fromRva = 0;
  std::uint8_t fromFoa = 0;
  std::uint8_t fromVa = 0;

  AddressSource source() const;

 protected:
  const MessageMap& GetMessageMap() const override;
  void OnSetFocusFoa();
  void OnSetFocusRva();
  void OnSetFocusVa();
  void OnClear();
  void OnConvert();
};

}  // namespace morvane::tools
