// The trace page: the trace journal, newest first, each line with its values below it.
#pragma once

#include <QWidget>

#include "flat_tree.h"

namespace kalmet {
class SessionContext;
}

namespace kalmet::shell {

// Reads slTrasser from its last entry to its first; values follow their line.
class TTraceModel : public TFlatTreeModel {
  Q_OBJECT

 public:
  explicit TTraceModel(const SessionContext& ctx, QObject* parent = nullptr);
  // Shows the list as it is now (count taken at this moment).
  void Fill();
  void Clear();

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const SessionContext& ctx_;
  int count_ = 0;
};

// The page is filled when it is first shown after an open (a page seldom looked at costs
// the open nothing).
class TFrameTrace : public QWidget {
  Q_OBJECT

 public:
  explicit TFrameTrace(const SessionContext& ctx, QWidget* parent = nullptr);
  // Shows the list as it is now: at once when the page is on screen, else at its next show.
  void Fill();
  void Clear();
  TFlatTreeView* Tree() const { return tree_; }
  const TTraceModel& Model() const { return *model_; }
  // The lines the page shows, or will show once it is filled.
  int RowCount() const;
  bool Filled() const { return !fillPending_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillModel();

  const SessionContext& ctx_;
  TTraceModel* model_;
  TFlatTreeView* tree_;
  bool fillPending_ = false;
};

}  // namespace kalmet::shell
