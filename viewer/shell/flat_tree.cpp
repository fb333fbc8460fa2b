/*
 * Implements the flat two-level model and its view. The model keeps three parallel arrays: value
 * counts per row, an open flag per row, and lineStart_, the prefix sums that give the first line
 * of each row plus the total line count. Every line lookup goes through lineStart_, so Relayout
 * must run after any count or open flag changes. The view reaches the model through model_ and
 * turns clicks, double clicks and keys into Toggle, which calls SetExpanded to insert or remove
 * one row's value lines. It also draws the open/closed mark for rows that have values.
 */
#include "flat_tree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace kalmet::shell {

int TFlatTreeModel::RowOfLine(int line) const {
  if (line < 0 || line >= LineCount()) return -1;
  const auto it = std::upper_bound(lineStart_.begin(), lineStart_.end(), line);
  return static_cast<int>(it - lineStart_.begin()) - 1;
}

int TFlatTreeModel::ChildOfLine(int line) const {
  const int row = RowOfLine(line);
  return row < 0 ? -1 : line - lineStart_[static_cast<size_t>(row)] - 1;
}

QModelIndex TFlatTreeModel::RowIndex(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  return index(lineStart_[static_cast<size_t>(row)], column);
}

QModelIndex TFlatTreeModel::ChildIndex(int row, int child, int column) const {
  if (!IsExpanded(row) || child < 0 || child >= ChildCount(row)) return {};
  return index(lineStart_[static_cast<size_t>(row)] + 1 + child, column);
}

// Every row with values starts open and rows with none stay closed, so IsExpanded is true only
// where there is something to show. lineStart_[0] stays 0 as the first row's line.
void TFlatTreeModel::SetRows(std::vector<uint16_t> childCounts) {
  childCounts_ = std::move(childCounts);
  expanded_.assign(childCounts_.size(), 0);
  for (size_t i = 0; i < childCounts_.size(); ++i) expanded_[i] = childCounts_[i] > 0;
  lineStart_.assign(childCounts_.size() + 1, 0);
  Relayout(0);
}

// Rebuilds the prefix sums from fromRow on. Earlier rows' starts, and fromRow's own start, don't
// depend on its open flag, so one row's toggle only redoes the rows after it; a negative fromRow
// starts at 0.
void TFlatTreeModel::Relayout(int fromRow) {
  for (size_t r = static_cast<size_t>(std::max(fromRow, 0)); r < childCounts_.size(); ++r) {
    lineStart_[r + 1] = lineStart_[r] + 1 + (expanded_[r] ? childCounts_[r] : 0);
  }
}

// A row without values, an index outside the rows (ChildCount gives 0) or a request for the state
// the row already has changes nothing. The value lines sit right after the row's line before and
// after the change, so the range comes from the old layout; Qt needs the begin call before the
// flag and layout change and the end call after.
void TFlatTreeModel::SetExpanded(int row, bool expanded) {
  const int n = ChildCount(row);
  if (n == 0 || IsExpanded(row) == expanded) return;
  const int first = lineStart_[static_cast<size_t>(row)] + 1;
  if (expanded) {
    beginInsertRows({}, first, first + n - 1);
  } else {
    beginRemoveRows({}, first, first + n - 1);
  }
  expanded_[static_cast<size_t>(row)] = expanded;
  Relayout(row);
  if (expanded) {
    endInsertRows();
  } else {
    endRemoveRows();
  }
}

// A reset instead of per-row inserts costs one pass and one signal however many rows change. The
// view loses its current index, which TFlatTreeView::SetAllExpanded restores.
void TFlatTreeModel::SetAllExpanded(bool expanded) {
  beginResetModel();
  for (size_t i = 0; i < childCounts_.size(); ++i) expanded_[i] = expanded && childCounts_[i] > 0;
  Relayout(0);
  endResetModel();
}

// Lines are top-level items only: a valid parent, or a row or column out of range, gives an
// invalid index.
QModelIndex TFlatTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= LineCount() || column < 0 || column >= columnCount()) {
    return {};
  }
  return createIndex(row, column);
}

QModelIndex TFlatTreeModel::parent(const QModelIndex&) const {
  return {};
}

int TFlatTreeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : LineCount();
}

bool TFlatTreeModel::hasChildren(const QModelIndex& parent) const {
  return !parent.isValid() && LineCount() > 0;
}

// ItemNeverHasChildren tells the view that no line has children; rows are opened and closed here,
// not by Qt's tree.
Qt::ItemFlags TFlatTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// model_ is null when the model is not a TFlatTreeModel, and the methods that check it then leave
// everything to QTreeView.
void TFlatTreeView::setModel(QAbstractItemModel* model) {
  QTreeView::setModel(model);
  model_ = qobject_cast<TFlatTreeModel*>(model);
}

void TFlatTreeView::ExpandAllRows() {
  SetAllExpanded(true);
}

void TFlatTreeView::CollapseAllRows() {
  SetAllExpanded(false);
}

// The row is read before the reset, which drops the current index. Afterwards the row's own line
// is made current in the same column, so a value line that was current gives way to its row.
void TFlatTreeView::SetAllExpanded(bool expanded) {
  if (!model_) return;
  const QModelIndex current = currentIndex();
  const int row = model_->RowOf(current);
  model_->SetAllExpanded(expanded);
  if (row >= 0) {
    const QModelIndex line = model_->RowIndex(row, current.column());
    setCurrentIndex(line);
    scrollTo(line);
  }
}

void TFlatTreeView::Toggle(int row) {
  const QModelIndex current = currentIndex();
  const bool open = model_->IsExpanded(row);
  // The current line stays on screen: a value line of a row being closed gives way to it.
  if (open && model_->RowOf(current) == row && model_->IsChildLine(current)) {
    setCurrentIndex(model_->RowIndex(row, current.column()));
  }
  // The current line must be moved before this call, while the value line being removed still
  // exists.
  model_->SetExpanded(row, !open);
}

// Lines have no children for Qt, so the base draws no mark. The mark is drawn here in the last
// indentation-wide strip of the branch area, only on row lines with values, and open when the row
// is open.
void TFlatTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                 const QModelIndex& index) const {
  QTreeView::drawBranches(painter, rect, index);
  if (!model_ || model_->IsChildLine(index)) return;
  const int row = model_->RowOf(index);
  if (model_->ChildCount(row) == 0) return;
  QStyleOption option;
  option.initFrom(this);
  option.rect = QRect(rect.right() + 1 - indentation(), rect.top(), indentation(), rect.height());
  option.state = QStyle::State_Item | QStyle::State_Children;
  if (model_->IsExpanded(row)) option.state |= QStyle::State_Open;
  style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
}

// A left press on a row line with values, inside the first indentation pixels of column 0, toggles
// the row and is consumed, so the selection doesn't move. The section's viewport position follows
// horizontal scrolling. Value lines and all other presses go to QTreeView.
void TFlatTreeView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (model_ && event->button() == Qt::LeftButton && index.isValid() &&
      !model_->IsChildLine(index)) {
    const int left = header()->sectionViewportPosition(0);
    const int row = model_->RowOf(index);
    if (rootIsDecorated() && at.x() >= left && at.x() < left + indentation() &&
        model_->ChildCount(row) > 0) {
      Toggle(row);
      return;
    }
  }
  QTreeView::mousePressEvent(event);
}

// The default handling runs first; then a left double click on a row line with values toggles that
// row.
void TFlatTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  QTreeView::mouseDoubleClickEvent(event);
  if (model_ && event->button() == Qt::LeftButton && index.isValid() &&
      !model_->IsChildLine(index) && model_->ChildCount(model_->RowOf(index)) > 0) {
    Toggle(model_->RowOf(index));
  }
}

// Right and Left fall through to QTreeView when they neither open nor close a row, while "+" and
// "-" are then swallowed. "*" always opens every row, so Qt's own handling of these keys doesn't
// run while there is a current line and a flat model.
void TFlatTreeView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (model_ && current.isValid()) {
    const int row = model_->RowOf(current);
    const bool child = model_->IsChildLine(current);
    const bool canOpen = !child && model_->ChildCount(row) > 0;
    switch (event->key()) {
      case Qt::Key_Right:
      case Qt::Key_Plus:
        if (canOpen && !model_->IsExpanded(row)) {
          Toggle(row);
          return;
        }
        if (event->key() == Qt::Key_Plus) return;
        break;
      case Qt::Key_Left:
      case Qt::Key_Minus:
        if (child) {
          // Left goes to the row of the value line; "-" closes that row.
          if (event->key() == Qt::Key_Minus) Toggle(row);
          setCurrentIndex(model_->RowIndex(row, current.column()));
          return;
        }
        if (model_->IsExpanded(row)) {
          Toggle(row);
          return;
        }
        if (event->key() == Qt::Key_Minus) return;
        break;
      case Qt::Key_Asterisk:
        ExpandAllRows();
        return;
      default:
        break;
    }
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace kalmet::shell
