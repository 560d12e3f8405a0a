#pragma once
// What every directory viewer has: a dialog bound to its template, the input the main window
// stores in it for the loaded image (directory offset, layout, block), and the byte view at the
// bytes of a list's row, offered by a right-click.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pe/loaded_image.h"
#include "tools/byte_rows.h"
#include "ui/dialog.h"

namespace morvane::viewers {

// A list whose rows stand for bytes of the file: the file offset in one column, the size in
// another (hexadecimal, or a field's width: Byte, Word, Dword, Qword, Byte[N]) or, with sizeColumn
// -1, fixedSize.
struct RowBytes {
  int list;
  int offsetColumn;
  int sizeColumn;
  std::uint64_t fixedSize;
};

// The bytes of a row from its offset and size texts; none when the offset is not a number or 0 (a
// structure that no file offset places) or the size is not one.
std::optional<tools::ByteRange> BytesOfCells(const std::string& offset, const std::string& size,
                                             std::uint64_t fixedSize);

class ViewerDialog : public ui::Dialog {
 public:
  ViewerDialog(int templateId, ui::Platform& platform, std::vector<RowBytes> rowBytes = {})
      : Dialog(templateId, platform), rowBytes_(std::move(rowBytes)) {}
  void SetInput(const pe::DirectoryInput& newInput) { input = newInput; }
  pe::DirectoryInput input;

 protected:
  // The viewer's own handlers; the right-clicks on its lists of rowBytes follow them.
  virtual MessageMap ViewerMessages() const { return {}; }
  const MessageMap& GetMessageMap() const final;
  // "在十六进制中查看" at the row, then the byte view with the row's bytes selected.
  void OnRclickRowBytes(ui::Message& message);
  // "在十六进制中查看" at a point of a control (its client coordinates); when chosen, the byte view
  // with bytes selected.
  void OfferByteView(int controlId, ui::Point point, const tools::ByteRange& bytes);

 private:
  std::vector<RowBytes> rowBytes_;
  mutable std::optional<MessageMap> map_;
};

}  // namespace morvane::viewers
