// The window's pages saved as pictures, to look at the window without a display.
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>

#include "custom_graph_screenshots.h"
#include "frame_journal.h"
#include "frame_trace.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "journal_graph_link.h"
#include "main_window.h"
#include "pie_page.h"
#include "qt_text.h"
#include "setup_pages.h"

namespace kalmet::shell {

bool TMainWindow::SaveScreenshots(const QString& folder) {
  // The pages point into the session while it is being read.
  if (loading_) return false;
  QDir().mkpath(folder);
  auto shot = [&](const QString& name) {
    QCoreApplication::processEvents();
    grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
  };
  pageControl_->setCurrentIndex(kPageJournal);
  frameJournal_->SetMode(TJournalMode::kAll);
  shot(QStringLiteral("journal_all"));
  // The search filtering the rows.
  frameJournal_->SearchField()->setText(QStringLiteral("пуск"));
  frameJournal_->RunSearch();
  shot(QStringLiteral("journal_search"));
  frameJournal_->SearchField()->clear();
  frameJournal_->RunSearch();
  frameJournal_->SetMode(TJournalMode::kEvents);
  shot(QStringLiteral("journal_events"));
  frameJournal_->SetMode(TJournalMode::kStops);
  shot(QStringLiteral("journal_stops"));
  frameJournal_->SetMode(TJournalMode::kAll);
  SavePieScreenshots(*piePage_, [&](const QString& name) {
    pageControl_->setCurrentIndex(kPagePie);
    shot(name);
  });
  pageControl_->setCurrentIndex(kPageSetups);
  shot(QStringLiteral("setups"));
  if (pageControl_->isTabVisible(kPageAlarms)) {
    pageControl_->setCurrentIndex(kPageAlarms);
    shot(QStringLiteral("alarms"));
  }
  if (frameTrace_->RowCount() > 0) {
    ToggleTrace();
    shot(QStringLiteral("trace"));
    ToggleTrace();
  }
  // The graph pages the session shows, filled.
  graphs_->FinishFills();
  for (const graphs::TPageInfo& g : graphs::Pages()) {
    if (!g.Graph || !graphs::PageShown(engine_.ctx, g.Index)) continue;
    graphs::TGraphPageView* view = graphs_->View(*g.Graph);
    if (!view->HasData() && g.Index == kPageGraphStart) continue;
    pageControl_->setCurrentIndex(g.Index);
    // The bars are off by default; the picture shows them with the marks.
    auto* bars = view->findChild<QToolButton*>(QStringLiteral("BarsStartStop"));
    auto* power = view->findChild<QToolButton*>(QStringLiteral("BarsOnOff"));
    if (bars) bars->setChecked(true);
    if (power) power->setChecked(true);
    shot(QStringLiteral("graphs_") + QString::fromLatin1(g.Name));
    if (bars) bars->setChecked(false);
    if (power) power->setChecked(false);
    // The tracker reading every chart, the moment under the axis, the read-out below.
    if (view->TrackAt(0.6)) {
      shot(QStringLiteral("graphs_") + QString::fromLatin1(g.Name) + QStringLiteral("_tracker"));
    }
    view->TrackAt(std::nullopt);
  }
  // The custom graph of the archive page at Debug 0 and 1.
  if (graphs::PageShown(engine_.ctx, kPageGraphArchive)) {
    pageControl_->setCurrentIndex(kPageGraphArchive);
    SaveCustomGraphScreenshots(
        engine_.ctx, *graphs_->CustomGraphBox(), *graphs_->View(graphs::TGraphPage::Archive),
        [this] { graphs_->CustomGraphChosen(); }, shot);
  }
  // A marked event of the graph page as the graphs' cursor line (Ctrl+G from the journal).
  if (const auto period = graphs::SessionGraphPage(engine_.ctx)) {
    const int page = graphs::PageInfo(*period).Index;
    const std::vector<graphs::TMark>& marks = graphs_->View(*period)->Model().Marks;
    const TEventData* event =
        marks.empty()
            ? nullptr
            : engine_.ctx.Journal.GetEvent(static_cast<int>(marks[marks.size() / 2].JournalIndex));
    pageControl_->setCurrentIndex(kPageJournal);
    if (event && frameJournal_->SelectRecord(event)) {
      link_->GoToGraphs();
      if (pageControl_->currentIndex() == page) shot(QStringLiteral("graphs_linked"));
    }
  }
  pageControl_->setCurrentIndex(kPageJournal);
  // The about box as the user sees it.
  QMessageBox about(QMessageBox::Information, QStringLiteral("О программе"), BoxText(AboutText()),
                    QMessageBox::Ok, this);
  about.show();
  QCoreApplication::processEvents();
  about.grab().save(QDir(folder).filePath(QStringLiteral("about.png")));
  return true;
}

bool TMainWindow::SaveCompareScreenshot(const QString& folder) {
  if (loading_ || !setupPages_->Comparison()) return false;
  QDir().mkpath(folder);
  pageControl_->setCurrentIndex(kPageSetups);
  QCoreApplication::processEvents();
  return grab().save(QDir(folder).filePath(QStringLiteral("compare_setups.png")));
}

}  // namespace kalmet::shell
