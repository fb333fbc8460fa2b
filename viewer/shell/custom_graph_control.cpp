#include "custom_graph_control.h"

#include <QApplication>
#include <QLabel>
#include <QToolBar>

#include "chart_view.h"
#include "custom_graph_box.h"
#include "engine.h"
#include "graph_page_view.h"
#include "graphs/custom_graph_data.h"
#include "session/file_log.h"

namespace kalmet::shell {

TCustomGraphControl::TCustomGraphControl(TEngine& engine, graphs::TGraphPageView& archive,
                                         QObject* parent)
    : QObject(parent), engine_(engine), archive_(archive), box_(new TCustomGraphBox(&archive)) {
  if (QToolBar* bar = archive.ToolBar()) {
    bar->addSeparator();
    auto* label = new QLabel(QStringLiteral(" График: "), bar);
    label->setBuddy(box_);
    bar->addWidget(label);
    bar->addWidget(box_);
  }
  connect(box_, &TCustomGraphBox::Chosen, this, &TCustomGraphControl::Refill);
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

}  // namespace kalmet::shell
