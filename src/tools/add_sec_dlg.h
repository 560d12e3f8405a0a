#pragma once
// The add-section dialog: name, size, fill byte and characteristics of the new section.

#include <cstdint>
#include <string>

#include "res/resource_ids.h"
#include "ui/dialog.h"

namespace morvane::tools {

class CAddSecDlg : public ui::Dialog {
 public:
  explicit CAddSecDlg(ui::Platform& platform) : Dialog(res::IDD_ADDSECTION, platform) {}

  // The values of the last confirmation, read by the caller after res::ID::OK.
  std::string sectionName;  // GBK bytes
  std::uint32_t sectionSize = 0;
  std::uint8_t fillByte = 0;
  std::uint32_t sectionCharacteristics = 0;

 protected:
  bool OnInitDialog() override;
  const MessageMap& GetMessageMap() const override;
  // Enter in a box confirms exactly as the button does, reading the boxes.
  void OnOK() override { OnConfirm(); }
  void OnClose();
  void OnConfirm();
};

}  // namespace morvane::tools
