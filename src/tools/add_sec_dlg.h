#pragma once
// The add-section dialog: name, size, fill byte and characteristics of the new section, and its
// placement (unaligned unless the box "对齐放置" is checked; aligned only for a PE32+ image).

#include <cstdint>
#include <string>

#include "res/resource_ids.h"
#include "tools/section_placement.h"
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
  SectionPlacement placement = SectionPlacement::Unaligned;

  // Set by the caller before each showing: the image takes the aligned placement only (PE32+),
  // so the box shows it checked and cannot be changed.
  bool alignedOnly = false;

 protected:
  bool OnInitDialog() override;
  const MessageMap& GetMessageMap() const override;
  // Enter in a box confirms exactly as the button does, reading the boxes.
  void OnOK() override { OnConfirm(); }
  void OnClose();
  void OnConfirm();
};

}  // namespace morvane::tools
