#include "custom_graph_control.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "chart_view.h"
#include "custom_graph_box.h"
#include "engine.h"
#include "graph_page_view.h"
#include "graphs/custom_graph_data.h"
#include "session/file_log.h"

namespace kalmet::shell {

TCustomGraphControl::TCustomGraphControl(TEngine& engine, graphs::TGraphPageView& archive,
                                         QObject* parent)
    : QObject(parent),
      engine_(engine),
      archive_(archive),
      box_(new TCustomGraphBox()),
      action_(new QWidgetAction(this)) {
  // The action owns the combo box: the chart row of the page is rebuilt with each fill, and
  // a rebuilt row lets go of the action without deleting it.
  auto* holder = new QWidget();
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(12, 0, 4, 0);
  row->setSpacing(4);
  auto* label = new QLabel(QStringLiteral("&График:"), holder);
  label->setBuddy(box_);
  row->addWidget(label);
  row->addWidget(box_);
  action_->setDefaultWidget(holder);
  Place();
  connect(box_, &TCustomGraphBox::Chosen, this, &TCustomGraphControl::Refill);
}

void TCustomGraphControl::UpdateCross() {
  // The crosshair of the custom chart is offered only while a custom graph is shown.
  auto* cross = archive_.findChild<QToolButton*>(QStringLiteral("CrossButton"));
  const graphs::TChartView* chart = archive_.FindChart(graphs::kCustomChart);
  const bool shown = chart && chart->Chart().Shown && box_->ChosenGraph() != nullptr;
  if (!cross) return;
  if (!shown && cross->isChecked()) archive_.SetCrossActive(false);
  cross->setEnabled(shown);
}

void TCustomGraphControl::Place() {
  // Last on the row of chart check boxes, where there is room for it.
  if (auto* bar = archive_.findChild<QToolBar*>(QStringLiteral("ChartToolBar"))) {
    bar->addAction(action_);
  } else if (QToolBar* bar = archive_.ToolBar()) {
    bar->addAction(action_);
  }
  UpdateCross();
}

void TCustomGraphControl::Load() {
  box_->Load(engine_.dicts.CustomGraphs.get());
}

void TCustomGraphControl::Refill() {
  if (filling_) return;
  graphs::TChartView* chart = archive_.FindChart(graphs::kCustomChart);
  if (!chart) return;
  filling_ = true;
  box_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Only the custom chart is filled again; it carries no bars and no marks.
  graphs::TPageModel model;
  model.Page = archive_.Model().Page;
  model.XKind = archive_.Model().XKind;
  model.Charts.push_back(chart->Chart());
  graphs::TPageFillOptions options;
  options.CustomName = box_->ChosenName();
  try {
    graphs::FillCustomChart(engine_.ctx, engine_.dicts, options, model);
    chart->SetChart(std::move(model.Charts.front()), {}, {});
    Place();
    // The page laid out again and its window reset, the custom chart included.
    archive_.Layout();
    archive_.Auto();
    archive_.AlignWindow();
    chart->replot(QCustomPlot::rpQueuedReplot);
  } catch (const std::exception& e) {
    WriteLog(std::string("[cbCustomGraphChange] Exception: ") + e.what());
  }
  QApplication::restoreOverrideCursor();
  box_->setEnabled(true);
  filling_ = false;
}

bool TCustomGraphControl::SaveScreenshots(const std::function<void(const QString& name)>& shot) {
  graphs::TChartView* chart = archive_.FindChart(graphs::kCustomChart);
  if (!chart) return false;
  const int chosen = box_->currentIndex();
  const int debug = engine_.ctx.iDebug;
  bool saved = false;
  for (int i = 1; i < box_->count() && !saved; ++i) {
    box_->setCurrentIndex(i);
    engine_.ctx.iDebug = 0;
    Refill();
    if (chart->Chart().Series.empty() || chart->Chart().Series.front().Points.empty()) continue;
    shot(QStringLiteral("graphs_archive_custom_debug0"));
    engine_.ctx.iDebug = 1;
    Refill();
    shot(QStringLiteral("graphs_archive_custom_debug1"));
    saved = true;
  }
  engine_.ctx.iDebug = debug;
  box_->setCurrentIndex(chosen);
  Refill();
  return saved;
}

}  // namespace kalmet::shell
