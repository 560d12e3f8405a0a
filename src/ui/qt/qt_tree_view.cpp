/*
 * Implements a tree control on QTreeWidget whose callers know nodes by integer handles instead of
 * item pointers. Each item stores its handle in a data role and a map leads from the handle back
 * to the item, so both must change together. Selection changes, right-clicks and double-clicks
 * become messages sent to the event target, while insertions and clearing raise a flag that mutes
 * selection notices. A proxy style paints the branches from style bits that the view publishes as
 * a widget property.
 */
#include "ui/qt/qt_tree_view.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

#include <functional>

#include "res/win_constants.h"

namespace morvane::ui::qt {

namespace {

constexpr int kHandleRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;
// The link between the view and its style: SetStyle writes the bits under this name and
// drawPrimitive reads them back.
constexpr const char* kStyleProperty = "morvaneTreeStyle";

}  // namespace

TreeBranchStyle::TreeBranchStyle() : lines_(QStyleFactory::create("Windows")) {}

void TreeBranchStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  if (element != PE_IndicatorBranch || !widget) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // A widget without the property reads as 0, which draws neither lines nor buttons.
  const auto style = widget->property(kStyleProperty).toUInt();
  const bool lines = (style & res::TVS::HASLINES) != 0;
  const bool buttons = (style & res::TVS::HASBUTTONS) != 0;
  if (lines && lines_) {
    QStyleOption branch(*option);
    // Without State_Children the style draws the connecting line but no expand box, even for a
    // node that has children.
    if (!buttons) branch.state &= ~QStyle::State_Children;
    lines_->drawPrimitive(element, &branch, painter, widget);
  } else if (buttons) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

QtTreeView::QtTreeView(EventTarget& target, int id, QWidget* parent)
    : QTreeWidget(parent), target_(target), id_(id) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setExpandsOnDoubleClick(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Long names scroll sideways rather than being cut.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setProperty(kStyleProperty, 0u);
  // setStyle takes no ownership, and the member branchStyle_ is destroyed before the QTreeWidget
  // base, hence the reset in the destructor.
  setStyle(&branchStyle_);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

// The branch style goes before the widget that uses it.
QtTreeView::~QtTreeView() {
  setStyle(nullptr);
}

QtTreeView::Item QtTreeView::HandleOf(const QTreeWidgetItem* item) const {
  return item ? static_cast<Item>(item->data(0, kHandleRole).toULongLong()) : kNoItem;
}

QTreeWidgetItem* QtTreeView::ItemOf(Item item) const {
  auto it = items_.find(item);
  return it == items_.end() ? nullptr : it->second;
}

QtTreeView::Item QtTreeView::InsertItem(const std::string& text, Item parent) {
  QTreeWidgetItem* parentItem = nullptr;
  // An unknown parent is refused before anything changes, so no handle is used up.
  if (parent != kRoot && !(parentItem = ItemOf(parent))) return kNoItem;
  changing_ = true;
  // DeleteAllItems does not reset the counter, so a handle kept from before a clearing does not
  // name a newer item.
  const Item handle = next_++;
  auto* item = new QTreeWidgetItem(QStringList{ToQString(text)});
  item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
  if (parentItem)
    parentItem->addChild(item);
  else
    addTopLevelItem(item);
  items_[handle] = item;
  changing_ = false;
  return handle;
}

void QtTreeView::SetItemData(Item item, std::uint64_t value) {
  if (QTreeWidgetItem* node = ItemOf(item))
    node->setData(0, kDataRole, QVariant::fromValue<qulonglong>(value));
}

std::uint64_t QtTreeView::GetItemData(Item item) const {
  const QTreeWidgetItem* node = ItemOf(item);
  // An item whose data was never set also gives 0, the same answer as an unknown handle.
  return node ? node->data(0, kDataRole).toULongLong() : 0;
}

std::string QtTreeView::GetItemText(Item item) const {
  const QTreeWidgetItem* node = ItemOf(item);
  return node ? ToUtf8(node->text(0)) : std::string();
}

QtTreeView::Item QtTreeView::GetSelection() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? kNoItem : HandleOf(selected.front());
}

QtTreeView::Item QtTreeView::GetChild(Item item) const {
  if (item == kRoot) return topLevelItemCount() > 0 ? HandleOf(topLevelItem(0)) : kNoItem;
  const QTreeWidgetItem* node = ItemOf(item);
  return node && node->childCount() > 0 ? HandleOf(node->child(0)) : kNoItem;
}

QtTreeView::Item QtTreeView::GetParent(Item item) const {
  const QTreeWidgetItem* node = ItemOf(item);
  // A top-level item has no Qt parent, so it yields kNoItem rather than kRoot.
  return node ? HandleOf(node->parent()) : kNoItem;
}

bool QtTreeView::DeleteAllItems() {
  changing_ = true;
  // This deletes the items and leaves the map's pointers dangling until the next line empties it.
  clear();
  items_.clear();
  lastSelection_ = kNoItem;
  changing_ = false;
  return true;
}

void QtTreeView::SetStyle(std::uint32_t style) {
  style_ = style;
  setProperty(kStyleProperty, style);
  // Top-level items get lines and buttons only with res::TVS::LINESATROOT.
  setRootIsDecorated((style & res::TVS::LINESATROOT) != 0);
  viewport()->update();
}

// Depth-first search for an exact match: a child's whole subtree is searched before its next
// sibling, and the first hit wins.
QTreeWidgetItem* QtTreeView::Find(const std::string& text) const {
  const QString wanted = ToQString(text);
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* node) -> QTreeWidgetItem* {
    for (int i = 0; i < node->childCount(); ++i) {
      QTreeWidgetItem* child = node->child(i);
      if (child->text(0) == wanted) return child;
      if (QTreeWidgetItem* found = search(child)) return found;
    }
    return nullptr;
  };
  return search(invisibleRootItem());
}

QRect QtTreeView::ItemRect(const QTreeWidgetItem* item) const {
  return visualItemRect(item);
}

void QtTreeView::OnSelectionChanged() {
  if (changing_) return;
  const Item selection = GetSelection();
  if (selection == lastSelection_) return;
  // Stored before sending, so a handler that changes the selection again is compared with the
  // current value.
  lastSelection_ = selection;
  target_.Send({Event::SelChanged, id_});
}

void QtTreeView::mousePressEvent(QMouseEvent* event) {
  // A right-click does not move the selection: the tree notifies with the point in its own client
  // coordinates, and a handler acts on the selected item.
  if (event->button() == Qt::RightButton) {
    Message message{Event::RClick, id_};
    // Mouse positions arrive relative to the viewport, so they are shifted to the widget's own
    // origin.
    const QPoint client = viewport()->mapTo(this, event->position().toPoint());
    message.point = {client.x(), client.y()};
    target_.Send(std::move(message));
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void QtTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  // The handle is kept because handlers run below may delete the item. Looking it up again after
  // Send then gives null instead of a dangling pointer.
  const Item handle = HandleOf(item);
  // The first click of a double-click selects the item under the pointer.
  if (item) setCurrentItem(item);
  // Sent for a double-click on empty space too; setCurrentItem may already have sent SelChanged
  // before it.
  const Message message = target_.Send({Event::DblClk, id_});
  // Unless the handler asked otherwise, the tree expands or collapses a node with children.
  if (message.result == 0 || message.result == -1)
    if (QTreeWidgetItem* node = ItemOf(handle); node && node->childCount() > 0)
      node->setExpanded(!node->isExpanded());
}

}  // namespace morvane::ui::qt
