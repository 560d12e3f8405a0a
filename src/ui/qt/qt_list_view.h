#pragma once
// The report-style list view over Qt's model/view: the rows live in a table model of UTF-8
// texts, so that inserting rows one at a time stays cheap for large tables (the view lays out
// its rows once, after the burst of insertions).

#include <QtCore/QAbstractTableModel>
#include <QtWidgets/QTreeView>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/list_cells.h"
#include "ui/qt/qt_support.h"
#include "ui/widgets.h"

namespace morvane::ui::qt {

class ListModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int InsertColumn(int index, const std::string& title);
  bool DeleteColumn(int index);
  int InsertRow(int index, const std::string& text);
  bool SetCell(int row, int column, const std::string& text);
  const std::string& Cell(int row, int column) const;
  const std::string& Title(int column) const { return titles_[static_cast<std::size_t>(column)]; }
  void Clear();
  int Rows() const { return cells_.Rows(); }
  int Columns() const { return static_cast<int>(titles_.size()); }

 private:
  std::vector<std::string> titles_;
  ListCells cells_;
};

class QtListView : public QTreeView, public ListView {
 public:
  QtListView(EventTarget& target, int id, QWidget* parent);

  // ListView
  int InsertColumn(int index, const std::string& title) override;
  bool DeleteColumn(int index) override;
  int GetHeaderItemCount() const override { return model_.Columns(); }
  int InsertItem(int index, const std::string& text) override;
  bool SetItemText(int row, int column, const std::string& text) override;
  std::string GetItemText(int row, int column) const override;
  int GetItemCount() const override { return model_.Rows(); }
  bool DeleteAllItems() override;
  int GetSelectionMark() const override { return selectionMark_; }
  std::uint32_t GetExtendedStyle() const override { return extendedStyle_; }
  void SetExtendedStyle(std::uint32_t style) override;
  void AutoSizeColumnUseHeader(int column) override;

  int id() const { return id_; }
  const ListModel& model() const { return model_; }
  // The rectangle of a row's first cell in the viewport, for a test's clicks.
  QRect RowRect(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void updateGeometries() override;

 private:
  int RowAt(const QPoint& viewportPoint) const;
  void SelectRow(int row);
  // ItemChanged once for a row that became selected as the current row.
  void NotifySelectedRow();
  // Shift+F10 and the Menu key: a right-click's notification at the row that holds the mark.
  void SendKeyboardRClick();
  int FittedWidth(int column) const;
  void FillLastColumn();

  EventTarget& target_;
  int id_;
  ListModel model_;
  int selectionMark_ = -1;
  int notifiedRow_ = -1;  // the selected current row last notified
  std::uint32_t extendedStyle_ = 0;
  bool releaseEndsDoubleClick_ = false;
  // The last column sized with its header fills what the other columns leave of the width.
  int fillColumn_ = -1;
  int fillFittedWidth_ = 0;
  bool filling_ = false;
};

}  // namespace morvane::ui::qt
