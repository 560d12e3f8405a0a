/*
 * Shows the resources as a tree and the details of the selected item in boxes. Opening builds the
 * tree and stores each item's entry number as its item data; a selection change reads that number
 * back and asks the model for the details. The bytes found then stay in selectedBytes_, which is
 * what a right click offers to view.
 */
#include "viewers/res_table_dlg.h"

#include "directories/resource_model.h"

namespace morvane::viewers {

ui::Dialog::MessageMap CResTableDlg::ViewerMessages() const {
  return {On(ui::Event::SelChanged, res::IDC_RES_TREE, &CResTableDlg::OnTreeSelChanged),
          On(ui::Event::RClick, res::IDC_RES_TREE, &CResTableDlg::OnRclickTree)};
}

bool CResTableDlg::OnInitDialog() {
  selectedBytes_.reset();
  const directories::ResourceModel model = directories::BuildResourceModel(input);
  BuildResourceTree(model);
  ShowRootCounts(model);
  return true;
}

// Two levels go in, types and the names below them. The entry number must be set on each item,
// because the selection handler identifies items by it alone.
void CResTableDlg::BuildResourceTree(const directories::ResourceModel& model) {
  ui::TreeView& tree = Tree(res::IDC_RES_TREE);
  tree.SetStyle(tree.GetStyle() | res::TVS::HASBUTTONS | res::TVS::HASLINES | res::TVS::LINESATROOT |
                res::TVS::SHOWSELALWAYS);
  for (const directories::ResourceNode& type : model.tree) {
    const auto typeItem = tree.InsertItem(type.label, ui::TreeView::kRoot);
    tree.SetItemData(typeItem, type.entry);
    for (const directories::ResourceNode& name : type.children) {
      const auto nameItem = tree.InsertItem(name.label, typeItem);
      tree.SetItemData(nameItem, name.entry);
    }
  }
}

void CResTableDlg::ShowRootCounts(const directories::ResourceModel& model) {
  SetDlgItemTextUtf8(res::IDC_RES_ROOT_NAMED, model.namedEntries);
  SetDlgItemTextUtf8(res::IDC_RES_ROOT_ID, model.idEntries);
}

void CResTableDlg::OnTreeSelChanged(ui::Message& message) {
  message.result = 0;
  // Cleared before the early return below, so that with no selection a right click cannot offer
  // the bytes of the item selected before.
  selectedBytes_.reset();
  for (int box : {res::IDC_RES_DIR_NAMED, res::IDC_RES_DIR_ID, res::IDC_RES_ITEM_RVA, res::IDC_RES_ITEM_FOA,
                  res::IDC_RES_ITEM_SIZE})
    SetDlgItemTextUtf8(box, "");
  const ui::TreeView& tree = Tree(res::IDC_RES_TREE);
  const auto selected = tree.GetSelection();
  if (selected == ui::TreeView::kNoItem) return;
  // Stays empty for an item at the top level, which tells the model that there is no parent.
  std::optional<std::uint32_t> parentEntry;
  if (const auto parent = tree.GetParent(selected); parent != ui::TreeView::kNoItem)
    parentEntry = static_cast<std::uint32_t>(tree.GetItemData(parent));
  const directories::ResourceSelection selection =
      directories::BuildResourceSelection(input, static_cast<std::uint32_t>(tree.GetItemData(selected)),
                                          tree.GetChild(selected) != ui::TreeView::kNoItem, parentEntry);
  // The boxes were emptied above, so empty texts need no second write.
  for (const auto& [box, text] : selection.boxes)
    if (!text.empty()) SetDlgItemTextUtf8(box, text);
  selectedBytes_ = selection.bytes;
}

void CResTableDlg::OnRclickTree(ui::Message& message) {
  message.result = 0;
  // The data of the selected item when it is a resource's data entry, as its boxes show them.
  if (selectedBytes_) OfferByteView(res::IDC_RES_TREE, message.point, *selectedBytes_);
}

}  // namespace morvane::viewers
