// The journal page: a tool bar choosing the rows (all, events only, stops only) and
// collapsing or expanding them, a search field, and the tree of journal rows. A click on
// the time column's header reverses the order. The search shows only the rows whose name,
// value lines or sample values contain the text typed (case ignored) and says which match
// is current ("3 из 171"); Ctrl+F goes to the field, F3 / Shift+F3 step to the next /
// previous match, Escape shows every row again.
#pragma once

#include <QStyledItemDelegate>
#include <QWidget>
#include <string>
#include <vector>

#include "journal_model.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

namespace kalmet {
class SessionContext;
}

namespace kalmet::shell {

// Draws the journal rows: an event's name in its colour across every column after the
// time, value rows indented by seven blanks in the parent's colour, time and sample
// cells in the tree's text colour.
class TJournalDelegate : public QStyledItemDelegate {
 public:
  explicit TJournalDelegate(QTreeView* tree);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QTreeView* tree_;
};

class TFrameJournal : public QWidget {
  Q_OBJECT

 public:
  // The tree's background: RGB(218, 218, 218).
  static const QColor kBackground;

  explicit TFrameJournal(const SessionContext& ctx, QWidget* parent = nullptr);

  // The key bounds of the rows shown, trimmed; empty is open.
  void SetFragment(const std::string& lower, const std::string& upper);
  void ClearTree();
  // Rebuilds the rows for the mode and order and keeps the focused event when it is
  // still shown.
  void Refill();

  TJournalMode Mode() const;
  void SetMode(TJournalMode mode);  // checks the radio button, which refills
  TJournalOrder Order() const { return order_; }
  // The time column's header click: reverses the order and refills.
  void ToggleOrder();

  TFlatTreeView* Tree() const { return tree_; }
  const TJournalModel& Model() const { return *model_; }
  // The journal row of the current line (its own or one of its value lines), or -1.
  int FocusedRow() const;
  // Makes the row of that record current; false when no row shows it.
  bool SelectRecord(const TEventData* record);

  QLineEdit* SearchField() const { return edSearch_; }
  QLabel* FoundLabel() const { return lbFound_; }
  // Filters the rows by the field's text now (typing does it after a pause).
  void RunSearch();
  // Moves the current line to the next (+1) or previous (-1) match, round the ends.
  void StepMatch(int step);

 private:
  void ApplyColumns();
  void FocusRow(int row, bool fiveAbove);
  // The search's label: the current match and the number of matches.
  void ShowFound();

  const SessionContext& ctx_;
  TJournalModel* model_;
  TFlatTreeView* tree_;
  QRadioButton* rbJournalAll_;
  QRadioButton* rbJournalEvents_;
  QRadioButton* rbJournalStop_;
  QToolButton* btFullCollapse_;
  QToolButton* btFullExpand_;
  QLineEdit* edSearch_;
  QLabel* lbFound_;
  QTimer* searchTimer_;
  // Raised by every search and rebuild: a search running in slices stops when it changes.
  int searchGeneration_ = 0;
  int found_ = -1;  // matches of the search shown; -1: no search
  std::string lower_;
  std::string upper_;
  TJournalOrder order_ = TJournalOrder::kNewestFirst;
  // The column captions of the layout shown last and the widths the user gave them: a
  // refill with the same captions keeps the widths, another layout starts from its own.
  std::vector<std::string> layout_;
  std::vector<int> widths_;
  bool applyingColumns_ = false;
};

}  // namespace kalmet::shell
