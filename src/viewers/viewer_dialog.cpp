/*
 * Keeps the byte range of each list row beside the list, so that a right-click can look the range
 * up by row index and open the byte view on it. Rows have to enter and leave a list through
 * ShowRows and EmptyList, or the ranges no longer match the rows on show.
 */
#include "viewers/viewer_dialog.h"

#include "res/resource_ids.h"
#include "res/resources.h"
#include "tools/byte_view_dlg.h"
#include "ui/list_view_helpers.h"

namespace morvane::viewers {

// Built on first use, not in the constructor, where the virtual ViewerMessages would not yet reach
// the derived class.
const ui::Dialog::MessageMap& ViewerDialog::GetMessageMap() const {
  if (!map_) {
    map_ = ViewerMessages();
    // Every list of the template: which rows have bytes is known only once the lists are filled.
    if (const res::DialogTemplate* dialog = res::FindDialogTemplate(templateId()))
      for (const res::ControlTemplate& control : dialog->controls)
        if (control.kind == res::ControlClass::ListView)
          map_->push_back(On(ui::Event::RClick, control.id, &ViewerDialog::OnRclickRowBytes));
  }
  return *map_;
}

void ViewerDialog::FillList(int listId, const table::TableModel& table) {
  ui::ListView& list = List(listId);
  ui::SetColumns(list, table.columns);
  ShowRows(listId, table);
  ui::AutosizeColumns(list);
}

void ViewerDialog::ShowRows(int listId, const table::TableModel& table) {
  ui::AddRows(List(listId), table);
  // Index i of this vector is row i, because the rows go in at 0, 1 and so on.
  rowBytes_[listId] = table.rowBytes;
}

void ViewerDialog::EmptyList(int listId) {
  List(listId).DeleteAllItems();
  rowBytes_.erase(listId);
}

void ViewerDialog::OnRclickRowBytes(ui::Message& message) {
  message.result = 0;
  const auto rows = rowBytes_.find(message.id);
  if (rows == rowBytes_.end()) return;
  const int row = List(message.id).GetSelectionMark();
  // A row whose bytes no offset places offers no menu.
  if (row < 0 || static_cast<std::size_t>(row) >= rows->second.size()) return;
  if (const std::optional<table::ByteRange>& bytes = rows->second[static_cast<std::size_t>(row)])
    OfferByteView(message.id, message.point, *bytes);
}

void ViewerDialog::OfferByteView(int controlId, ui::Point point, const table::ByteRange& bytes) {
  const ui::Point screen = window()->ClientToScreen(controlId, point);
  // Any result but the one command, a dismissed menu's included, ends here.
  if (platform().TrackPopupMenu({res::IDR_MENU_BYTES}, screen, *this) != res::ID_VIEW_BYTES) return;
  tools::ShowBytes(platform(), input.layout, bytes.offset, bytes.size);
}

}  // namespace morvane::viewers
