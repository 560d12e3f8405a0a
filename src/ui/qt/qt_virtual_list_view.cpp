/*
 * Shows a table whose cells are fetched from a source only when the view needs them. SetSource
 * hands the source to the model, forgets the current row and fits the columns; from then on each
 * repaint runs from the view through the delegate to data(), which calls the source's cellText and
 * highlight. Moving keys and left clicks become messages to the EventTarget: a click first makes
 * its row current, while a key changes nothing here and leaves the move to the receiver. Qt's own
 * selection is switched off, so the only marked part of a cell is the span that the source
 * reports.
 */
#include "ui/qt/qt_virtual_list_view.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace morvane::ui::qt {

namespace {

// The keys that move through the rows; Ctrl+Home and Ctrl+End go to the ends as Home and End do.
Key MovingKey(int key) {
  switch (key) {
    case Qt::Key_Left:
      return Key::Left;
    case Qt::Key_Right:
      return Key::Right;
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Down:
      return Key::Down;
    case Qt::Key_PageUp:
      return Key::PageUp;
    case Qt::Key_PageDown:
      return Key::PageDown;
    case Qt::Key_Home:
      return Key::Home;
    case Qt::Key_End:
      return Key::End;
    default:
      return Key::None;
  }
}

}  // namespace

// A valid parent is a cell, and cells have no children; only the invisible root has the source's
// rows and columns.
int VirtualListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : source_.rowCount;
}

int VirtualListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(source_.columns.size());
}

QVariant VirtualListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole && source_.cellText)
    return ToQString(source_.cellText(index.row(), index.column()));
  // A source without a highlight function gives an empty QVariant here. Its toPoint() is (0, 0),
  // so the delegate reads a count of 0 and marks nothing.
  if (role == kHighlightRole && source_.highlight) {
    const TextSpan span = source_.highlight(index.row(), index.column());
    return QPoint(span.first, span.count);
  }
  return {};
}

QVariant VirtualListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(source_.columns.size()))
    return {};
  return ToQString(source_.columns[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags VirtualListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void VirtualListModel::SetSource(VirtualListView::Source source) {
  // The swap sits inside the reset so that the view drops its indexes and row count of the old
  // source before it asks the new one.
  beginResetModel();
  source_ = std::move(source);
  endResetModel();
}

void HighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString text = item.text;
  // The style draws only the background and frame; with the text left in, it would be drawn once
  // by the style and again below.
  item.text.clear();
  item.state &= ~QStyle::State_Selected;  // the highlight is the selection, not the row
  const QWidget* widget = item.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  textRect.adjust(margin, 0, -margin, 0);
  const QPoint span = index.data(VirtualListModel::kHighlightRole).toPoint();
  painter->save();
  painter->setFont(item.font);
  painter->setPen(item.palette.color(QPalette::Text));
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
  // The marked characters are drawn over the plain text. With a span of (6, 2) and characters 8
  // pixels wide, the mark starts 48 pixels into the text and is 16 wide. The whole text is then
  // drawn again from the same origin, clipped to the mark, so the glyphs fall exactly on those of
  // the first pass.
  if (span.y() > 0) {
    const QFontMetrics metrics(item.font);
    const int left = textRect.left() + metrics.horizontalAdvance(text.left(span.x()));
    const int width = metrics.horizontalAdvance(text.mid(span.x(), span.y()));
    const QRect marked(left, item.rect.top(), width, item.rect.height());
    painter->fillRect(marked, item.palette.brush(QPalette::Highlight));
    painter->setClipRect(marked);
    painter->setPen(item.palette.color(QPalette::HighlightedText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  // Also lifts the clip, which would otherwise cut off the cells painted next with this painter.
  painter->restore();
}

QtVirtualListView::QtVirtualListView(EventTarget& target, int id, QWidget* parent)
    : QTableView(parent), target_(target), id_(id), delegate_(this) {
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A parent font that was set in pixels reports a point size of -1; the lower bound of 9 covers
  // that case too.
  if (parent) fixed.setPointSize(std::max(parent->font().pointSize(), 9));
  setFont(fixed);
  setModel(&model_);
  setItemDelegate(&delegate_);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setCornerButtonEnabled(false);
  // Rows of one height, scrolled a row at a time: the view never measures a row's contents.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setFont(parent ? parent->font() : font());
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void QtVirtualListView::SetSource(Source source) {
  model_.SetSource(std::move(source));
  // A row number means nothing in another source; -1 stands for no current row.
  currentRow_ = -1;
  FitColumns();
}

void QtVirtualListView::FitColumns() {
  // Each column as wide as its title or its first row's text, whichever is wider: every row's
  // text of a column has the same length in a fixed-pitch font.
  const QFontMetrics metrics(font());
  const QFontMetrics titles(horizontalHeader()->font());
  // Room for the delegate's inset on both sides and 8 pixels more. With a focus margin of 2 this
  // is 2 * (2 + 1) + 8 = 14, so a cell text of 160 pixels under a shorter title gives a column of
  // 174.
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
  for (int column = 0; column < model_.columnCount(); ++column) {
    const QString cell =
        model_.rowCount() > 0 ? model_.data(model_.index(0, column), Qt::DisplayRole).toString() : QString();
    const QString title = model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    setColumnWidth(column,
                   std::max(metrics.horizontalAdvance(cell), titles.horizontalAdvance(title)) + margin);
  }
}

void QtVirtualListView::Redraw() {
  viewport()->update();
}

void QtVirtualListView::SetCurrentRow(int row) {
  // A row out of range leaves the current row as it was; in an empty list that is every row.
  if (row < 0 || row >= model_.rowCount()) return;
  currentRow_ = row;
  const QModelIndex index = model_.index(row, 0);
  // NoUpdate moves Qt's current index without selecting anything. No message is sent from here, so
  // a handler may call this while it deals with a key or a click.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  scrollTo(index);
}

int QtVirtualListView::RowsPerPage() const {
  const int height = verticalHeader()->defaultSectionSize();
  // Counts whole rows only: a viewport of 310 pixels with rows of 20 gives 15. The result is at
  // least 1, so a page step always moves.
  return std::max(1, height > 0 ? viewport()->height() / height : 1);
}

QRect QtVirtualListView::RowRect(int row) const {
  return visualRect(model_.index(row, 0));
}

void QtVirtualListView::keyPressEvent(QKeyEvent* event) {
  // Moving keys are kept from QTableView, which would otherwise move its own current index beside
  // currentRow_.
  const Key key = MovingKey(event->key());
  if (key == Key::None) {
    QTableView::keyPressEvent(event);
    return;
  }
  Message message{Event::KeyDown, id_};
  message.key = key;
  message.shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  target_.Send(std::move(message));
  event->accept();
}

void QtVirtualListView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const int row = rowAt(event->position().toPoint().y());
  // Any button takes the focus, but only a left click on a row goes on; rowAt gives -1 below the
  // last row. The row is made current before the message, so the receiver already finds it in
  // CurrentRow().
  if (event->button() != Qt::LeftButton || row < 0) return;
  SetCurrentRow(row);
  Message message{Event::ItemChanged, id_};
  message.item = row;
  target_.Send(std::move(message));
}

}  // namespace morvane::ui::qt
