/*
 * Shows the session's trace list (ctx_.slTrasser) as a flat tree: each entry is a row with its
 * time and name, and its ExData values are value lines with a name and a text. TTraceModel reads
 * entries from the session on each data call, mapping rows through count_ taken at Fill, so Fill
 * must run again after the list changes. TFrameTrace holds the fill back while the page is hidden
 * and builds the model when the page is shown. TGridDelegate draws the grid lines and lets a row
 * line's name run across the second and third columns.
 */
#include "frame_trace.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "journal/journal_rows.h"
#include "session/session_context.h"

namespace kalmet::shell {
namespace {

// Cells with grid lines. A line's event text runs over the second and third columns (the
// third holds only the texts of values): each of the two cells draws its share of it.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const auto* model = static_cast<const TFlatTreeModel*>(index.model());
    // Spanned cells are columns 1 and 2 of row lines. Both paint column 1's text into the rect
    // from section 1's left edge to section 2's right edge, each clipped to its own cell.
    const bool spanned = index.column() >= 1 && !model->IsChildLine(index);
    QStyleOptionViewItem cell = option;
    painter->save();
    if (spanned) {
      const QHeaderView* header = tree_->header();
      const int left = header->sectionViewportPosition(1);
      const int right = header->sectionViewportPosition(2) + header->sectionSize(2);
      cell.rect = QRect(left, option.rect.top(), std::max(0, right - left), option.rect.height());
      painter->setClipRect(option.rect);
    }
    QStyledItemDelegate::paint(painter, cell, spanned ? index.siblingAtColumn(1) : index);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // A bottom line is drawn in every cell. The right line is left out between columns 1 and 2 of
    // a row line, so the spanned name reads as one cell.
    if (!spanned || index.column() == 2) {
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    }
    painter->restore();
  }

 private:
  QTreeView* tree_;
};

}  // namespace

TTraceModel::TTraceModel(const SessionContext& ctx, QObject* parent)
    : TFlatTreeModel(parent), ctx_(ctx) {}

// Row r shows entry count - 1 - r.
void TTraceModel::Fill() {
  beginResetModel();
  count_ = ctx_.slTrasser.Count();
  std::vector<uint16_t> counts(static_cast<size_t>(count_));
  for (int r = 0; r < count_; ++r) {
    const TEventData* e = ctx_.slTrasser.Object(count_ - 1 - r);
    // The count is stored as uint16_t, so an entry with more than 65535 values shows only the
    // first 65535. A null entry, or one without ExData, gets no value lines.
    counts[static_cast<size_t>(r)] =
        static_cast<uint16_t>(e && e->ExData ? std::min(e->ExData->Count(), 0xFFFF) : 0);
  }
  SetRows(std::move(counts));
  endResetModel();
}

void TTraceModel::Clear() {
  beginResetModel();
  count_ = 0;
  SetRows({});
  endResetModel();
}

int TTraceModel::columnCount(const QModelIndex&) const {
  return 3;
}

QVariant TTraceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // line is the row number, and child is the value line within it, or -1 for the row's own line.
  const int line = RowOfLine(index.row());
  const int child = ChildOfLine(index.row());
  const TEventData* e = line >= 0 ? ctx_.slTrasser.Object(count_ - 1 - line) : nullptr;
  if (!e) return {};
  if (child < 0) {
    if (index.column() == 0) return QString::fromStdString(JournalTimeText(e->DateTime));
    if (index.column() == 1) return QString::fromUtf8(e->Name.data(), qsizetype(e->Name.size()));
    // Column 2 of a row line stays empty; the delegate draws column 1's name across it.
    return {};
  }
  const TExData* ex = e->ExData ? e->ExData->Object(child) : nullptr;
  if (!ex) return {};
  if (index.column() == 1) return QString::fromUtf8(ex->Name.data(), qsizetype(ex->Name.size()));
  if (index.column() == 2) return QString::fromUtf8(ex->Text.data(), qsizetype(ex->Text.size()));
  return {};
}

QVariant TTraceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("Время");
  if (section == 1) return QStringLiteral("Событие");
  // The third column has no caption; it holds the value texts and the end of the spanned names.
  return QString();
}

TFrameTrace::TFrameTrace(const SessionContext& ctx, QWidget* parent)
    : QWidget(parent),
      ctx_(ctx),
      model_(new TTraceModel(ctx, this)),
      tree_(new TFlatTreeView(this)) {
  tree_->setModel(model_);
  tree_->setItemDelegate(new TGridDelegate(tree_));
  tree_->setUniformRowHeights(true);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setAllColumnsShowFocus(true);
  QPalette p = tree_->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  tree_->setPalette(p);
  // The time text has its 150 pixels beside the tree's indentation.
  tree_->header()->resizeSection(0, 150 + tree_->indentation());
  tree_->header()->resizeSection(1, 418);
  tree_->header()->setStretchLastSection(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
}

// Filling waits while the page is hidden: the model is emptied now and showEvent fills it, so a
// hidden page doesn't build rows it may never show.
void TFrameTrace::Fill() {
  model_->Clear();
  fillPending_ = true;
  if (isVisible()) FillModel();
}

void TFrameTrace::Clear() {
  model_->Clear();
  // Dropping the pending flag keeps a later show from filling a cleared page.
  fillPending_ = false;
}

int TFrameTrace::RowCount() const {
  // While the fill waits, the session's entry count stands in for the rows Fill would make, one
  // per entry.
  return fillPending_ ? ctx_.slTrasser.Count() : model_->RowCount();
}

void TFrameTrace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (fillPending_) FillModel();
}

void TFrameTrace::FillModel() {
  // The flag is cleared before filling, so later shows don't fill again.
  fillPending_ = false;
  model_->Fill();
}

}  // namespace kalmet::shell
