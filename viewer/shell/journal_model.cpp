/*
 * Serves the journal view from a TJournalRows, reading cells only when the view asks. Every change
 * of the rows runs inside a model reset, so the view rereads everything. SetCounts gives the
 * flat-tree base one value-line count per shown row. data maps each flat line through RowOfLine
 * and ChildOfLine to a row and, for a value line, its child. While cleared_ is set, the model has
 * one column, captioned with the time.
 */
#include "journal_model.h"

#include <algorithm>

namespace kalmet::shell {

TJournalModel::TJournalModel(QObject* parent) : TFlatTreeModel(parent) {}

void TJournalModel::Clear() {
  beginResetModel();
  rows_.Clear();
  // Empty counts are set directly, since no rows are left to count.
  SetRows({});
  cleared_ = true;
  endResetModel();
}

void TJournalModel::Build(const SessionContext& ctx, TJournalMode mode, TJournalOrder order,
                          std::string_view lower, std::string_view upper) {
  beginResetModel();
  rows_.Build(ctx, mode, order, lower, upper);
  SetCounts();
  cleared_ = false;
  endResetModel();
}

void TJournalModel::ShowOnly(const std::vector<int>& builtRows) {
  beginResetModel();
  rows_.ShowOnly(builtRows);
  SetCounts();
  endResetModel();
}

void TJournalModel::ShowAll() {
  beginResetModel();
  rows_.ShowAll();
  SetCounts();
  endResetModel();
}

void TJournalModel::SetCounts() {
  std::vector<uint16_t> counts(static_cast<size_t>(rows_.Count()));
  for (int i = 0; i < rows_.Count(); ++i) {
    // Counts are capped to fit uint16_t: a row with 70000 values shows only 65535 value lines.
    counts[static_cast<size_t>(i)] = static_cast<uint16_t>(std::min(rows_.ChildCount(i), 0xFFFF));
  }
  SetRows(std::move(counts));
}

QColor TJournalModel::RecordColor(uint32_t color) {
  // The low byte is red, then green, then blue: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

int TJournalModel::columnCount(const QModelIndex&) const {
  return cleared_ ? 1 : static_cast<int>(rows_.Columns().size());
}

QVariant TJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int top = RowOfLine(index.row());
  const TEventData* record = rows_.Record(top);
  if (!record) return {};
  const int child = ChildOfLine(index.row());
  // A negative child marks the event's own line; a value line shows its text in column 1 only.
  const bool value = child >= 0;
  const bool sample = !value && rows_.IsSample(top);
  switch (role) {
    case Qt::DisplayRole:
      if (value) {
        return index.column() == 1 ? QString::fromStdString(rows_.ChildText(top, child))
                                   : QString();
      }
      // An event line shows its name in column 1 and leaves later columns empty; sample lines and
      // column 0 come from Cell.
      if (!sample && index.column() >= 1) {
        return index.column() == 1
                   ? QString::fromUtf8(record->Name.data(), qsizetype(record->Name.size()))
                   : QString();
      }
      return QString::fromStdString(rows_.Cell(top, index.column()));
    case KindRole:
      return value ? kValue : sample ? kSample : kEvent;
    case ColorRole:
      return RecordColor(record->Color);
    default:
      return {};
  }
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // While cleared, only section 0 has a caption, matching the single column.
  if (cleared_) return section == 0 ? QStringLiteral(" Время") : QVariant();
  const auto& columns = rows_.Columns();
  if (section < 0 || section >= static_cast<int>(columns.size())) return {};
  return QString::fromStdString(columns[static_cast<size_t>(section)].caption);
}

}  // namespace kalmet::shell
