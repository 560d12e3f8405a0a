#pragma once
// The byte view: the whole file, 16 bytes a row, with a selected range highlighted in the
// hexadecimal and text columns; keys move and extend the selection, "go to" takes a file offset,
// an RVA or a VA as the address converter reads them, Ctrl+C copies the selection as hexadecimal.

#include <cstdint>

#include "pe/pe_layout.h"
#include "res/resource_ids.h"
#include "tools/address_conversion.h"
#include "tools/byte_rows.h"
#include "ui/dialog.h"

namespace morvane::tools {

class CByteViewDlg : public ui::Dialog {
 public:
  explicit CByteViewDlg(ui::Platform& platform) : Dialog(res::IDD_BYTE_VIEW, platform) {}

  // The image's layout (a copy that holds its block): the file shown and the go-to's translation.
  pe::PeLayout layout;
  // The selected bytes; where the view opens. Cut to the file when it opens.
  table::ByteRange selection;
  // The byte the keys move from; the end of the selection that moves with Shift.
  std::uint64_t caret = 0;

 protected:
  bool OnInitDialog() override;
  const MessageMap& GetMessageMap() const override;
  // Enter runs the go-to, wherever the focus is.
  void OnOK() override { OnGoTo(); }
  void OnKeyDown(ui::Message& message);
  void OnRowClicked(ui::Message& message);
  void OnGoTo();
  void OnGoToKey();
  void OnCopy();
  void OnSetFocusFoa() { source_ = AddressSource::Foa; }
  void OnSetFocusRva() { source_ = AddressSource::Rva; }
  void OnSetFocusVa() { source_ = AddressSource::Va; }

 private:
  // The caret moves to offset; the selection runs from the anchor to it with extend, else it is
  // the caret's byte.
  void MoveCaret(std::uint64_t offset, bool extend);
  // Shows the selection: the caret's row, the highlight, the selection's text.
  void ShowSelection();

  std::uint64_t anchor_ = 0;
  AddressSource source_ = AddressSource::Foa;
};

// Opens the byte view over the layout's file with size bytes from offset selected, and returns
// when it is closed. What any window calls to show a structure's bytes.
void ShowBytes(ui::Platform& platform, const pe::PeLayout& layout, std::uint64_t offset, std::uint64_t size);

}  // namespace morvane::tools
