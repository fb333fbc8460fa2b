// The journal tree's model: reads the engine's journal rows when the view asks, so that
// a million rows cost the view nothing at fill time. The rows are those of TJournalRows;
// an event's value lines follow it while it is open (all are open after a build).
#pragma once

#include <QColor>
#include <cstdint>
#include <string_view>
#include <vector>

#include "flat_tree.h"
#include "journal/journal_rows.h"

namespace kalmet::shell {

class TJournalModel : public TFlatTreeModel {
  Q_OBJECT

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // a TRowKind
    ColorRole,                    // an event's colour, or its row's for a value line
  };
  enum TRowKind { kEvent, kValue, kSample };

  explicit TJournalModel(QObject* parent = nullptr);

  // Rebuilds the rows for the session.
  void Build(const SessionContext& ctx, TJournalMode mode, TJournalOrder order,
             std::string_view lower, std::string_view upper);
  const TJournalRows& Rows() const { return rows_; }
  // Shows only these rows of the build (TJournalRows::ShowOnly), or all of them again.
  void ShowOnly(const std::vector<int>& builtRows);
  void ShowAll();
  // No rows, and only the time column (the others are hidden while cleared).
  void Clear();
  bool Cleared() const { return cleared_; }

  static QColor RecordColor(uint32_t color);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // Sets the value counts of the rows shown; call inside a model reset.
  void SetCounts();

  TJournalRows rows_;
  bool cleared_ = true;
};

}  // namespace kalmet::shell
