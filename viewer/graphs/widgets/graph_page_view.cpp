/*
 * Builds a graph page as toolbars, an optional series panel, a stack widget holding the chart
 * views, and a horizontal scroll bar. SetModel replaces the page model. BuildCharts reuses or
 * recreates the chart views and moves each chart's series into them, Layout stacks the shown
 * charts with the bottom chart last, and the value axes are fitted according to the page's fitting
 * mode. The time window is the bottom chart's key range, and ApplyRange sets one range on all
 * charts. Gestures from the charts arrive through ConnectChart at the page's zoom, pan, wheel and
 * read-out handlers, and resizes of the stack re-run Layout through the event filter.
 */
#include "graph_page_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "chart_view.h"
#include "graph_cross.h"
#include "graphs/custom_graph_data.h"
#include "graphs/page_table.h"
#include "graphs/time_axis.h"
#include "session/file_log.h"

namespace kalmet::graphs {
namespace {

// Distinct colours for the 27 measurement series when the model gives none.
const uint32_t kPalette[] = {0xD00000, 0x008000, 0x0000D0, 0x808000, 0x800080,
                             0x008080, 0xE07000, 0x404040, 0xA00050, 0x0070C0,
                             0x70A000, 0x7030A0, 0xB05000, 0x00A090, 0x505090};

// True at the first data series that has a point; series of other roles do not count.
bool HasPoints(const TPageModel& m) {
  for (const TChart& c : m.Charts)
    for (const TSeries& s : c.Series)
      if (s.Role == TSeriesRole::Data && !s.Points.empty()) return true;
  return false;
}

}  // namespace

TGraphPageView::TGraphPageView(TGraphPage page, QWidget* parent)
    : QWidget(parent), page_(page), info_(PageInfo(page)) {
  setObjectName(QStringLiteral("GraphPage%1").arg(QString::fromLatin1(info_.Tag)));
  // A click or the wheel over a chart gives the page the keys (paging, Ctrl+Up/Down).
  setFocusPolicy(Qt::WheelFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("GraphToolBar"));
  toolBar_->setIconSize(QSize(16, 16));
  layout->addWidget(toolBar_);
  chartBar_ = new QToolBar(this);
  chartBar_->setObjectName(QStringLiteral("ChartToolBar"));
  layout->addWidget(chartBar_);
  seriesPanel_ = new QWidget(this);
  layout->addWidget(seriesPanel_);
  seriesPanel_->hide();
  stack_ = new QWidget(this);
  // The filter sees the stack's resizes, so the charts are laid out again whenever the stack
  // changes size.
  stack_->installEventFilter(this);
  layout->addWidget(stack_, 1);
  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  // The scroll bar runs from 0 to the page's scroll scale and stays disabled while the window is
  // automatic.
  scrollBar_->setRange(0, ScrollScale());
  scrollBar_->setEnabled(false);
  layout->addWidget(scrollBar_);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int p) { ScrollBarMoved(p); });

  // The fixed controls of the tool bar; the per-chart ones follow each fill.
  BuildFixedToolBar();

  // Before any data arrives the page holds an empty model with one chart per chart of the page
  // info, all of them shown except the custom chart, so the page shows empty axes.
  TPageModel empty;
  empty.Page = page;
  empty.XKind = info_.XKind;
  for (const TChartInfo& c : info_.Charts) {
    TChart chart;
    chart.Name = c.Name;
    chart.Shown = chart.Name != kCustomChart;
    empty.Charts.push_back(chart);
  }
  timeAxis_ = std::make_shared<TTimeAxis>(empty.XKind);
  BuildCharts(empty);
  // model_ is assigned only after BuildCharts, because BuildCharts compares the X kind model_
  // still holds with the new one.
  model_ = std::move(empty);
  SetCrossActive(true);
  Layout();
}

double TGraphPageView::ToKey(double x) const {
  // On a time axis one unit of x is 86400 keys about an offset: x = 25570 gives 86400, and x =
  // 25569.5 gives 43200. Other kinds use x unchanged.
  return model_.XKind == TXKind::Time ? (x - 25569.0) * 86400.0 : x;
}

double TGraphPageView::FromKey(double k) const {
  return model_.XKind == TXKind::Time ? k / 86400.0 + 25569.0 : k;
}

int TGraphPageView::ScrollScale() const {
  return info_.ScrollScale;
}

TChartView* TGraphPageView::FindChart(const std::string& name) const {
  for (TChartView* c : charts_)
    if (c->Chart().Name == name) return c;
  return nullptr;
}

std::vector<QCustomPlot*> TGraphPageView::VisibleCharts() const {
  std::vector<QCustomPlot*> out;
  for (TChartView* c : charts_)
    if (c->Chart().Shown) out.push_back(c);
  return out;
}

void TGraphPageView::BuildCharts(TPageModel& model) {
  // The views are kept when the count, the names in order and the X kind all match. Otherwise they
  // are all recreated, and ref_ and bottom_ stay null until Layout.
  const bool same =
      charts_.size() == model.Charts.size() &&
      std::equal(charts_.begin(), charts_.end(), model.Charts.begin(),
                 [](TChartView* v, const TChart& c) { return v->Chart().Name == c.Name; }) &&
      model_.XKind == model.XKind;
  if (!same) {
    for (TChartView* c : charts_) delete c;
    charts_.clear();
    ref_ = bottom_ = nullptr;
    for (std::size_t i = 0; i < model.Charts.size(); ++i) {
      auto* c = new TChartView(model.XKind, stack_);
      c->setObjectName(QString::fromStdString(model.Charts[i].Name));
      charts_.push_back(c);
      ConnectChart(c);
    }
  }
  for (std::size_t i = 0; i < model.Charts.size(); ++i) {
    // The series move into the chart views; the page keeps the rest.
    TChart& chart = model.Charts[i];
    if (chart.LeftAxisTitle.empty()) chart.LeftAxisTitle = TableCaption(chart.Name).toStdString();
    if (info_.SeriesBoxes) {
      // Pages with series boxes start with every series inactive. A series without a colour takes
      // one from the 15-colour palette by its index, so series 16 gets the second colour.
      for (std::size_t s = 0; s < chart.Series.size(); ++s) {
        if (chart.Series[s].Color == 0) chart.Series[s].Color = kPalette[s % std::size(kPalette)];
        chart.Series[s].Active = false;
      }
    }
    charts_[i]->SetChart(std::move(chart), model.Marks, model.Bars);
    charts_[i]->SetTimeAxis(timeAxis_);
    // New data drops any vertical zoom the user made.
    charts_[i]->SetValueAxisFixed(false);
    // The moved-from chart is left with no series, so model_ keeps only the names, flags, titles
    // and mark values.
    chart.Series.clear();
    charts_[i]->SetBarsShown(barsStartStop_, barsOnOff_);
  }
  BuildToolBar();
}

void TGraphPageView::ConnectChart(TChartView* c) {
  connect(c, &TChartView::ZoomRequested, this, [this, c](TXRange k) { Zoom(c, k); });
  connect(c, &TChartView::UndoZoomRequested, this, [this, c] { UndoZoom(c); });
  connect(c, &TChartView::Panning, this, [this, c](TXRange k) { Pan(c, k); });
  // When a pan ends, the scroll bar follows the new window and the value axes are refitted.
  connect(c, &TChartView::PanFinished, this, [this] {
    CalcScrollBarPos();
    Refit();
  });
  connect(c, &TChartView::MarkClicked, this, [this](int m) {
    emit StatusText(MarkStatusText(m));
    emit MarkClicked(m);
  });
  connect(c, &TChartView::MarkDoubleClicked, this, [this](int m) { emit MarkOpened(m); });
  connect(c, &TChartView::MouseMoved, this,
          [this, c](int mark, QPoint pos) { MouseMoved(c, mark, pos); });
  connect(c, &TChartView::MouseLeft, this, [this] { MouseLeft(); });
  connect(c, &TChartView::WheelZoom, this, [this](double key, double f) { ZoomAbout(key, f); });
  connect(c, &TChartView::WheelPan, this, [this](double fraction) { PanBy(fraction); });
  connect(c, &TChartView::ValueZoom, this,
          [this, c](double value, double f) { ValueZoom(c, value, f); });
}

void TGraphPageView::SetModel(TPageModel model) {
  ForgetCrosses();
  SetCursor(std::nullopt);
  timeAxis_ = model.Time ? model.Time : std::make_shared<TTimeAxis>(model.XKind);
  hasData_ = HasPoints(model);
  // Worked out before BuildCharts, which moves the series out of the model.
  const bool anyShown = std::any_of(model.Charts.begin(), model.Charts.end(),
                                    [](const TChart& c) { return c.Shown; });
  BuildCharts(model);
  // The charts hold the series; the page keeps what its read-outs need.
  model_ = std::move(model);
  // A page without data shows its charts empty, with their axes.
  if (!hasData_ && !anyShown) {
    for (TChartView* c : charts_) c->Chart().Shown = c->Chart().Name != kCustomChart;
    for (std::size_t i = 0; i < chartBoxes_.size(); ++i)
      chartBoxes_[i]->setChecked(charts_[i]->Chart().Shown);
  }
  // Clearing ref_ lets Layout choose it again. manual_ false makes the window automatic, so
  // ModelWindow gives none and fitting covers all the data.
  ref_ = nullptr;
  manual_ = false;
  cursor_.reset();
  scrollBar_->setEnabled(false);
  if (periodMenu_)
    for (QAction* a : periodMenu_->actions()) a->setChecked(false);
  Layout();
  Auto();
  if (info_.Fit == TValueFit::StartRange) {
    StartValueAxes();
  } else {
    AlignWindow();
  }
  ReplotAll();
}

std::optional<TXRange> TGraphPageView::ModelWindow() const {
  // Gives the bottom chart's key range back in model X, or none while the window is automatic.
  if (!manual_) return std::nullopt;
  return TXRange{FromKey(Window().Min), FromKey(Window().Max)};
}

void TGraphPageView::StartValueAxes() {
  const auto window = ModelWindow();
  for (TChartView* c : charts_) {
    // Value axes the user zoomed are left as they are.
    if (c->ValueAxisFixed()) continue;
    if (const auto fit = StartValueAxis(c->FitSeries(), window)) c->ApplyFit(*fit);
  }
  AlignLeftMargins();
}

void TGraphPageView::Clear() {
  // A copy of the model with the series, the marks' Y values, the marks and the bars emptied. It
  // keeps the charts' names and Shown flags and goes through SetModel, so every view state is
  // reset as for new data.
  TPageModel empty = model_;
  for (TChart& c : empty.Charts) {
    c.Series.clear();
    c.MarkY.clear();
  }
  empty.Marks.clear();
  empty.Bars.clear();
  SetModel(std::move(empty));
}

TXRange TGraphPageView::Window() const {
  // With no chart shown there is no bottom chart, and the window is a default range.
  if (!bottom_) return {};
  return bottom_->KeyRange();
}

std::optional<TXRange> TGraphPageView::DataExtent() const {
  // The custom chart follows the channel charts' window (its line may reach far beyond
  // the samples); it sets the extent only when it is the only chart with data.
  std::optional<TXRange> r, custom;
  for (TChartView* c : charts_) {
    if (!c->Chart().Shown) continue;
    if (const auto e = c->KeyExtent()) {
      // Extents are merged by group, and the custom chart's extent is used only when no channel
      // chart has one: channel extents [10, 20] and [15, 30] give [10, 30] whatever the custom
      // chart spans.
      auto& into = c->Chart().Name == kCustomChart ? custom : r;
      if (!into) into = e;
      into->Min = std::min(into->Min, e->Min);
      into->Max = std::max(into->Max, e->Max);
    }
  }
  return r ? r : custom;
}

TWindowFrame TGraphPageView::Frame() const {
  TWindowFrame f;
  f.Window = Window();
  // The frame's X0 and X1 come from the bottom chart's active series, else from the page's data
  // extent; with neither they keep their defaults.
  auto e = bottom_ ? bottom_->KeyExtent() : std::nullopt;
  if (!e) e = DataExtent();
  if (e) {
    f.X0 = e->Min;
    f.X1 = e->Max;
  }
  return f;
}

void TGraphPageView::ApplyRange(TXRange keys) {
  for (TChartView* c : charts_) c->SetKeyRange(keys);
}

void TGraphPageView::ReplotAll() {
  for (TChartView* c : charts_)
    if (c->isVisible()) c->replot(QCustomPlot::rpQueuedReplot);
}

void TGraphPageView::LogFailure(const char* tag) const {
  WriteLog(std::string("[") + tag + "] Exception: деление на ноль");
}

void TGraphPageView::ValueZoom(TChartView* chart, double value, double factor) {
  // Ignored without data and for a factor that is not positive, NaN included.
  if (!hasData_ || !chart || !(factor > 0)) return;
  chart->yAxis->scaleRange(factor, value);
  // A fixed axis is skipped by the automatic fitting: StartValueAxes, RescaleCommon, and
  // FitValueAxes when it keeps fixed axes.
  chart->SetValueAxisFixed(true);
  AlignLeftMargins();
  ReplotAll();
  RetrackMouse();
}

void TGraphPageView::SetAutoFit(bool on) {
  if (autoFit_ == on) return;
  autoFit_ = on;
  emit AutoFitToggled(on);
}

void TGraphPageView::Refit() {
  // Refits only while automatic fitting is on and the page has data.
  if (!autoFit_ || !hasData_) return;
  switch (info_.Fit) {
    case TValueFit::StartRange:
      StartValueAxes();
      ReplotAll();
      break;
    case TValueFit::Measurement:
      RescaleCommon();
      break;
    case TValueFit::Channels:
      // Channels pages fit to the whole data or to the window, as the whole-fit toggle says, and
      // keep the axes the user zoomed.
      FitValueAxes(wholeFit_, true);
      break;
  }
  RetrackMouse();
}

void TGraphPageView::AlignWindow() {
  // An explicit alignment drops every vertical zoom the user made.
  for (TChartView* c : charts_) c->SetValueAxisFixed(false);
  if (info_.Fit == TValueFit::Measurement) {
    RescaleCommon();
    return;
  }
  FitValueAxes(false, false);
}

void TGraphPageView::AlignWhole() {
  for (TChartView* c : charts_) c->SetValueAxisFixed(false);
  if (info_.Fit == TValueFit::Measurement) {
    RescaleCommon();
    return;
  }
  FitValueAxes(true, false);
}

void TGraphPageView::FitValueAxes(bool whole, bool keepFixed) {
  const std::optional<TXRange> window = ModelWindow();
  for (TChartView* c : charts_) {
    // Hidden charts are skipped. When AlignToWindow gives no result, that chart's axis stays as it
    // was.
    if (!c->Chart().Shown || (keepFixed && c->ValueAxisFixed())) continue;
    const auto fit = c->FitSeries();
    if (whole) {
      c->ApplyFit(AlignToWhole(fit));
    } else if (const auto r = AlignToWindow(fit, window)) {
      c->ApplyFit(*r);
    }
  }
  AlignLeftMargins();
  ReplotAll();
}

void TGraphPageView::AlignLeftMargins() {
  // One left margin for the page, so that the stacked time axes line up.
  int w = 0;
  for (TChartView* c : charts_)
    if (c->Chart().Shown) w = std::max(w, c->ValueLabelWidth());
  // Every chart, hidden ones too, gets the widest label width among the shown charts, but at least
  // 40 pixels: widths 32 and 55 give 55, and a lone 20 gives 40.
  for (TChartView* c : charts_) c->SetLeftMargin(std::max(w, 40));
}

void TGraphPageView::Layout() {
  bottom_ = nullptr;
  std::vector<TChartView*> shown;
  for (TChartView* c : charts_) {
    if (!c->Chart().Shown) {
      c->hide();
      continue;
    }
    shown.push_back(c);
  }
  if (shown.empty()) return;
  // The bottom chart: the lowest channel chart; the custom chart only when alone.
  for (TChartView* c : shown)
    if (c->Chart().Name != kCustomChart) bottom_ = c;
  if (!bottom_) bottom_ = shown.back();
  // ref_ survives layouts. It is chosen again only when unset, or when it is hidden on pages whose
  // reference chart follows. The choice is the first shown channel chart, else the first shown
  // chart.
  if (!ref_ || (info_.RefChartFollows && !ref_->Chart().Shown)) {
    for (TChartView* c : shown)
      if (c->Chart().Name != kCustomChart) {
        ref_ = c;
        break;
      }
    if (!ref_) ref_ = shown.front();
  }
  // The bottom chart goes last in the stack; it carries the time labels and the marks.
  std::stable_partition(shown.begin(), shown.end(), [this](TChartView* c) { return c != bottom_; });
  for (TChartView* c : charts_) {
    c->SetBottomLabels(c == bottom_);
    c->SetMarks(c == bottom_, markKinds_);
  }
  const QFontMetrics fm(bottom_->xAxis->tickLabelFont());
  const int labelLines = model_.XKind == TXKind::Time ? 2 : 1;
  // Room for the tick labels: two lines on a time axis, so a font height of 13 gives a margin of
  // 38.
  const int bottomMargin = fm.height() * labelLines + 12;
  const auto heights = StackHeights(stack_->height(), bottomMargin, static_cast<int>(shown.size()));
  int top = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setGeometry(0, top, stack_->width(), heights[i]);
    // About one value label per 35 pixels of plot, so that short charts do not crowd them.
    const int plot = heights[i] - (shown[i] == bottom_ ? bottomMargin : 8);
    // The plot height divided by 35, clamped to 2 through 6: a 200-pixel upper chart has 192
    // pixels of plot and gets 5 ticks, and a 60-pixel one gets 2.
    shown[i]->yAxis->ticker()->setTickCount(std::clamp(plot / 35, 2, 6));
    top += heights[i];
    shown[i]->show();
  }
  AlignLeftMargins();
  ReplotAll();
}

bool TGraphPageView::eventFilter(QObject* watched, QEvent* event) {
  // A resize of the stack lays the charts out again and moves the scroll bar; the event is still
  // passed on.
  if (watched == stack_ && event->type() == QEvent::Resize) {
    Layout();
    CalcScrollBarPos();
  }
  return QWidget::eventFilter(watched, event);
}

void TGraphPageView::ShowChart(int chart, bool shown) {
  // Chart indexes out of range are ignored.
  if (chart < 0 || chart >= ChartCount()) return;
  charts_[chart]->Chart().Shown = shown;
  if (chart < static_cast<int>(chartBoxes_.size())) chartBoxes_[chart]->setChecked(shown);
  Layout();
  if (shown) {
    // A newly shown chart takes the reference chart's range, or the window when it is the
    // reference chart itself.
    const TXRange w = ref_ && ref_ != charts_[chart] ? ref_->KeyRange() : Window();
    charts_[chart]->SetKeyRange(w);
    FitValueAxes(wholeFit_, true);
  }
}

void TGraphPageView::SetSeriesActive(int chart, int series, bool active) {
  if (chart < 0 || chart >= ChartCount()) return;
  charts_[chart]->SetSeriesActive(series, active);
  charts_[chart]->replot(QCustomPlot::rpQueuedReplot);
}

void TGraphPageView::SetBarsShown(bool startStop, bool onOff) {
  barsStartStop_ = startStop;
  barsOnOff_ = onOff;
  for (TChartView* c : charts_) c->SetBarsShown(startStop, onOff);
  ReplotAll();
}

void TGraphPageView::SetMarkKinds(const std::array<bool, 3>& kinds) {
  markKinds_ = kinds;
  for (TChartView* c : charts_) c->SetMarks(c == bottom_, kinds);
  ReplotAll();
}

void TGraphPageView::SetWholeFit(bool whole) {
  wholeFit_ = whole;
  if (wholeButton_) wholeButton_->setChecked(whole);
}

void TGraphPageView::SetCrossActive(bool on) {
  crossActive_ = on;
  for (TChartView* c : charts_) c->Cross()->SetActive(on);
  if (crossButton_ && crossButton_->isChecked() != on) crossButton_->setChecked(on);
  ReplotAll();
}

void TGraphPageView::ForgetCrosses() {
  for (TChartView* c : charts_) c->Cross()->Forget();
}

void TGraphPageView::SetCommonSeries(int series, bool shown) {
  // On these pages the series boxes act on the first chart only, and the index must have a box.
  if (charts_.empty() || series < 0 || series >= static_cast<int>(seriesBoxes_.size())) return;
  TChartView* c = charts_.front();
  c->SetSeriesActive(series, shown);
  QCheckBox* box = seriesBoxes_[series];
  if (box->isChecked() != shown) box->setChecked(shown);
  // A ticked box takes its series' colour.
  QPalette p = box->palette();
  const auto& s = c->Chart().Series;
  // A ticked box's text takes its series' colour. An unticked box, or an index beyond the chart's
  // series, gets black.
  p.setColor(QPalette::WindowText, shown && series < static_cast<int>(s.size())
                                       ? SeriesColour(s[series].Color)
                                       : QColor(Qt::black));
  box->setPalette(p);
  RescaleCommon();
}

void TGraphPageView::RescaleCommon() {
  if (charts_.empty()) return;
  TChartView* c = charts_.front();
  // The time axis follows the series shown until the user sets a window.
  if (!manual_) {
    // While the window is automatic, the time axis spans the active series, but only when that
    // span has a positive width.
    if (const auto e = c->KeyExtent(); e && e->Min < e->Max) c->SetKeyRange(*e);
  }
  // Over the shown series within the window (all of them while the axis is automatic).
  if (const auto axis = MeasurementAxis(c->FitSeries(), ModelWindow());
      axis && !c->ValueAxisFixed()) {
    // The value axis is set from MeasurementAxis unless the user fixed it.
    c->yAxis->setRange(axis->Min, axis->Max);
  }
  AlignLeftMargins();
  c->replot(QCustomPlot::rpQueuedReplot);
}

void TGraphPageView::SetTitleText(const QString& text) {
  if (title_) title_->setText(text);
}

void TGraphPageView::SetCursor(std::optional<double> x) {
  cursor_ = x;
  // With a manual window, a cursor outside it recentres the window on the cursor: window [100,
  // 200] and cursor key 250 give [200, 300].
  if (x && hasData_ && manual_) {
    const TXRange w = Window();
    const double k = ToKey(*x);
    if (k < w.Min || k > w.Max) {
      SetRange({k - w.Width() / 2, k + w.Width() / 2});
      CalcScrollBarPos();
    }
  }
  for (TChartView* c : charts_) {
    QCPItemStraightLine* existing = nullptr;
    // The cursor line is found by its object name; with several matches the last one wins.
    for (int i = 0; i < c->itemCount(); ++i) {
      auto* l = qobject_cast<QCPItemStraightLine*>(c->item(i));
      if (l && l->objectName() == QStringLiteral("EventCursor")) existing = l;
    }
    if (!x) {
      if (existing) c->removeItem(existing);
      c->replot(QCustomPlot::rpQueuedReplot);
      continue;
    }
    if (!existing) {
      existing = new QCPItemStraightLine(c);
      existing->setObjectName(QStringLiteral("EventCursor"));
      existing->setPen(QPen(QColor(200, 0, 200), 1.5));
      existing->setSelectable(false);
    }
    const double k = ToKey(*x);
    // Both points share the key and differ in value, so the straight line is vertical at the
    // cursor.
    existing->point1->setCoords(k, 0);
    existing->point2->setCoords(k, 1);
    c->replot(QCustomPlot::rpQueuedReplot);
  }
}

}  // namespace kalmet::graphs
