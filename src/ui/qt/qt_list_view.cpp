#include "ui/qt/qt_list_view.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <array>
#include <cmath>

#include "res/win_constants.h"

namespace morvane::ui::qt {

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Rows();
}
int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Columns();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return ToQString(Cell(index.row(), index.column()));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= Columns()) return {};
  if (role == Qt::DisplayRole) return ToQString(Title(section));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int ListModel::InsertColumn(int index, const std::string& title) {
  if (index < 0) return -1;
  const int at = std::min(index, Columns());
  beginInsertColumns(QModelIndex(), at, at);
  titles_.insert(titles_.begin() + at, title);
  cells_.InsertColumn(at);
  endInsertColumns();
  return at;
}

bool ListModel::DeleteColumn(int index) {
  if (index < 0 || index >= Columns()) return false;
  beginRemoveColumns(QModelIndex(), index, index);
  titles_.erase(titles_.begin() + index);
  cells_.DeleteColumn(index);
  endRemoveColumns();
  return true;
}

int ListModel::InsertRow(int index, const std::string& text) {
  if (index < 0) return -1;
  const int at = std::min(index, Rows());
  beginInsertRows(QModelIndex(), at, at);
  // The other cells of the row follow at once: room for them now saves moving the row's cells.
  cells_.InsertRow(at, text, titles_.size());
  endInsertRows();
  return at;
}

bool ListModel::SetCell(int row, int column, const std::string& text) {
  if (!cells_.Set(row, column, text)) return false;
  if (column < Columns()) {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
  }
  return true;
}

const std::string& ListModel::Cell(int row, int column) const {
  return cells_.Get(row, column);
}

void ListModel::Clear() {
  if (Rows() == 0) return;
  beginRemoveRows(QModelIndex(), 0, Rows() - 1);
  cells_.Clear();
  endRemoveRows();
}

QtListView::QtListView(EventTarget& target, int id, QWidget* parent)
    : QTreeView(parent), target_(target), id_(id) {
  setModel(&model_);
  // Report style: a header of columns, rows without tree decoration.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionsClickable(false);
  header()->setMinimumSectionSize(0);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // A row that becomes selected as the current one, by mouse or keyboard, notifies the dialog:
  // the keyboard selects the row as it makes it current, a click makes it current first.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { NotifySelectedRow(); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { NotifySelectedRow(); });
}

int QtListView::InsertColumn(int index, const std::string& title) {
  const int at = model_.InsertColumn(index, title);
  // A column inserted without a width has none until it is sized.
  if (at >= 0) header()->resizeSection(at, 0);
  fillColumn_ = -1;
  return at;
}

bool QtListView::DeleteColumn(int index) {
  fillColumn_ = -1;
  return model_.DeleteColumn(index);
}

int QtListView::InsertItem(int index, const std::string& text) {
  const int at = model_.InsertRow(index, text);
  // The selection mark stays on its row when a row goes in before it.
  if (at >= 0 && selectionMark_ >= at) ++selectionMark_;
  return at;
}

bool QtListView::SetItemText(int row, int column, const std::string& text) {
  return model_.SetCell(row, column, text);
}

std::string QtListView::GetItemText(int row, int column) const {
  return model_.Cell(row, column);
}

bool QtListView::DeleteAllItems() {
  model_.Clear();
  selectionMark_ = -1;
  return true;
}

void QtListView::SetExtendedStyle(std::uint32_t style) {
  extendedStyle_ = style;
  setSelectionBehavior((style & res::LVS_EX::FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                            : QAbstractItemView::SelectItems);
}

int QtListView::FittedWidth(int column) const {
  // A cell's text and the margins that the item delegate draws around it, with a little air.
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
  const QFontMetricsF metrics(font());
  // Most cells are short Latin texts (hexadecimal numbers, names): their width is the sum of the
  // characters' advances, measured once, which keeps a table of 100,000 rows quick to size.
  std::array<qreal, 128> advance{};
  for (int c = 32; c < 127; ++c) advance[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  qreal widest = 0;
  const int rows = model_.Rows();
  for (int row = 0; row < rows; ++row) {
    const std::string& text = model_.Cell(row, column);
    qreal width = 0;
    bool simple = true;
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code >= 127) {
        simple = false;
        break;
      }
      width += advance[code];
    }
    if (!simple) width = metrics.horizontalAdvance(ToQString(text));
    widest = std::max(widest, width);
  }
  return std::max(static_cast<int>(std::ceil(widest)) + margin, header()->sectionSizeHint(column));
}

void QtListView::AutoSizeColumnUseHeader(int column) {
  if (column < 0 || column >= model_.Columns()) return;
  const int width = FittedWidth(column);
  header()->resizeSection(column, width);
  // As the window framework does, the last column also takes the width that is left.
  if (column == model_.Columns() - 1) {
    fillColumn_ = column;
    fillFittedWidth_ = width;
    FillLastColumn();
  }
}

void QtListView::FillLastColumn() {
  if (fillColumn_ < 0 || fillColumn_ >= model_.Columns() || filling_) return;
  filling_ = true;
  int others = 0;
  for (int column = 0; column < model_.Columns(); ++column)
    if (column != fillColumn_) others += header()->sectionSize(column);
  // Before the view is laid out, its viewport does not have its size yet.
  const int available = testAttribute(Qt::WA_WState_Visible) ? viewport()->width() : contentsRect().width();
  const int width = std::max(fillFittedWidth_, available - others);
  if (header()->sectionSize(fillColumn_) != width) header()->resizeSection(fillColumn_, width);
  filling_ = false;
}

void QtListView::updateGeometries() {
  QTreeView::updateGeometries();
  FillLastColumn();
}

bool QtListView::viewportEvent(QEvent* event) {
  const bool handled = QTreeView::viewportEvent(event);
  if (event->type() == QEvent::Resize) FillLastColumn();
  return handled;
}

QRect QtListView::RowRect(int row) {
  return visualRect(model_.index(row, 0));
}

int QtListView::RowAt(const QPoint& viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  return index.isValid() ? index.row() : -1;
}

void QtListView::SelectRow(int row) {
  const QModelIndex index = model_.index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QtListView::mousePressEvent(QMouseEvent* event) {
  releaseEndsDoubleClick_ = false;
  const QPoint at = event->position().toPoint();
  const int row = RowAt(at);
  if (event->button() == Qt::RightButton) {
    // A right-click on a row selects it and sets the selection mark, then the list notifies
    // with the point in its own client coordinates.
    if (row >= 0) {
      SelectRow(row);
      selectionMark_ = row;
    }
    setFocus(Qt::MouseFocusReason);
    Message message{Event::RClick, id_};
    const QPoint client = viewport()->mapTo(this, at);
    message.point = {client.x(), client.y()};
    target_.Send(std::move(message));
    return;
  }
  QTreeView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && row >= 0) selectionMark_ = row;
}

void QtListView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // The release that ends a double-click is not a click of its own.
  if (releaseEndsDoubleClick_) {
    releaseEndsDoubleClick_ = false;
    return;
  }
  target_.Send({Event::Click, id_});
}

void QtListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  releaseEndsDoubleClick_ = true;
  const int row = RowAt(event->position().toPoint());
  if (row >= 0) {
    SelectRow(row);
    selectionMark_ = row;
  }
  // On the empty area the mark stays where it was: the handler acts on it.
  target_.Send({Event::DblClk, id_});
}

void QtListView::NotifySelectedRow() {
  const QModelIndex current = currentIndex();
  // The current row that the focus alone gives a list is not selected, and selects nothing.
  if (!current.isValid() || !selectionModel()->isSelected(current)) {
    notifiedRow_ = -1;
    return;
  }
  if (current.row() == notifiedRow_) return;
  notifiedRow_ = current.row();
  Message message{Event::ItemChanged, id_};
  message.item = current.row();
  target_.Send(std::move(message));
}

void QtListView::SendKeyboardRClick() {
  Message message{Event::RClick, id_};
  if (selectionMark_ >= 0 && selectionMark_ < model_.Rows()) {
    const QRect row = visualRect(model_.index(selectionMark_, 0));
    const QPoint client = viewport()->mapTo(this, QPoint(row.left() + 4, row.center().y()));
    message.point = {client.x(), client.y()};
  }
  target_.Send(std::move(message));
}

void QtListView::contextMenuEvent(QContextMenuEvent* event) {
  // The system turns the Menu key into this event; a right-click was already handled as pressed.
  if (event->reason() != QContextMenuEvent::Keyboard) {
    event->ignore();
    return;
  }
  event->accept();
  SendKeyboardRClick();
}

void QtListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    event->accept();
    SendKeyboardRClick();
    return;
  }
  const QModelIndex before = currentIndex();
  QTreeView::keyPressEvent(event);
  const QModelIndex after = currentIndex();
  // Moving the focused row with the keyboard moves the selection mark too.
  if (after.isValid() && after != before) selectionMark_ = after.row();
}

}  // namespace morvane::ui::qt
