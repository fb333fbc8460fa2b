#include "frame_trace.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "journal/journal_rows.h"
#include "session/session_context.h"
#include "tree_ids.h"

namespace kalmet::shell {
namespace {

// Cells with grid lines. A line's event text runs over the second and third columns (the
// third holds only the texts of values): each of the two cells draws its share of it.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool spanned = index.column() >= 1 && !index.parent().isValid();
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
    : QAbstractItemModel(parent), ctx_(ctx) {}

void TTraceModel::Fill() {
  beginResetModel();
  count_ = ctx_.slTrasser.Count();
  endResetModel();
}

void TTraceModel::Clear() {
  beginResetModel();
  count_ = 0;
  endResetModel();
}

// Row r shows entry count - 1 - r; a value row hangs below its line (tree_ids).
QModelIndex TTraceModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= 3) return {};
  if (!parent.isValid()) {
    return row < count_ ? createIndex(row, column, tree_ids::Top(row)) : QModelIndex();
  }
  if (!tree_ids::IsTop(parent.internalId()) || row >= rowCount(parent)) return {};
  return createIndex(row, column, tree_ids::Child(parent.row()));
}

QModelIndex TTraceModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || tree_ids::IsTop(child.internalId())) return {};
  const int line = tree_ids::LineOf(child.internalId());
  return createIndex(line, 0, tree_ids::Top(line));
}

int TTraceModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return count_;
  if (!tree_ids::IsTop(parent.internalId()) || parent.column() != 0) return 0;
  const TEventData* e = ctx_.slTrasser.Object(count_ - 1 - parent.row());
  return e && e->ExData ? e->ExData->Count() : 0;
}

Qt::ItemFlags TTraceModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Lets the tree skip value rows and lines without values when it expands the lines.
  if (!tree_ids::IsTop(index.internalId()) || rowCount(index.siblingAtColumn(0)) == 0) {
    f |= Qt::ItemNeverHasChildren;
  }
  return f;
}

int TTraceModel::columnCount(const QModelIndex&) const {
  return 3;
}

QVariant TTraceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const bool value = !tree_ids::IsTop(index.internalId());
  const int line = value ? tree_ids::LineOf(index.internalId()) : index.row();
  const TEventData* e = ctx_.slTrasser.Object(count_ - 1 - line);
  if (!e) return {};
  if (!value) {
    if (index.column() == 0) return QString::fromStdString(JournalTimeText(e->DateTime));
    if (index.column() == 1) return QString::fromStdString(e->Name);
    return {};
  }
  const TExData* ex = e->ExData ? e->ExData->Object(index.row()) : nullptr;
  if (!ex) return {};
  if (index.column() == 1) return QString::fromStdString(ex->Name);
  if (index.column() == 2) return QString::fromStdString(ex->Text);
  return {};
}

QVariant TTraceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("Время");
  if (section == 1) return QStringLiteral("Событие");
  return QString();
}

TFrameTrace::TFrameTrace(const SessionContext& ctx, QWidget* parent)
    : QWidget(parent), model_(new TTraceModel(ctx, this)), tree_(new QTreeView(this)) {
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

void TFrameTrace::Fill() {
  model_->Fill();
  expandPending_ = true;
  if (isVisible()) ExpandLines();
}

void TFrameTrace::Clear() {
  model_->Clear();
  expandPending_ = false;
}

void TFrameTrace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (expandPending_) ExpandLines();
}

// Every line with values is shown open; lines without values are never visited.
void TFrameTrace::ExpandLines() {
  expandPending_ = false;
  tree_->expandAll();
}

}  // namespace kalmet::shell
