#pragma once
// The tree view over a QTreeWidget. Items are handed out as small numbers of our own, so that a
// handle of a deleted item never reaches a deleted object.

#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/qt/qt_support.h"
#include "ui/widgets.h"

namespace morvane::ui::qt {

// Draws a tree's branches as the window framework does: dotted lines (res::TVS::HASLINES) and boxes
// with plus and minus signs (res::TVS::HASBUTTONS), as the tree's style asks.
class TreeBranchStyle : public QProxyStyle {
 public:
  TreeBranchStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

 private:
  std::unique_ptr<QStyle> lines_;  // the style that draws lines and boxes
};

class QtTreeView : public QTreeWidget, public TreeView {
 public:
  QtTreeView(EventTarget& target, int id, QWidget* parent);
  ~QtTreeView() override;

  // TreeView
  Item InsertItem(const std::string& text, Item parent) override;
  void SetItemData(Item item, std::uint64_t data) override;
  std::uint64_t GetItemData(Item item) const override;
  std::string GetItemText(Item item) const override;
  Item GetSelection() const override;
  Item GetChild(Item item) const override;
  Item GetParent(Item item) const override;
  bool DeleteAllItems() override;
  std::uint32_t GetStyle() const override { return style_; }
  void SetStyle(std::uint32_t style) override;

  int id() const { return id_; }
  QTreeWidgetItem* ItemOf(Item item) const;
  // The first item with this text, depth first; null when there is none.
  QTreeWidgetItem* Find(const std::string& text) const;
  // The rectangle of an item's text in the viewport, for a test's clicks.
  QRect ItemRect(const QTreeWidgetItem* item) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  Item HandleOf(const QTreeWidgetItem* item) const;
  void OnSelectionChanged();

  EventTarget& target_;
  int id_;
  std::uint32_t style_ = 0;
  std::unordered_map<Item, QTreeWidgetItem*> items_;
  Item next_ = 1;
  Item lastSelection_ = kNoItem;
  bool changing_ = false;  // the program, not the user, is changing the items
  TreeBranchStyle branchStyle_;
};

}  // namespace morvane::ui::qt
