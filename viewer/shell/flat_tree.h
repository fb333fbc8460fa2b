// A two-level list (rows, each with value lines below it) shown as a tree without Qt's
// per-item tree state: the model lays the lines out flat and keeps which rows are open,
// and the view draws the open/closed marks and takes the clicks and keys that open and
// close rows. QTreeView keeps an open item as a persistent index, and opening or
// dropping a few hundred thousand of them takes seconds; here opening all rows or
// rebuilding them costs one pass over a counts array.
#pragma once

#include <QAbstractItemModel>
#include <QTreeView>
#include <cstdint>
#include <vector>

namespace kalmet::shell {

class TFlatTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  using QAbstractItemModel::QAbstractItemModel;

  // Rows and their value lines.
  int RowCount() const { return static_cast<int>(childCounts_.size()); }
  int ChildCount(int row) const {
    return row >= 0 && row < RowCount() ? childCounts_[static_cast<size_t>(row)] : 0;
  }
  // Lines: each row, then its value lines while it is open.
  int LineCount() const { return lineStart_.empty() ? 0 : lineStart_.back(); }
  // The row a line belongs to (-1 outside), and which of its value lines it is (-1 for
  // the row's own line).
  int RowOfLine(int line) const;
  int ChildOfLine(int line) const;
  // The index of a row's line, and of its value line (invalid while the row is closed).
  QModelIndex RowIndex(int row, int column = 0) const;
  QModelIndex ChildIndex(int row, int child, int column = 0) const;
  // The row of an index (its own line or one of its value lines), or -1.
  int RowOf(const QModelIndex& index) const {
    return index.isValid() ? RowOfLine(index.row()) : -1;
  }
  bool IsChildLine(const QModelIndex& index) const {
    return index.isValid() && ChildOfLine(index.row()) >= 0;
  }

  bool IsExpanded(int row) const {
    return row >= 0 && row < RowCount() && expanded_[static_cast<size_t>(row)] != 0;
  }
  // Opens or closes one row (rows without values stay as they are).
  void SetExpanded(int row, bool expanded);
  // Opens or closes every row with values (a model reset).
  void SetAllExpanded(bool expanded);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  // Sets the rows' value counts, every row with values open; call inside a model reset.
  void SetRows(std::vector<uint16_t> childCounts);

 private:
  void Relayout(int fromRow);

  std::vector<uint16_t> childCounts_;
  std::vector<uint8_t> expanded_;
  std::vector<int> lineStart_;  // line of each row, and the line count at the end
};

// The view of a TFlatTreeModel: the open/closed mark in the branch area of a row with
// values; a click on the mark or a double click opens or closes the row; Right and "+"
// open, Left and "-" close (on a value line Left goes to its row, "-" closes the row), "*"
// opens every row.
class TFlatTreeView : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;
  void setModel(QAbstractItemModel* model) override;
  TFlatTreeModel* FlatModel() const { return model_; }
  void ExpandAllRows();
  void CollapseAllRows();

 protected:
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Opens or closes every row, keeping the current row's line current and in view.
  void SetAllExpanded(bool expanded);
  void Toggle(int row);

  TFlatTreeModel* model_ = nullptr;
};

}  // namespace kalmet::shell
