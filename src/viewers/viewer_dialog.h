#pragma once
// What every directory viewer has: a dialog bound to its template, the input the main window
// stores in it for the loaded image (directory offset, layout, block), and the byte view at the
// bytes of a list's row, offered by a right-click.

#include <map>
#include <optional>
#include <vector>

#include "pe/loaded_image.h"
#include "table/table_model.h"
#include "ui/dialog.h"

namespace morvane::viewers {

class ViewerDialog : public ui::Dialog {
 public:
  ViewerDialog(int templateId, ui::Platform& platform) : Dialog(templateId, platform) {}
  void SetInput(const pe::DirectoryInput& newInput) { input = newInput; }
  pe::DirectoryInput input;

 protected:
  // The viewer's own handlers; the right-clicks on its lists follow them.
  virtual MessageMap ViewerMessages() const { return {}; }
  const MessageMap& GetMessageMap() const final;

  // An empty list shown whole from its model: its columns, its rows, the columns sized. A
  // right-click on a row then offers the bytes the model gives that row.
  void FillList(int listId, const table::TableModel& table);
  // The model's rows added to the list at 0, 1, ...; their bytes take the place of those the
  // list's rows had.
  void ShowRows(int listId, const table::TableModel& table);
  // Deletes the list's rows, and their bytes with them.
  void EmptyList(int listId);

  // "在十六进制中查看" at a point of a control (its client coordinates); when chosen, the byte view
  // with bytes selected.
  void OfferByteView(int controlId, ui::Point point, const table::ByteRange& bytes);

 private:
  // "在十六进制中查看" at the row that holds the list's selection mark, when the model gave it
  // bytes; then the byte view with those bytes selected.
  void OnRclickRowBytes(ui::Message& message);

  // The bytes of each list's rows, in the order they were added, by list.
  std::map<int, std::vector<std::optional<table::ByteRange>>> rowBytes_;
  mutable std::optional<MessageMap> map_;
};

}  // namespace morvane::viewers
