// The setups page: thirteen tab slots, the placeholder "0" shown alone while no setup
// file is loaded and "1" to "12" taking the setup pages in order, each a two-column grid
// of names and values with heading rows. Compared with another session's setups, the
// grids mark what differs and the bar above them names the other file.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <array>
#include <memory>
#include <vector>

#include "dictionaries/setup_comparison.h"

class QCheckBox;
class QLabel;
class QTableView;

namespace kalmet {
class TSetupCollection;
class TSetup;
}  // namespace kalmet

namespace kalmet::shell {

// The grid of one tab slot. The page is looked up by its slot on every read, so that a
// page freed while the collection rebuilds is never touched.
class TSetupGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Role { MarkerRole = Qt::UserRole + 1 };

  TSetupGridModel(int slot, QObject* parent = nullptr);
  void SetCollection(const TSetupCollection* setups) { setups_ = setups; }
  void Reload();
  const TSetup* Page() const;

  // Under a comparison: the compared page this slot shows (null: none), whether equal
  // rows are hidden, and the other session's file name for the tooltips.
  void SetComparePage(const TSetupComparePage* page, bool onlyDifferences,
                      const QString& otherName);
  const TSetupComparePage* ComparePage() const { return compare_; }
  // The compared rows shown, by their index in the compared page.
  const std::vector<int>& ShownCompareRows() const { return shown_; }
  // The row of the page's own grid that a grid row shows; -1 for a row of the other
  // session only.
  int PageRow(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const TSetupCompareRow* CompareRow(int row) const;

  const TSetupCollection* setups_ = nullptr;
  int slot_;
  const TSetupComparePage* compare_ = nullptr;
  std::vector<int> shown_;
  QString other_;
};

// Heading rows: bold, centred, blue (white when selected); other cells at 2 pixels from
// the cell's left and top edges, on the colour that marks a difference.
class TSetupGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

class TSetupPages : public QTabWidget {
  Q_OBJECT

 public:
  static constexpr int kSlots = 13;

  explicit TSetupPages(QWidget* parent = nullptr);
  void SetCollection(const TSetupCollection* setups);
  // Shows the tabs of the collection's pages (or the placeholder) and their grids.
  void Reload();

  QTableView* Grid(int slot) const { return grids_[static_cast<size_t>(slot)]; }
  const TSetupGridModel& GridModel(int slot) const { return *models_[static_cast<size_t>(slot)]; }
  // The grid of the active tab.
  QTableView* ActiveGrid() const;
  // Focuses the active tab's grid.
  void pcSetupsChange();

  // Compares the shown setups (those of fileA) with fileB's: the pages both have keep
  // their tabs, the pages only B has take the free ones.
  void SetComparison(TSetupComparison comparison, const QString& fileA, const QString& fileB);
  void ClearComparison();
  const TSetupComparison* Comparison() const { return comparison_.get(); }
  const QString& ComparisonFileA() const { return fileA_; }
  const QString& ComparisonFileB() const { return fileB_; }
  // "Только различия": equal rows hidden.
  void SetOnlyDifferences(bool only);
  bool OnlyDifferences() const { return onlyDifferences_; }
  // Pages only B has that found no free tab.
  int PagesLeftOut() const { return leftOut_; }

 signals:
  void ComparisonChanged();

 private:
  const TSetupCollection* setups_ = nullptr;
  std::array<QTableView*, kSlots> grids_{};
  std::array<TSetupGridModel*, kSlots> models_{};
  std::unique_ptr<TSetupComparison> comparison_;
  QString fileA_;
  QString fileB_;
  bool onlyDifferences_ = false;
  int leftOut_ = 0;
};

// The bar above the setup grids while they are compared: the other file, what the
// colours mean, "Только различия" and the button that ends the comparison.
class TSetupCompareBar : public QWidget {
  Q_OBJECT

 public:
  TSetupCompareBar(TSetupPages* pages, QWidget* parent = nullptr);
  QLabel* FileLabel() const { return file_; }
  QCheckBox* OnlyDifferences() const { return only_; }

 private:
  void Update();

  TSetupPages* pages_;
  QLabel* file_;
  QCheckBox* only_;
};

}  // namespace kalmet::shell
