#pragma once
// The virtual list on Qt's model/view: a table model whose rowCount is the source's and whose
// cells are asked of the source as the view draws them, in a fixed-pitch font, with a delegate
// that paints each cell's highlighted characters. The rows' keys and clicks go to the dialog.

#include <QtCore/QAbstractTableModel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>

#include "ui/qt/qt_support.h"
#include "ui/widgets.h"

namespace morvane::ui::qt {

class VirtualListModel : public QAbstractTableModel {
 public:
  // The role whose data is a cell's highlighted characters, as QPoint(first, count).
  static constexpr int kHighlightRole = Qt::UserRole + 1;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void SetSource(VirtualListView::Source source);
  const VirtualListView::Source& source() const { return source_; }

 private:
  VirtualListView::Source source_;
};

// Paints a cell's text with its highlighted characters on the selection's colours.
class HighlightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class QtVirtualListView : public QTableView, public VirtualListView {
 public:
  QtVirtualListView(EventTarget& target, int id, QWidget* parent);

  // VirtualListView
  void SetSource(Source source) override;
  int RowCount() const override { return model_.rowCount(); }
  void Redraw() override;
  void SetCurrentRow(int row) override;
  int CurrentRow() const override { return currentRow_; }
  int RowsPerPage() const override;

  int id() const { return id_; }
  const VirtualListModel& model() const { return model_; }
  // The rectangle of a row's first cell in the viewport, for a test's clicks.
  QRect RowRect(int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FitColumns();

  EventTarget& target_;
  int id_;
  VirtualListModel model_;
  HighlightDelegate delegate_;
  int currentRow_ = -1;
};

}  // namespace morvane::ui::qt
