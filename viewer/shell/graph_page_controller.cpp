/*
 * Builds one view for each window page that carries a graph page, then routes the window's graph
 * actions, their keys, tool bar proxies, mark clicks and status read-outs to those views. Attach
 * must run before actions or fills are used, since it stores the tab widget, status label, message
 * box and the two start-record actions. Filling follows Clear, AfterOpen and StartFills: AfterOpen
 * queues the shown pages with the current one first, and StartFills drains the queue one page per
 * event-loop turn. Each turn compares a generation counter that Clear bumps, so fills queued for
 * an earlier open are dropped.
 */
#include "graph_page_controller.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <string_view>

#include "chart_view.h"
#include "custom_graph_box.h"
#include "engine.h"
#include "graph_page_view.h"
#include "graphs/custom_graph_data.h"
#include "graphs/graph_pages.h"
#include "graphs/graph_store.h"
#include "graphs/page_table.h"
#include "graphs/start_graphs.h"
#include "session/file_log.h"

namespace kalmet::shell {

using graphs::TGraphPage;
using graphs::TGraphPageView;

namespace {

// Turns the page enum into the index for views_ and filled_, which hold five entries each, so
// every TGraphPage value must be below five.
int Slot(TGraphPage page) {
  return static_cast<int>(page);
}

// The window's graph actions, each with the key that runs it on a graph page.
struct TGraphKey {
  const char* action;
  QKeySequence key;
};

}  // namespace

TGraphPageController::TGraphPageController(TEngine& engine, QWidget* parent)
    : QObject(parent), engine_(engine) {
  // Pages without a graph get no view; each view is parented to the window widget, so Qt deletes
  // it with that widget.
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    if (!p.Graph) continue;
    const TGraphPage page = *p.Graph;
    auto* view = new TGraphPageView(page, parent);
    views_[Slot(page)] = view;
    // The lambdas capture the view, so the handler knows whose Marks list the index refers to.
    connect(view, &TGraphPageView::MarkClicked, this,
            [this, view](int mark) { MarkClicked(view, mark); });
    connect(view, &TGraphPageView::MarkOpened, this,
            [this, view](int mark) { MarkOpened(view, mark); });
    // The fitting mode is one for all pages.
    connect(view, &TGraphPageView::WholeFitToggled, this, [this](bool whole) {
      // Pushes the new mode onto every view, including the one that sent it, so the pages never
      // disagree.
      for (TGraphPageView* v : views_) v->SetWholeFit(whole);
    });
  }
}

TGraphPageView* TGraphPageController::View(TGraphPage page) const {
  return views_[Slot(page)];
}

int TGraphPageController::PageIndex(TGraphPage page) {
  return graphs::PageInfo(page).Index;
}

TGraphPageView* TGraphPageController::ViewAt(int pageIndex) const {
  // Bounds-checks before the cast to TPage; a page such as the journal has no Graph and yields
  // null.
  if (pageIndex < 0 || pageIndex >= kPageCount) return nullptr;
  const auto& graph = graphs::PageInfo(static_cast<TPage>(pageIndex)).Graph;
  return graph ? View(*graph) : nullptr;
}

TGraphPageView* TGraphPageController::CurrentView() const {
  // Null until Attach has set pages_.
  return pages_ ? ViewAt(pages_->currentIndex()) : nullptr;
}

// Looks up acGraphPrev_ and acGraphNext_ and disables both at the end, so the lookup must find
// them; start fills enable them later through UpdateStartActions.
void TGraphPageController::Attach(QTabWidget* pages, QLabel* status, TMessageBox box,
                                  const TActionLookup& action) {
  pages_ = pages;
  status_ = status;
  box_ = std::move(box);
  acGraphPrev_ = action("acGraphPrev");
  acGraphNext_ = action("acGraphNext");
  for (TGraphPageView* v : views_) {
    // Every view writes into the one shared status label.
    connect(v, &TGraphPageView::StatusText, status_, &QLabel::setText);
  }
  const TGraphKey keys[] = {
      {"acGraphPageFirst", QKeySequence(Qt::CTRL | Qt::Key_Home)},
      {"acGraphPagePrev", QKeySequence(Qt::CTRL | Qt::Key_Left)},
      {"acGraphPageNext", QKeySequence(Qt::CTRL | Qt::Key_Right)},
      {"acGraphPageLast", QKeySequence(Qt::CTRL | Qt::Key_End)},
      {"acGraphUnzoom", QKeySequence(Qt::CTRL | Qt::Key_0)},
      // Ctrl+Up and Ctrl+Down zoom in time (the pages' own keys).
      {"acGraphUpDown", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)},
      {"acGraphLeftRight", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)},
      {"acGraphPrev", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
      {"acGraphNext", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
  };
  // Actions the lookup cannot find are skipped. For each found one, the key is shown in its
  // tooltip (a tooltip "X" with Ctrl+0 becomes "X (Ctrl+0)") and a shortcut is added to every
  // view. WidgetWithChildrenShortcut means a key fires only while focus is inside that graph page.
  for (const TGraphKey& k : keys) {
    QAction* a = action(k.action);
    if (!a) continue;
    connect(a, &QAction::triggered, this, [this, name = k.action] { RunAction(name); });
    a->setToolTip(a->toolTip() + QStringLiteral(" (") + k.key.toString(QKeySequence::NativeText) +
                  QLatin1Char(')'));
    // The keys act on the graph pages only, so the journal keeps its own.
    for (TGraphPageView* v : views_) {
      auto* s = new QShortcut(k.key, v);
      s->setContext(Qt::WidgetWithChildrenShortcut);
      // Checks isEnabled, so a key does nothing while its action is disabled.
      connect(s, &QShortcut::activated, a, [a] {
        if (a->isEnabled()) a->trigger();
      });
    }
  }
  // The page tool bars start with the window's graph actions.
  struct TButton {
    const char* action;
    const char* text;
  };
  // Inserted in table order before the page's first existing action, so these buttons come ahead
  // of the page's own ones.
  const TButton paging[] = {{"acGraphPageFirst", "|<"},         {"acGraphPagePrev", "<"},
                            {"acGraphPageNext", ">"},           {"acGraphPageLast", ">|"},
                            {"acGraphUnzoom", "Стандарт"},      {"acGraphUpDown", "По вертикали"},
                            {"acGraphLeftRight", "Весь период"}};
  for (TGraphPageView* v : views_) {
    QToolBar* bar = v->ToolBar();
    // Null when the bar is empty; insertAction then appends.
    QAction* before = bar->actions().isEmpty() ? nullptr : bar->actions().front();
    auto insert = [&](const char* name, const char* text) {
      QAction* a = action(name);
      if (!a) return;
      // The proxy belongs to the bar and mirrors the window action's tooltip and enabled state, so
      // one action serves every page's button.
      auto* proxy = new QAction(QString::fromUtf8(text), bar);
      proxy->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
      proxy->setToolTip(a->toolTip());
      if (std::string_view(name) == "acGraphUpDown") {
        // Down: the value axes fit the visible data after every move in time (pressing it
        // fits them now); up: they stay as they are.
        proxy->setCheckable(true);
        // Starts in the view's current AutoFit state.
        proxy->setChecked(v->AutoFit());
        proxy->setToolTip(a->toolTip() +
                          QStringLiteral("; нажата — после листания и масштабирования"));
        // Checking runs the window action, which RunAction turns into whole fit off on every page,
        // auto fit on and an aligned window. Unchecking only switches this view's auto fit off.
        connect(proxy, &QAction::triggered, a, [a, v](bool checked) {
          if (checked)
            a->trigger();
          else
            v->SetAutoFit(false);
        });
        // Keeps the button in step when the view changes auto fit on its own.
        connect(v, &TGraphPageView::AutoFitToggled, proxy, &QAction::setChecked);
      } else {
        connect(proxy, &QAction::triggered, a, &QAction::trigger);
      }
      // Enabled state is copied now and on every later change.
      connect(a, &QAction::enabledChanged, proxy, &QAction::setEnabled);
      proxy->setEnabled(a->isEnabled());
      bar->insertAction(before, proxy);
    };
    // Start-record stepping goes first, and only on the start page.
    if (v->Page() == TGraphPage::Start) {
      insert("acGraphPrev", "Пред. график");
      insert("acGraphNext", "След. график");
    }
    // The measurement chart page gets only the unzoom button; the other pages get the whole paging
    // set.
    if (v->Page() != TGraphPage::Common) {
      for (const TButton& b : paging) insert(b.action, b.text);
    } else {
      insert("acGraphUnzoom", "Стандарт");
    }
    // The separator sits between the inserted buttons and the page's own ones.
    bar->insertSeparator(before);
  }
  // The custom graph selector of the archive page.
  customBox_ = new TCustomGraphBox(View(TGraphPage::Archive)->ToolBar());
  View(TGraphPage::Archive)->ToolBar()->addWidget(customBox_);
  connect(customBox_, &TCustomGraphBox::Chosen, this, [this] { CustomGraphChosen(); });
  acGraphPrev_->setEnabled(false);
  acGraphNext_->setEnabled(false);
  // Activating or leaving the window erases the crosshairs.
  pages->window()->installEventFilter(this);
}

// Returns the base result, so the window still receives every event it watches.
bool TGraphPageController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
    for (TGraphPageView* v : views_) v->ForgetCrosses();
  }
  return QObject::eventFilter(watched, event);
}

void TGraphPageController::RunAction(const char* name) {
  TGraphPageView* v = CurrentView();
  const std::string a = name;
  // Start stepping runs whatever page is current.
  if (a == "acGraphPrev" || a == "acGraphNext") {
    StartStep(a == "acGraphNext");
    return;
  }
  // Whole fit is cleared on every page before the measurement chart check, so this happens even on
  // that page.
  if (a == "acGraphUpDown") {
    // The window fitting mode for every page; the page's values follow its moves again.
    for (TGraphPageView* view : views_) view->SetWholeFit(false);
    if (v) v->SetAutoFit(true);
  }
  // With no graph page current, or on the measurement chart, only unzoom applies, and there it
  // takes no chart.
  if (!v || v->Page() == TGraphPage::Common) {
    if (v && a == "acGraphUnzoom") v->UndoZoom();
    return;
  }
  if (a == "acGraphPageFirst")
    v->First();
  else if (a == "acGraphPagePrev")
    v->Prev();
  else if (a == "acGraphPageNext")
    v->Next();
  else if (a == "acGraphPageLast")
    v->Last();
  else if (a == "acGraphUnzoom")
    // The hourly page undoes with its pressure chart, the others with their reference chart.
    v->UndoZoom(v->Page() == TGraphPage::Hour
                    ? v->FindChart(graphs::PageInfo(TGraphPage::Hour).Charts.back().Name)
                    : v->RefChart());
  else if (a == "acGraphUpDown")
    v->AlignWindow();
  else if (a == "acGraphLeftRight")
    v->Auto();
}

// Bumping generation_ makes a pending RunNextFill return at once: a fill armed with 3 sees 4 after
// Clear.
void TGraphPageController::Clear() {
  ++generation_;
  queue_.clear();
  filled_.fill(false);
  startRecord_ = 0;
  // Every open starts without a custom graph.
  if (customBox_) customBox_->Load(engine_.dicts.CustomGraphs.get());
  for (TGraphPageView* v : views_) v->Clear();
  View(TGraphPage::Start)->SetTitleText({});
  // The null checks let Clear run before Attach.
  if (acGraphPrev_) acGraphPrev_->setEnabled(false);
  if (acGraphNext_) acGraphNext_->setEnabled(false);
}

// Keeps generation_, so a fill armed earlier in the same generation could still run; the queue is
// rebuilt. With Archive current the order is Archive, Hour, Five, Common, Start, keeping only the
// pages PageShown accepts.
void TGraphPageController::AfterOpen() {
  const SessionContext& ctx = engine_.ctx;
  queue_.clear();
  // The graph page of the session becomes the current page (none for the measurement chart).
  if (const auto page = graphs::SessionGraphPage(ctx); page && pages_) {
    pages_->setCurrentIndex(PageIndex(*page));
  }
  TGraphPageView* current = CurrentView();
  // The current page is queued only when the session shows it.
  if (current && graphs::PageShown(ctx, current->Page())) queue_.push_back(current->Page());
  for (TGraphPage page : {TGraphPage::Hour, TGraphPage::Five, TGraphPage::Archive,
                          TGraphPage::Common, TGraphPage::Start}) {
    if (current && page == current->Page()) continue;
    if (graphs::PageShown(ctx, page)) queue_.push_back(page);
  }
}

// A zero-delay single shot runs only after control returns to the event loop; the generation
// captured now ties the fill to this open.
void TGraphPageController::StartFills() {
  if (queue_.empty()) return;
  const int generation = generation_;
  QTimer::singleShot(0, this, [this, generation] { RunNextFill(generation); });
}

// One page per turn lets input and painting through between fills; the timer re-arms itself while
// pages remain.
void TGraphPageController::RunNextFill(int generation) {
  if (generation != generation_ || queue_.empty()) return;
  const TGraphPage page = queue_.front();
  queue_.erase(queue_.begin());
  FillPage(page);
  if (!queue_.empty()) {
    QTimer::singleShot(0, this, [this, generation] { RunNextFill(generation); });
  }
}

void TGraphPageController::FinishFills() {
  const int generation = generation_;
  while (!queue_.empty() && generation == generation_) RunNextFill(generation);
}

bool TGraphPageController::Filled(TGraphPage page) const {
  return filled_[Slot(page)];
}

void TGraphPageController::FillPage(TGraphPage page) {
  SessionContext& ctx = engine_.ctx;
  TGraphPageView* view = View(page);
  // The fill blocks, so the cursor and status text are set, and the host pumped, before it starts.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ctx.Host.Status(graphs::PageInfo(page).FillStatus);
  ctx.Host.Pump();
  // On an exception the page stays unfilled, but cursor, status and PageFilled are still handled
  // below.
  try {
    graphs::TPageFillOptions options;
    options.FragmentFrom = ctx.sFragmentFrom;
    options.FragmentTo = ctx.sFragmentTo;
    // Only the start page uses the stored record; after Clear it is 0.
    options.StartRecord = page == TGraphPage::Start ? startRecord_ : 0;
    if (page == TGraphPage::Archive && customBox_) options.CustomName = customBox_->ChosenName();
    graphs::TPageModel model = graphs::FillGraphPage(ctx, engine_.dicts, page, options);
    // Read before the move, since the model is gone afterwards.
    const int startCurrent = model.StartCurrent;
    const double startTime = model.StartTime;
    // The page takes the series over; a million points are not copied again.
    view->SetModel(std::move(model));
    if (page == TGraphPage::Start) {
      startRecord_ = startCurrent;
      // A date title is shown only when a start record is current (above 0).
      view->SetTitleText(startCurrent > 0 ? TGraphPageView::DateTimeText(startTime) : QString());
      UpdateStartActions();
    }
    if (page == TGraphPage::Common) {
      // "Uab", "Ubc" and "Uca" are ticked after every open.
      for (int s : {0, 1, 2}) view->SetCommonSeries(s, true);
    }
    // Reached only after a fill that did not throw.
    filled_[Slot(page)] = true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[FillGraphPage] Exception: ") + e.what());
  }
  ctx.Host.Status({});
  QApplication::restoreOverrideCursor();
  emit PageFilled(page);
}

void TGraphPageController::CustomGraphChosen() {
  // Before the first fill, the queued fill picks up the choice through options.CustomName, so only
  // a filled, shown archive page is refilled here.
  if (!graphs::PageShown(engine_.ctx, TGraphPage::Archive) || !filled_[Slot(TGraphPage::Archive)]) {
    return;
  }
  // Disabled during the refill, so no other graph can be chosen mid-fill.
  customBox_->setEnabled(false);
  FillPage(TGraphPage::Archive);
  customBox_->setEnabled(true);
}

void TGraphPageController::UpdateStartActions() {
  const graphs::TGraphStore* store = graphs::FindGraphStore(engine_.ctx);
  const graphs::TStartGraphs* table = store ? &store->Start : nullptr;
  const bool several = table && table->Count() > 1;
  // A neighbour record of 0 means none; with one record or fewer, both actions stay off.
  acGraphPrev_->setEnabled(several && table->PrevRecord() != 0);
  acGraphNext_->setEnabled(several && table->NextRecord() != 0);
}

void TGraphPageController::StartStep(bool next) {
  // Checked with FindGraphStore first, because GraphStore is then used for a writable table.
  if (!graphs::FindGraphStore(engine_.ctx)) return;
  graphs::TStartGraphs* table = &graphs::GraphStore(engine_.ctx).Start;
  if (table->Count() == 0) return;
  const int r = next ? table->NextRecord() : table->PrevRecord();
  if (r == 0) return;
  table->SetCurrent(r);
  startRecord_ = r;
  FillPage(TGraphPage::Start);
  // After the refill, the start page's scroll bar is left disabled.
  View(TGraphPage::Start)->ScrollBar()->setEnabled(false);
}

int TGraphPageController::RefillForPeriod() {
  const auto session = graphs::SessionGraphPage(engine_.ctx);
  // -1 tells the caller no page was activated.
  if (!session) return -1;
  const TGraphPage page = *session;
  if (pages_) pages_->setCurrentIndex(PageIndex(page));
  FillPage(page);
  View(page)->AlignWindow();
  return PageIndex(page);
}

std::optional<std::pair<std::string, std::string>> TGraphPageController::FragmentKeys() const {
  const SessionContext& ctx = engine_.ctx;
  // Protocols 1 and 2 take their limits from the archive page, the others from the five-minute
  // page.
  const bool archive = ctx.iProtocol == 1 || ctx.iProtocol == 2;
  const TGraphPageView* v = View(archive ? TGraphPage::Archive : TGraphPage::Five);
  graphs::TChartView* ref = v->RefChart();
  // No limits without a shown reference chart with data.
  if (!ref || !ref->Chart().Shown || !v->HasData()) return std::nullopt;
  const auto series = ref->FitSeries();
  if (series.empty() || series[0].Points.empty()) return std::nullopt;
  const graphs::TXRange w = v->Window();
  // The window's ends are turned back into keys, and the first and last point inside them give the
  // X limits.
  const auto vis = graphs::VisibleIndexes(series[0].Points, {v->FromKey(w.Min), v->FromKey(w.Max)});
  if (!vis) return std::nullopt;
  double a = series[0].Points[vis->First].X, b = series[0].Points[vis->Last].X;
  if (archive) {
    // The custom chart widens the limits to its own visible points.
    if (graphs::TChartView* custom = v->FindChart(graphs::kCustomChart);
        custom && custom->Chart().Shown) {
      const auto cs = custom->FitSeries();
      if (!cs.empty() && !cs[0].Points.empty()) {
        if (const auto cv =
                graphs::VisibleIndexes(cs[0].Points, {v->FromKey(w.Min), v->FromKey(w.Max)})) {
          a = std::min(a, cs[0].Points[cv->First].X);
          b = std::max(b, cs[0].Points[cv->Last].X);
        }
      }
    }
  }
  // Each X becomes a key in the session protocol's form, and its text is returned.
  return std::make_pair(graphs::XToKey(a, ctx.iProtocol).Text(),
                        graphs::XToKey(b, ctx.iProtocol).Text());
}

void TGraphPageController::MarkClicked(TGraphPageView* view, int mark) {
  // Out-of-range indexes are ignored.
  if (mark >= 0 && mark < static_cast<int>(view->Model().Marks.size())) {
    emit MarkSelected(view->Model().Marks[mark].JournalIndex);
  }
}

void TGraphPageController::MarkOpened(TGraphPageView* view, int mark) {
  const QString text = view->MarkBoxText(mark);
  // Does nothing for a mark without text or when no message box was given.
  if (text.isEmpty() || !box_) return;
  box_(text, view->MarkBoxCaption());
}

void TGraphPageController::ShowEventTime(std::optional<double> x) {
  // The cursor is removed from every page and then set only on the current one; an empty x just
  // clears.
  for (TGraphPageView* v : views_) v->SetCursor(std::nullopt);
  TGraphPageView* v = CurrentView();
  if (!v || !x) return;
  v->SetCursor(x);
}

}  // namespace kalmet::shell
