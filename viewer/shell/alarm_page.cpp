/*
 * Builds the alarm page: two read-only two-column tables side by side in a splitter, the left one
 * listing the alarm log's records and the right one the context of the selected record. Reload
 * refills the record list from the log and selects the first row; the resulting change of current
 * cell fills the parameter list through RecordListSelectItem.
 */
#include "alarm_page.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "journal/alarm_log.h"

namespace kalmet::shell {
namespace {

// Creates a table with no rows and no parent; Group's layout later reparents it. Rows are the font
// height plus 6 pixels, and single whole-row selection lets one row stand for one record.
QTableWidget* ReportList(const QString& first, const QString& second) {
  auto* list = new QTableWidget(0, 2);
  list->setHorizontalHeaderLabels({first, second});
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setStretchLastSection(true);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setShowGrid(true);
  list->setWordWrap(false);
  list->setFont(QFont(QStringLiteral("Arial")));
  return list;
}

QWidget* Group(const QString& caption, QWidget* content) {
  auto* box = new QGroupBox(caption);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(content);
  return box;
}

// Sets the row count first, then creates an item for both columns of each line; setItem replaces
// any item already at that cell.
void Fill(QTableWidget* list, const std::vector<TAlarmLine>& lines) {
  list->setRowCount(static_cast<int>(lines.size()));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const TAlarmLine& l = lines[static_cast<size_t>(i)];
    list->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(l.Caption)));
    list->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(l.Value)));
  }
}

// The first column takes its contents' width; the second fills the rest.
void AutoSize(QTableWidget* list, int minimum, int maximum) {
  list->resizeColumnToContents(0);
  // Adds 12 pixels of padding, then bounds the width: content of 80 with minimum 50 and maximum
  // 1000 gives 92.
  list->setColumnWidth(0, std::clamp(list->columnWidth(0) + 12, minimum, maximum));
}

}  // namespace

TAlarmPage::TAlarmPage(TAlarmLog& log, QWidget* parent)
    : QWidget(parent),
      log_(log),
      recordList_(ReportList(QStringLiteral("Авария"), QStringLiteral("Время"))),
      paramList_(ReportList(QStringLiteral("Параметр"), QStringLiteral("Значение"))) {
  recordList_->setObjectName(QStringLiteral("RecordList"));
  paramList_->setObjectName(QStringLiteral("ParamList"));
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(Group(QStringLiteral(" Список аварий "), recordList_));
  splitter->addWidget(Group(QStringLiteral(" Расшифровка контекста аварии "), paramList_));
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  // Only a move to a different valid row fills the context; row -1 comes when the current cell is
  // cleared, as Reload does first.
  connect(recordList_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previous, int) {
            if (row != previous && row >= 0) RecordListSelectItem(row);
          });
}

void TAlarmPage::Reload() {
  // Clearing the current cell first makes the later selectRow(0) a real change of row, so the
  // context is filled even when row 0 was current before.
  recordList_->setCurrentCell(-1, -1);
  paramList_->setRowCount(0);
  Fill(recordList_, log_.Records());
  // Bounds of 0 and 100000 leave the first column at its content width plus padding.
  AutoSize(recordList_, 0, 100000);
  if (recordList_->rowCount() > 0) recordList_->selectRow(0);
}

void TAlarmPage::RecordListSelectItem(int row) {
  paramList_->setRowCount(0);
  // The table row is passed to the log as the record index, so the record list rows must keep the
  // order of log_.Records().
  Fill(paramList_, log_.Context(row));
  AutoSize(paramList_, 50, 1000);
}

}  // namespace kalmet::shell
