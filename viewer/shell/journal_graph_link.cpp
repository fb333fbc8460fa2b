/*
 * Links the journal tree and the graph pages both ways. The constructor wires three triggers:
 * Ctrl+G, active while the journal or any child has focus, calls GoToGraphs; a change of the
 * tree's current line calls JournalEventChanged; a mark picked on a graph calls MarkClicked. Both
 * journal-to-graph paths turn the focused event into a cursor position through EventX, so they
 * place the cursor the same way.
 */
#include "journal_graph_link.h"

#include <QItemSelectionModel>
#include <QShortcut>
#include <QTabWidget>
#include <cmath>

#include "flat_tree.h"
#include "frame_journal.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "graphs/graph_pages.h"
#include "graphs/page_table.h"
#include "session/session_context.h"

namespace kalmet::shell {

using graphs::TGraphPage;

TJournalGraphLink::TJournalGraphLink(const SessionContext& ctx, TFrameJournal* journal,
                                     TGraphPageController* graphs, QTabWidget* pages)
    : QObject(journal), ctx_(ctx), journal_(journal), graphs_(graphs), pages_(pages) {
  auto* go = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), journal);
  go->setContext(Qt::WidgetWithChildrenShortcut);
  connect(go, &QShortcut::activated, this, [this] { GoToGraphs(); });
  // The tree keeps its selection model across refills.
  connect(journal->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { JournalEventChanged(); });
  connect(graphs, &TGraphPageController::MarkSelected, this,
          [this](int64_t index) { MarkClicked(index); });
}

std::optional<double> TJournalGraphLink::EventX(const TEventData& e) const {
  // Version-2 graphs run over record numbers, the others over time.
  const double x =
      ctx_.iProtocol == 2 ? graphs::KeyToX(e.Key, ctx_.iProtocol) : static_cast<double>(e.DateTime);
  // A NaN or zero position gives no value, so such an event clears the cursor line instead of
  // drawing one.
  if (std::isnan(x) || x == 0) return std::nullopt;
  return x;
}

void TJournalGraphLink::JournalEventChanged() {
  const TEventData* e = journal_->Model().Rows().Record(journal_->FocusedRow());
  const std::optional<double> x = e ? EventX(*e) : std::nullopt;
  // With no focused record all three pages lose their cursor; under protocol 2 only the Archive
  // page gets one, and Five and Hour are cleared.
  for (TGraphPage page : {TGraphPage::Five, TGraphPage::Archive, TGraphPage::Hour}) {
    graphs_->View(page)->SetCursor(ctx_.iProtocol == 2 && page != TGraphPage::Archive ? std::nullopt
                                                                                      : x);
  }
}

void TJournalGraphLink::GoToGraphs() {
  const TEventData* e = journal_->Model().Rows().Record(journal_->FocusedRow());
  if (!e) return;
  // The session's graph page with periods (none for the measurement chart).
  const std::optional<TGraphPage> page = graphs::SessionGraphPage(ctx_);
  if (!page) return;
  pages_->setCurrentIndex(TGraphPageController::PageIndex(*page));
  // An event without a usable position still switches the page and clears the cursor there.
  graphs_->View(*page)->SetCursor(EventX(*e));
}

void TJournalGraphLink::MarkClicked(int64_t journalIndex) {
  // Indices outside the journal are ignored; the check comes before the narrowing cast to int.
  if (journalIndex < 0 || journalIndex >= ctx_.Journal.Count()) return;
  const TEventData* e = ctx_.Journal.GetEvent(static_cast<int>(journalIndex));
  if (e) journal_->SelectRecord(e);
}

}  // namespace kalmet::shell
