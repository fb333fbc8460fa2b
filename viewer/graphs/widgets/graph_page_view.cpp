#include "graph_page_view.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "chart_view.h"
#include "graph_cross.h"
#include "graphs/chart_readout.h"
#include "graphs/custom_graph_data.h"
#include "graphs/page_table.h"
#include "graphs/time_axis.h"
#include "session/date_time.h"
#include "session/file_log.h"

namespace kalmet::graphs {
namespace {

// A chart's caption (check box and value axis) from the page table; its name when the
// table has none.
QString Caption(TGraphPage page, const std::string& chart) {
  for (const TChartInfo& c : PageInfo(page).Charts) {
    if (chart == c.Name) return QString::fromUtf8(c.Caption);
  }
  return QString::fromStdString(chart);
}

// Distinct colours for the 27 measurement series when the model gives none.
const uint32_t kPalette[] = {0xD00000, 0x008000, 0x0000D0, 0x808000, 0x800080,
                             0x008080, 0xE07000, 0x404040, 0xA00050, 0x0070C0,
                             0x70A000, 0x7030A0, 0xB05000, 0x00A090, 0x505090};

const char* PageTag(TGraphPage page) {
  switch (page) {
    case TGraphPage::Five:
      return "5";
    case TGraphPage::Archive:
      return "Archive";
    case TGraphPage::Hour:
      return "Hour";
    case TGraphPage::Start:
      return "Start";
    case TGraphPage::Common:
      break;
  }
  return "Common";
}

// Ctrl+Up and Ctrl+Down halve and double the time window.
constexpr double kKeyZoom = 0.5;

// The narrowest time window the zoom goes to, in axis keys: ten seconds, two records or
// positions, a few mains periods of a start.
double MinimumWidth(TXKind kind) {
  switch (kind) {
    case TXKind::Time:
      return 10;
    case TXKind::Number:
      return 2;
    case TXKind::Seconds:
      break;
  }
  return 0.1;
}

bool HasPoints(const TPageModel& m) {
  for (const TChart& c : m.Charts)
    for (const TSeries& s : c.Series)
      if (s.Role == TSeriesRole::Data && !s.Points.empty()) return true;
  return false;
}

}  // namespace

TGraphPageView::TGraphPageView(TGraphPage page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QStringLiteral("GraphPage%1").arg(QString::fromLatin1(PageTag(page))));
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
  stack_->installEventFilter(this);
  layout->addWidget(stack_, 1);
  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar_->setRange(0, ScrollScale());
  scrollBar_->setEnabled(false);
  layout->addWidget(scrollBar_);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int p) { ScrollBarMoved(p); });

  // The fixed controls of the tool bar; the per-chart ones follow each fill.
  const auto periods = PageInfo(page).Periods;
  if (!periods.empty()) {
    periodMenu_ = new QMenu(this);
    auto* group = new QActionGroup(this);
    for (const TPeriodInfo& p : periods) {
      if (!p.Caption) {
        periodMenu_->addSeparator();
        continue;
      }
      QAction* a = periodMenu_->addAction(QString::fromUtf8(p.Caption));
      a->setCheckable(true);
      a->setData(p.Amount);
      group->addAction(a);
      connect(a, &QAction::triggered, this, [this, amount = p.Amount] { Period(amount); });
    }
    auto* b = new QToolButton(toolBar_);
    b->setText(QStringLiteral("Период"));
    b->setToolTip(QStringLiteral("Показать период"));
    b->setMenu(periodMenu_);
    b->setPopupMode(QToolButton::InstantPopup);
    toolBar_->addWidget(b);
  }
  if (page != TGraphPage::Start && page != TGraphPage::Common) {
    wholeButton_ = new QToolButton(toolBar_);
    wholeButton_->setObjectName(QStringLiteral("WholeFitButton"));
    wholeButton_->setText(QStringLiteral("По всему графику"));
    wholeButton_->setToolTip(QStringLiteral("Выровнять по вертикали (по всему графику)"));
    wholeButton_->setCheckable(true);
    toolBar_->addWidget(wholeButton_);
    connect(wholeButton_, &QToolButton::clicked, this, [this](bool on) {
      SetWholeFit(on);
      if (on) AlignWhole();
      emit WholeFitToggled(on);
    });
  }
  if (page == TGraphPage::Start) {
    title_ = new QLabel(toolBar_);
    title_->setObjectName(QStringLiteral("pnGraphStartTime"));
    title_->setMinimumWidth(150);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFrameShape(QFrame::StyledPanel);
    toolBar_->addWidget(title_);
  }
  // The tracker, on by default.
  crossButton_ = new QToolButton(toolBar_);
  crossButton_->setObjectName(QStringLiteral("CrossButton"));
  crossButton_->setText(QStringLiteral("Перекрестье"));
  crossButton_->setToolTip(QStringLiteral("Значения всех графиков под указателем мыши"));
  crossButton_->setCheckable(true);
  crossButton_->setChecked(true);
  toolBar_->addWidget(crossButton_);
  connect(crossButton_, &QToolButton::toggled, this, [this](bool on) {
    SetCrossActive(on);
    emit CrossToggled(on);
  });
  // Zoom in time about the centre, also by keys; the wheel zooms about the mouse.
  const auto zoomButton = [this](const char* name, const QString& text, const QString& hint,
                                 QKeySequence key, double factor) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                  QStringLiteral(", колесо мыши)"));
    toolBar_->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, factor] { ZoomCentre(factor); });
    auto* s = new QShortcut(key, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, [this, factor] { ZoomCentre(factor); });
    return b;
  };
  zoomIn_ = zoomButton("ZoomIn", QStringLiteral("+"), QStringLiteral("Увеличить по времени"),
                       QKeySequence(Qt::CTRL | Qt::Key_Up), kKeyZoom);
  zoomOut_ = zoomButton("ZoomOut", QStringLiteral("−"), QStringLiteral("Уменьшить по времени"),
                        QKeySequence(Qt::CTRL | Qt::Key_Down), 1 / kKeyZoom);
  if (page != TGraphPage::Start && page != TGraphPage::Common) {
    auto toggle = [this](const char* text, const char* hint, bool on, auto apply) {
      auto* b = new QToolButton(toolBar_);
      b->setText(QString::fromUtf8(text));
      b->setToolTip(QString::fromUtf8(hint));
      b->setCheckable(true);
      b->setChecked(on);
      toolBar_->addWidget(b);
      connect(b, &QToolButton::toggled, this, apply);
      return b;
    };
    toolBar_->addSeparator();
    toggle("Пуск/Стоп", "Линии пусков и остановов двигателя", false, [this](bool on) {
      SetBarsShown(on, barsOnOff_);
    })->setObjectName(QStringLiteral("BarsStartStop"));
    toggle("Вкл/Откл", "Линии включения и отключения питания станции", false, [this](bool on) {
      SetBarsShown(barsStartStop_, on);
    })->setObjectName(QStringLiteral("BarsOnOff"));
    toolBar_->addSeparator();
    const char* names[3] = {"MarksOther", "MarksStartStop", "MarksOnOff"};
    const char* texts[3] = {"События", "Пуски", "Питание"};
    const char* hints[3] = {"Отметки прочих событий", "Отметки пусков и остановов",
                            "Отметки включения и отключения питания"};
    for (int k = 0; k < 3; ++k) {
      toggle(texts[k], hints[k], true, [this, k](bool on) {
        auto kinds = markKinds_;
        kinds[k] = on;
        SetMarkKinds(kinds);
      })->setObjectName(QString::fromLatin1(names[k]));
    }
  }
  toolBar_->addSeparator();

  TPageModel empty;
  empty.Page = page;
  empty.XKind = page == TGraphPage::Start    ? TXKind::Seconds
                : page == TGraphPage::Common ? TXKind::Number
                                             : TXKind::Time;
  for (const TChartInfo& c : PageInfo(page).Charts) {
    TChart chart;
    chart.Name = c.Name;
    chart.Shown = chart.Name != kCustomChart;
    empty.Charts.push_back(chart);
  }
  timeAxis_ = std::make_shared<TTimeAxis>(empty.XKind);
  BuildCharts(empty);
  model_ = std::move(empty);
  SetCrossActive(true);
  Layout();
}

double TGraphPageView::ToKey(double x) const {
  return model_.XKind == TXKind::Time ? DateTimeToUnix(x) : x;
}

double TGraphPageView::FromKey(double k) const {
  return model_.XKind == TXKind::Time ? UnixToDateTime(k) : k;
}

int TGraphPageView::ScrollScale() const {
  return page_ == TGraphPage::Archive ? 10000 : 1000;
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
    if (chart.LeftAxisTitle.empty()) chart.LeftAxisTitle = Caption(page_, chart.Name).toStdString();
    if (page_ == TGraphPage::Common) {
      for (std::size_t s = 0; s < chart.Series.size(); ++s) {
        if (chart.Series[s].Color == 0) chart.Series[s].Color = kPalette[s % std::size(kPalette)];
        chart.Series[s].Active = false;
      }
    }
    charts_[i]->SetChart(std::move(chart), model.Marks, model.Bars);
    charts_[i]->SetTimeAxis(timeAxis_);
    charts_[i]->SetValueAxisFixed(false);
    chart.Series.clear();
    charts_[i]->SetBarsShown(barsStartStop_, barsOnOff_);
  }
  BuildToolBar();
}

void TGraphPageView::BuildToolBar() {
  if (page_ == TGraphPage::Common) {
    // The 27 boxes are the same for every session.
    if (!seriesBoxes_.empty()) return;
    chartBar_->hide();
    // 27 check boxes in three rows above the chart.
    delete seriesPanel_->layout();
    auto* grid = new QGridLayout(seriesPanel_);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < kMeasurementValues; ++i) {
      const TMeasurementInfo& value = MeasurementValues()[static_cast<std::size_t>(i)];
      auto* box = new QCheckBox(QString::fromUtf8(value.Title), seriesPanel_);
      box->setObjectName(QString::fromLatin1(value.BoxName));
      box->setToolTip(QString::fromUtf8(value.Hint));
      grid->addWidget(box, i / 9, i % 9);
      connect(box, &QCheckBox::clicked, this, [this, i](bool on) { SetCommonSeries(i, on); });
      seriesBoxes_.push_back(box);
    }
    seriesPanel_->show();
    return;
  }
  for (QWidget* w : toolWidgets_) w->deleteLater();
  toolWidgets_.clear();
  // clear() only takes the actions off the bar: those that addWidget made would pile up,
  // one per box and button of every open.
  for (QAction* a : chartBar_->actions()) a->deleteLater();
  chartBar_->clear();
  chartBoxes_.clear();
  auto add = [this](QWidget* w) {
    chartBar_->addWidget(w);
    toolWidgets_.push_back(w);
  };
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    const TChart& chart = charts_[i]->Chart();
    const bool custom = chart.Name == kCustomChart;
    auto* box = new QCheckBox(Caption(page_, chart.Name), chartBar_);
    box->setObjectName(QString::fromStdString("cb" + chart.Name));
    box->setChecked(chart.Shown);
    box->setVisible(!custom);
    if (!custom)
      add(box);
    else
      toolWidgets_.push_back(box);
    connect(box, &QCheckBox::clicked, this,
            [this, i](bool on) { ShowChart(static_cast<int>(i), on); });
    chartBoxes_.push_back(box);
    // Series toggles of this chart, their text in the series' colour.
    int data = 0;
    for (const TSeries& s : chart.Series) data += s.Role == TSeriesRole::Data;
    if (data < 2) continue;
    for (std::size_t s = 0; s < chart.Series.size(); ++s) {
      const TSeries& series = chart.Series[s];
      if (series.Role != TSeriesRole::Data) continue;
      auto* b = new QToolButton(chartBar_);
      b->setObjectName(QString::fromStdString("bt" + series.Name));
      b->setText(QString::fromStdString(series.Title).trimmed());
      b->setToolTip(QString::fromStdString(series.Name));
      b->setCheckable(true);
      b->setChecked(series.Active);
      QPalette p = b->palette();
      p.setColor(QPalette::ButtonText, SeriesColour(series.Color));
      b->setPalette(p);
      add(b);
      connect(b, &QToolButton::toggled, this, [this, i, s](bool on) {
        SetSeriesActive(static_cast<int>(i), static_cast<int>(s), on);
      });
    }
  }
}

void TGraphPageView::ConnectChart(TChartView* c) {
  connect(c, &TChartView::ZoomRequested, this, [this, c](TXRange k) { Zoom(c, k); });
  connect(c, &TChartView::UndoZoomRequested, this, [this, c] { UndoZoom(c); });
  connect(c, &TChartView::Panning, this, [this, c](TXRange k) { Pan(c, k); });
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
  ref_ = nullptr;
  manual_ = false;
  cursor_.reset();
  scrollBar_->setEnabled(false);
  if (periodMenu_)
    for (QAction* a : periodMenu_->actions()) a->setChecked(false);
  Layout();
  Auto();
  if (page_ == TGraphPage::Start) {
    StartValueAxes();
  } else {
    AlignWindow();
  }
  ReplotAll();
}

std::optional<TXRange> TGraphPageView::ModelWindow() const {
  if (!manual_) return std::nullopt;
  return TXRange{FromKey(Window().Min), FromKey(Window().Max)};
}

void TGraphPageView::StartValueAxes() {
  // 5 % of the smallest and largest value beyond them, over the window.
  const auto window = ModelWindow();
  for (TChartView* c : charts_) {
    if (c->ValueAxisFixed()) continue;
    if (const auto r = WindowValueRange(c->FitSeries(), window)) {
      const double lo = r->Min - 0.05 * r->Min, hi = r->Max + 0.05 * r->Max;
      if (lo < hi)
        c->yAxis->setRange(lo, hi);
      else
        c->ApplyFit({});
    }
  }
  AlignLeftMargins();
}

void TGraphPageView::Clear() {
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

void TGraphPageView::SetRange(TXRange keys) {
  if (!hasData_ || !(keys.Min < keys.Max)) return;
  manual_ = true;
  ApplyRange(keys);
  ReplotAll();
  RetrackMouse();
}

void TGraphPageView::First() {
  if (!hasData_ || !bottom_) return;
  SetRange(*StepWindow(Frame(), TPageStep::First));
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Last() {
  if (!hasData_ || !bottom_) return;
  SetRange(*StepWindow(Frame(), TPageStep::Last));
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Prev() {
  if (!hasData_ || !bottom_) return;
  if (page_ == TGraphPage::Start) {
    const auto fit = bottom_->FitSeries();
    for (const TFitSeries& s : fit) {
      if (!s.Active) continue;
      if (const auto r = StartPagePrev(s.Points, Window())) SetRange(*r);
      break;
    }
  } else if (const auto r = StepWindow(Frame(), TPageStep::Prev)) {
    SetRange(*r);
  } else {
    return;
  }
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Next() {
  if (!hasData_ || !bottom_) return;
  if (page_ == TGraphPage::Start) {
    const auto fit = bottom_->FitSeries();
    for (const TFitSeries& s : fit) {
      if (!s.Active) continue;
      if (const auto r = StartPageNext(s.Points, Window())) SetRange(*r);
      break;
    }
  } else if (const auto r = StepWindow(Frame(), TPageStep::Next)) {
    SetRange(*r);
  } else {
    return;
  }
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Period(int amount) {
  if (!hasData_ || !bottom_) return;
  if (model_.XKind != TXKind::Time) return;  // record numbers have no period in time
  // Minutes; hours on the hourly page, which moves only the maximum.
  const double seconds = page_ == TGraphPage::Hour ? amount * 3600.0 : amount * 60.0;
  SetRange(PeriodWindow(Frame(), seconds));
  scrollBar_->setEnabled(true);
  CalcScrollBarPos();
  Refit();
  if (periodMenu_) {
    for (QAction* a : periodMenu_->actions()) a->setChecked(a->data().toInt() == amount);
  }
}

void TGraphPageView::ScrollBarMoved(int pos) {
  if (scrolling_ || !hasData_ || !bottom_) return;
  if (page_ == TGraphPage::Start) {
    for (const TFitSeries& s : bottom_->FitSeries()) {
      if (!s.Active) continue;
      if (const auto r = StartPageAt(s.Points, Window(), pos)) SetRange(*r);
      break;
    }
  } else {
    SetRange(ScrollBarWindow(Frame(), pos, ScrollScale()));
  }
  Refit();
}

void TGraphPageView::StartScrollBar() {
  for (const TFitSeries& s : bottom_->FitSeries()) {
    if (!s.Active) continue;
    if (const auto bar = CalcStartScrollBar(s.Points, Window())) {
      scrollBar_->setRange(0, bar->Maximum);
      scrollBar_->setValue(std::max(bar->Pos, 0));
    }
    return;
  }
}

void TGraphPageView::CalcScrollBarPos() {
  if (!hasData_ || !bottom_ || !scrollBar_->isEnabled()) return;
  scrolling_ = true;
  if (!manual_) {
    scrollBar_->setEnabled(false);
  } else if (page_ == TGraphPage::Start) {
    StartScrollBar();
  } else {
    const TScrollPos p = graphs::CalcScrollBarPos(Frame(), ScrollScale());
    if (p.Kind == TScrollPos::Set) {
      scrollBar_->setValue(p.Pos);
    } else if (p.Kind == TScrollPos::Failed) {
      const std::string tag = std::string("CalcScrollBar") + PageTag(page_) + "Pos";
      LogFailure(tag.c_str());
    }
  }
  scrolling_ = false;
}

void TGraphPageView::Auto() {
  manual_ = false;
  scrollBar_->setEnabled(false);
  const auto e = DataExtent();
  if (e && e->Min < e->Max) {
    ApplyRange(*e);
  } else if (e) {
    ApplyRange({e->Min - 1, e->Max + 1});
  } else if (model_.XKind == TXKind::Time) {
    // No data: today's axis, so that the empty page still reads as a time axis.
    const double now = std::floor(QDateTime::currentSecsSinceEpoch() / 86400.0) * 86400.0;
    ApplyRange({now, now + 86400.0});
  } else {
    ApplyRange({0, 10});
  }
  ReplotAll();
}

void TGraphPageView::UndoZoom(TChartView* chart) {
  if (!hasData_) return;
  scrollBar_->setEnabled(false);
  for (TChartView* c : charts_) c->SetValueAxisFixed(false);
  Auto();
  // The hourly page keeps its axes automatic; the others freeze the full range.
  if (page_ != TGraphPage::Hour && page_ != TGraphPage::Start) manual_ = true;
  (void)chart;
  CalcScrollBarPos();
  if (page_ == TGraphPage::Start) {
    StartValueAxes();
    ReplotAll();
    return;
  }
  AlignWindow();
}

void TGraphPageView::Zoom(TChartView*, TXRange keys) {
  if (!hasData_ || !(keys.Min < keys.Max)) return;
  MoveInTime(keys);
}

void TGraphPageView::MoveInTime(TXRange keys) {
  SetRange(keys);
  scrollBar_->setEnabled(true);
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Pan(TChartView*, TXRange keys) {
  if (!hasData_) return;
  SetRange(keys);
  CalcScrollBarPos();
}

void TGraphPageView::ZoomAbout(double key, double factor) {
  if (!hasData_ || !bottom_ || !(factor > 0)) return;
  const TXRange w = Window();
  const auto extent = DataExtent();
  const double minWidth = MinimumWidth(model_.XKind);
  double width = std::max(w.Width() * factor, std::min(minWidth, w.Width()));
  // As wide as the data, within what the subtractions of large keys keep.
  if (extent && factor > 1 && width >= extent->Width() * (1 - 1e-9)) {
    ShowWhole();
    return;
  }
  key = std::clamp(key, w.Min, w.Max);
  TXRange r{key - (key - w.Min) * width / w.Width(), 0};
  r.Max = r.Min + width;
  // Zooming out keeps the window on the data where it can.
  if (extent && factor > 1) {
    if (r.Min < extent->Min) r = {extent->Min, extent->Min + width};
    if (r.Max > extent->Max) r = {extent->Max - width, extent->Max};
  }
  if (r == w) return;
  MoveInTime(r);
}

void TGraphPageView::ZoomCentre(double factor) {
  if (!hasData_ || !bottom_) return;
  const TXRange w = Window();
  ZoomAbout((w.Min + w.Max) / 2, factor);
}

void TGraphPageView::PanBy(double fraction) {
  if (!hasData_ || !bottom_) return;
  const TXRange w = Window();
  const double shift = w.Width() * fraction;
  MoveInTime({w.Min + shift, w.Max + shift});
}

void TGraphPageView::ShowWhole() {
  // The whole data, frozen: as the undone zoom, keeping the user's vertical zooms.
  scrollBar_->setEnabled(false);
  Auto();
  if (page_ != TGraphPage::Hour && page_ != TGraphPage::Start) manual_ = true;
  Refit();
  RetrackMouse();
}

void TGraphPageView::ValueZoom(TChartView* chart, double value, double factor) {
  if (!hasData_ || !chart || !(factor > 0)) return;
  chart->yAxis->scaleRange(factor, value);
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
  if (!autoFit_ || !hasData_) return;
  if (page_ == TGraphPage::Start) {
    StartValueAxes();
    ReplotAll();
  } else if (page_ == TGraphPage::Common) {
    RescaleCommon();
  } else {
    FitValueAxes(wholeFit_, true);
  }
  RetrackMouse();
}

void TGraphPageView::AlignWindow() {
  for (TChartView* c : charts_) c->SetValueAxisFixed(false);
  if (page_ == TGraphPage::Common) {
    RescaleCommon();
    return;
  }
  FitValueAxes(false, false);
}

void TGraphPageView::AlignWhole() {
  for (TChartView* c : charts_) c->SetValueAxisFixed(false);
  if (page_ == TGraphPage::Common) {
    RescaleCommon();
    return;
  }
  FitValueAxes(true, false);
}

void TGraphPageView::FitValueAxes(bool whole, bool keepFixed) {
  const std::optional<TXRange> window = ModelWindow();
  for (TChartView* c : charts_) {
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
  if (!ref_ || (page_ == TGraphPage::Archive && !ref_->Chart().Shown)) {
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
  const int bottomMargin = fm.height() * labelLines + 12;
  const auto heights = StackHeights(stack_->height(), bottomMargin, static_cast<int>(shown.size()));
  int top = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setGeometry(0, top, stack_->width(), heights[i]);
    // About one value label per 35 pixels of plot, so that short charts do not crowd them.
    const int plot = heights[i] - (shown[i] == bottom_ ? bottomMargin : 8);
    shown[i]->yAxis->ticker()->setTickCount(std::clamp(plot / 35, 2, 6));
    top += heights[i];
    shown[i]->show();
  }
  AlignLeftMargins();
  ReplotAll();
}

bool TGraphPageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stack_ && event->type() == QEvent::Resize) {
    Layout();
    CalcScrollBarPos();
  }
  return QWidget::eventFilter(watched, event);
}

void TGraphPageView::ShowChart(int chart, bool shown) {
  if (chart < 0 || chart >= ChartCount()) return;
  charts_[chart]->Chart().Shown = shown;
  if (chart < static_cast<int>(chartBoxes_.size())) chartBoxes_[chart]->setChecked(shown);
  Layout();
  if (shown) {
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
  if (charts_.empty() || series < 0 || series >= static_cast<int>(seriesBoxes_.size())) return;
  TChartView* c = charts_.front();
  c->SetSeriesActive(series, shown);
  QCheckBox* box = seriesBoxes_[series];
  if (box->isChecked() != shown) box->setChecked(shown);
  // A ticked box takes its series' colour.
  QPalette p = box->palette();
  const auto& s = c->Chart().Series;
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
    if (const auto e = c->KeyExtent(); e && e->Min < e->Max) c->SetKeyRange(*e);
  }
  // Over the shown series within the window (all of them while the axis is automatic).
  std::vector<TXRange> ranges;
  if (const auto r = WindowValueRange(c->FitSeries(), ModelWindow())) ranges.push_back(*r);
  if (const auto axis = CommonChartAxis(ranges); axis && !c->ValueAxisFixed()) {
    c->yAxis->setRange(axis->Min, axis->Max);
  }
  AlignLeftMargins();
  c->replot(QCustomPlot::rpQueuedReplot);
}

int TGraphPageView::MarkPointIndex(int mark) const {
  if (mark < 0 || mark >= static_cast<int>(model_.Marks.size()) || !bottom_) return -1;
  int n = 0;
  for (int i = 0; i < mark; ++i) n += bottom_->MarkKindShown(model_.Marks[i].Stop);
  return n;
}

QString TGraphPageView::DateTimeText(double t) {
  const QDateTime d = QDateTime::fromMSecsSinceEpoch(
      static_cast<qint64>(std::llround(DateTimeToUnixMs(t))), Qt::UTC);
  return d.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString TGraphPageView::TimeText(double x) const {
  const std::string text = timeAxis_->ReadoutText(x);
  if (text.empty()) return QString::number(x, 'f', 0);
  return QString::fromStdString(text);
}

QString TGraphPageView::MarkStatusText(int mark) const {
  if (mark < 0 || mark >= static_cast<int>(model_.Marks.size())) return {};
  const TMark& m = model_.Marks[mark];
  QString label = QString::fromStdString(m.Label);
  label.replace(QLatin1Char('\n'), QLatin1Char(' '));
  label.replace(QLatin1Char('\r'), QLatin1Char(' '));
  if (page_ == TGraphPage::Archive) return QStringLiteral("  ") + label;
  return QStringLiteral("Номер события: %1  Время: %2  Событие: %3")
      .arg(MarkPointIndex(mark))
      .arg(TimeText(m.X), label);
}

QString TGraphPageView::MarkBoxText(int mark) const {
  if (mark < 0 || mark >= static_cast<int>(model_.Marks.size())) return {};
  const TMark& m = model_.Marks[mark];
  const QString label = QString::fromStdString(m.Label);
  if (page_ == TGraphPage::Archive) return label;
  return QStringLiteral("Номер события: %1\rВремя: %2\rСобытие: %3")
      .arg(MarkPointIndex(mark))
      .arg(TimeText(m.X), label);
}

QString TGraphPageView::MarkBoxCaption() const {
  return page_ == TGraphPage::Archive ? QStringLiteral("Событие") : QStringLiteral("Kalmet");
}

QString TGraphPageView::ReadoutText(TChartView* chart, double key) const {
  const double x = FromKey(key);
  const std::vector<TReadout> values = ReadChart(chart->Chart(), x);
  const QString line = QString::fromStdString(ReadoutLine(values));
  if (page_ == TGraphPage::Start) {
    // The first start chart holds the voltages, the second the currents.
    const bool volts = chart->Chart().Name == PageInfo(TGraphPage::Start).Charts.front().Name;
    return QString::fromStdString(AxisNumberText(x)) + QStringLiteral(" сек. : ") + line +
           (volts ? QStringLiteral(" В.") : QStringLiteral(" А."));
  }
  const QString time = TimeText(x);
  if (line.isEmpty()) return time;
  const QString caption = ChartCaption(chart);
  return time + QStringLiteral("   ") +
         (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) + line;
}

QString TGraphPageView::ChartCaption(TChartView* chart) const {
  const QString label = chart->yAxis->label();
  return label.isEmpty() ? Caption(page_, chart->Chart().Name) : label;
}

bool TGraphPageView::Track(TChartView* chart, QPoint pos) {
  if (!crossActive_ || !hasData_ || !chart->Cross()->Inside(pos.x(), pos.y())) {
    ForgetCrosses();
    return false;
  }
  const double key = chart->xAxis->pixelToCoord(pos.x());
  const double x = FromKey(key);
  const QString time = TimeText(x);
  for (TChartView* c : charts_) {
    if (!c->Chart().Shown || !c->isVisible()) continue;
    // A chart of one series names it by the chart's caption, as its value axis does.
    const std::vector<TReadout> values = ReadChart(c->Chart(), x);
    std::vector<TTrackerLine> lines;
    for (const TReadout& r : values) {
      const QString name = values.size() == 1 && page_ != TGraphPage::Common
                               ? ChartCaption(c)
                               : QString::fromStdString(r.Title);
      lines.push_back({name + QLatin1Char(' ') + QString::fromStdString(ReadoutValueText(r.Value)),
                       SeriesColour(r.Color)});
    }
    c->Cross()->Draw(key, c == chart ? pos.y() : -1, std::move(lines),
                     c == bottom_ ? time : QString());
  }
  return true;
}

bool TGraphPageView::TrackAt(std::optional<double> share) {
  if (!share || !bottom_ || !hasData_) {
    MouseLeft();
    return false;
  }
  bottom_->replot();
  const QRect plot = bottom_->axisRect()->rect();
  MouseMoved(bottom_, -1, QPoint(plot.left() + qRound(plot.width() * *share), plot.center().y()));
  return bottom_->Cross()->Drawn();
}

void TGraphPageView::RetrackMouse() {
  if (!mouseChart_ || !crossActive_) return;
  if (!mouseChart_->underMouse()) {
    mouseChart_ = nullptr;
    ForgetCrosses();
    return;
  }
  MouseMoved(mouseChart_, mouseChart_->MarkAt(mousePos_), mousePos_);
}

void TGraphPageView::MouseMoved(TChartView* chart, int mark, QPoint pos) {
  mouseChart_ = chart;
  mousePos_ = pos;
  const bool tracked = Track(chart, pos);
  // A mark names its event in a tooltip and in the status panel.
  if (mark >= 0) {
    if (mark != tipMark_) {
      QString tip = MarkBoxText(mark);
      tip.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      QToolTip::showText(chart->mapToGlobal(pos), tip.trimmed(), chart);
      tipMark_ = mark;
    }
    emit StatusText(MarkStatusText(mark));
    return;
  }
  if (tipMark_ >= 0) {
    QToolTip::hideText();
    tipMark_ = -1;
  }
  emit StatusText(tracked ? ReadoutText(chart, chart->xAxis->pixelToCoord(pos.x())) : QString());
}

void TGraphPageView::MouseLeft() {
  mouseChart_ = nullptr;
  ForgetCrosses();
  if (tipMark_ >= 0) {
    QToolTip::hideText();
    tipMark_ = -1;
  }
  emit StatusText({});
}

void TGraphPageView::SetTitleText(const QString& text) {
  if (title_) title_->setText(text);
}

void TGraphPageView::SetCursor(std::optional<double> x) {
  cursor_ = x;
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
    existing->point1->setCoords(k, 0);
    existing->point2->setCoords(k, 1);
    c->replot(QCustomPlot::rpQueuedReplot);
  }
}

}  // namespace kalmet::graphs
