// The period panel: the whole journal and graphs, or the fragment the graph window shows.
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>

#include "frame_journal.h"
#include "graph_page_controller.h"
#include "main_window.h"
#include "session/file_log.h"

namespace kalmet::shell {

void TMainWindow::ShowFullJournal() {
  engine_.ctx.sFragmentFrom.clear();
  engine_.ctx.sFragmentTo.clear();
  RefillForPeriod(QStringLiteral("Полный журнал"), QColor(192, 192, 192));
}

void TMainWindow::ShowJournalFragment() {
  // The fragment is the span of the visible graph window; with no graph chart shown there
  // is none, and nothing changes.
  SessionContext& ctx = engine_.ctx;
  const auto keys = graphs_->FragmentKeys();
  if (!keys) return;
  ctx.sFragmentFrom = keys->first;
  ctx.sFragmentTo = keys->second;
  WriteLog(ctx.sFragmentFrom + " / " + ctx.sFragmentTo);
  if (QString::fromStdString(ctx.sFragmentFrom)
          .compare(QString::fromStdString(ctx.sFragmentTo), Qt::CaseInsensitive) > 0) {
    return;
  }
  RefillForPeriod(QStringLiteral("Фрагмент журнала"), QColor(0, 255, 0));
}

void TMainWindow::RefillForPeriod(const QString& label, const QColor& colour) {
  const SessionContext& ctx = engine_.ctx;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  frameJournal_->SetFragment(ctx.sFragmentFrom, ctx.sFragmentTo);
  frameJournal_->Refill();
  if (pageControl_->currentIndex() == kPageJournal) frameJournal_->Tree()->setFocus();
  graphs_->RefillForPeriod();
  SetPeriodLabel(label, colour);
  QApplication::restoreOverrideCursor();
}

void TMainWindow::SetPeriodLabel(const QString& text, const QColor& colour) {
  periodLabel_->setText(text);
  QPalette p = periodLabel_->palette();
  p.setColor(QPalette::Window, colour);
  periodLabel_->setPalette(p);
}

}  // namespace kalmet::shell
