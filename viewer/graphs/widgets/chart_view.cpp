/*
 * Draws one TChart in a QCustomPlot: data and bar series as line graphs, marks as five scatter
 * graphs by stop value, a centred "Нет данных" text and a cross. SetChart rebuilds everything from
 * the chart, its marks and bars, then reapplies the stored bar and mark toggles, so SetBarsShown
 * and SetMarks may come before or after it. On the time kind, keys are X shifted by keyOffset_ and
 * scaled by keyScale_, turning TDateTime days into the date-time ticker's seconds. The widget's
 * own mouse and wheel handlers change no axis range; they emit zoom, pan and mark signals for the
 * owner.
 */
#include "chart_view.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "graph_cross.h"
#include "graphs/custom_graph_data.h"
#include "time_ticker.h"

namespace kalmet::graphs {
namespace {

// TDateTime days to seconds since 1970 (the date-time ticker's keys).
constexpr double kUnixDay = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// MarkAt starts its best distance at one pixel more, so a mark exactly 7 pixels away still counts
// as hit.
constexpr int kMarkHitPixels = 7;
// A selection narrower than this is neither a zoom nor an undo; a left release closer than this to
// its press counts as a click.
constexpr int kMinZoomPixels = 4;

// One notch of an ordinary mouse wheel.
constexpr double kNotch = 120.0;
// Per notch: the window narrows to this share zooming in; a pan moves it by this share.
constexpr double kWheelZoom = 0.8;
// Per notch of pan, a tenth of the window's width.
constexpr double kWheelPan = 0.1;

// The four bar roles are drawn dashed, shown by SetBarsShown rather than by Active, and can be
// filled from the TBar list.
bool IsBar(TSeriesRole r) {
  return r == TSeriesRole::Start || r == TSeriesRole::Stop || r == TSeriesRole::On ||
         r == TSeriesRole::Off;
}

// TBarKind::Off reaches the final return through the switch's break, as does any value not listed.
TSeriesRole BarRole(TBarKind k) {
  switch (k) {
    case TBarKind::Start:
      return TSeriesRole::Start;
    case TBarKind::Stop:
      return TSeriesRole::Stop;
    case TBarKind::On:
      return TSeriesRole::On;
    case TBarKind::Off:
      break;
  }
  return TSeriesRole::Off;
}

// Which toggle shows a mark: 0 other events, 1 starts and stops, 2 power off and on.
int MarkKind(int stop) {
  // Stop 0 gives 0, stops 1 and 2 give 1, stops 3 and 4 give 2; both callers here only pass 0 to
  // 4.
  return stop == 0 ? 0 : (stop <= 2 ? 1 : 2);
}

}  // namespace

// Pure green 0x00FF00 becomes 0x00B000 and pure yellow 0xFFFF00 becomes 0xC8A000; every other
// 0xRRGGBB value is drawn as given.
QColor SeriesColour(uint32_t rgb) {
  if (rgb == 0x00FF00) rgb = 0x00B000;
  if (rgb == 0xFFFF00) rgb = 0xC8A000;
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

TChartView::TChartView(TXKind kind, QWidget* parent) : QCustomPlot(parent), kind_(kind) {
  if (kind == TXKind::Time) {
    keyOffset_ = kUnixDay;
    keyScale_ = kSecondsPerDay;
  }
  // The seconds axis keeps the plot's own numeric ticker, with keys equal to X, and has no ticker_
  // for SetTimeAxis to reach.
  if (kind == TXKind::Seconds) {
    xAxis->ticker()->setTickCount(8);
  } else {
    // Time over date under every tick, also where X is a record number or a position.
    ticker_.reset(new TTimeTicker(kind, keyOffset_, keyScale_));
    ticker_->setTickCount(kind == TXKind::Time ? 6 : 7);
    xAxis->setTicker(ticker_);
  }
  // The Russian locale writes decimal commas on the value axis, and ValueLabelWidth measures with
  // the same locale.
  setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  yAxis->setNumberFormat(QStringLiteral("g"));
  yAxis->ticker()->setTickCount(5);
  // Light grid, clear axes: the lines carry the colour.
  for (QCPAxis* a : {xAxis, yAxis}) {
    a->grid()->setPen(QPen(QColor(215, 215, 215), 1, Qt::DotLine));
    a->grid()->setSubGridVisible(false);
    a->setSubTicks(false);
  }
  QFont f = font();
  // Tick labels are one point smaller than the widget font, but never under 7 points.
  f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
  xAxis->setTickLabelFont(f);
  yAxis->setTickLabelFont(f);
  yAxis->setLabelFont(f);
  axisRect()->setAutoMargins(QCP::msAll);
  axisRect()->setMinimumMargins(QMargins(4, 4, 8, 2));
  setNoAntialiasingOnDrag(true);
  // In custom mode the plot only draws the rubber band; what the drag means is decided in
  // SelectionAccepted.
  setSelectionRectMode(QCP::srmCustom);
  selectionRect()->setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
  selectionRect()->setBrush(QColor(0, 0, 255, 25));
  connect(selectionRect(), &QCPSelectionRect::accepted, this,
          [this](const QRect& r, QMouseEvent* e) { SelectionAccepted(r, e); });
  setMouseTracking(true);
  noData_ = new QCPItemText(this);
  // Axis-rect ratio coordinates keep the text in the middle of the plot whatever the ranges are.
  noData_->position->setType(QCPItemPosition::ptAxisRectRatio);
  noData_->position->setCoords(0.5, 0.5);
  noData_->setPositionAlignment(Qt::AlignCenter);
  noData_->setText(QStringLiteral("Нет данных"));
  QFont big = font();
  big.setPointSizeF(big.pointSizeF() + 2);
  noData_->setFont(big);
  noData_->setColor(QColor(110, 110, 110));
  noData_->setSelectable(false);
  noData_->setVisible(false);
  // The cross is deleted in the destructor.
  cross_ = new TGraphCross(this);
}

void TChartView::SetTimeAxis(std::shared_ptr<const TTimeAxis> axis) {
  // On the seconds axis there is no ticker, so the axis is dropped.
  if (ticker_) ticker_->SetTimeAxis(std::move(axis));
}

// The chart has values when any Data series, shown or switched off, has a point with a finite Y;
// bar and point series never count.
void TChartView::ShowNoData() {
  hasValues_ = false;
  for (const TSeries& s : chart_.Series) {
    if (s.Role != TSeriesRole::Data) continue;
    hasValues_ = std::any_of(s.Points.begin(), s.Points.end(),
                             [](const TPoint& p) { return std::isfinite(p.Y); });
    if (hasValues_) break;
  }
  noData_->setVisible(!hasValues_);
  // Numbers on the value axis of an empty chart would read as values.
  yAxis->setTickLabels(hasValues_);
}

TChartView::~TChartView() {
  delete cross_;
}

QCPGraph* TChartView::MakeGraph(const TSeries& s) {
  QCPGraph* g = addGraph();
  g->setName(QString::fromStdString(s.Title));
  QPen pen(SeriesColour(s.Color), 1);  // width 1: the fast line path of the raster painter
  // A dashed series and every bar series share the dash style; only the colour tells them apart.
  if (s.Dashed || IsBar(s.Role)) pen.setStyle(Qt::DashLine);
  g->setPen(pen);
  if (s.Markers) g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
  g->setAdaptiveSampling(true);
  g->setSelectable(QCP::stNone);
  return g;
}

// clearGraphs removes the mark graphs too, so their pointers are nulled and their index lists
// emptied to match.
void TChartView::ClearData() {
  cross_->Forget();
  clearGraphs();
  seriesGraphs_.clear();
  markGraphs_.fill(nullptr);
  for (auto& v : markIndexes_) v.clear();
  chart_.Series.clear();
  chart_.MarkY.clear();
}

void TChartView::SetChart(TChart chart, const std::vector<TMark>& marks,
                          const std::vector<TBar>& bars) {
  // Everything built from the previous chart is dropped first, so repeated calls never pile up
  // graphs.
  ClearData();
  chart_ = std::move(chart);
  // Everything below reads the points in X order (binary searches, extents).
  for (TSeries& s : chart_.Series) {
    // A series flagged sorted is trusted; its points must then already be in X order.
    if (s.SortedByX) continue;
    std::stable_sort(s.Points.begin(), s.Points.end(),
                     [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
    s.SortedByX = true;
  }
  // A chart without values says so across its middle, not in its axis title.
  ShowNoData();
  // The axis title is dropped only when there are no values and the title is kCustomNoData, which
  // the centred text already says.
  yAxis->setLabel(hasValues_ || chart_.LeftAxisTitle != kCustomNoData
                      ? QString::fromStdString(chart_.LeftAxisTitle)
                      : QString());
  // Data and bar series, whole arrays at once, in key order (points with equal keys keep
  // the order they were added in, so a line break's gap and restart stay as placed).
  for (const TSeries& s : chart_.Series) {
    if (s.Role == TSeriesRole::Points) {
      // A null slot keeps seriesGraphs_ index-aligned with chart_.Series; every later use checks
      // for null.
      seriesGraphs_.push_back(nullptr);
      continue;
    }
    QCPGraph* g = MakeGraph(s);
    QVector<QCPGraphData> data(static_cast<int>(s.Points.size()));
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
      data[static_cast<int>(i)] = QCPGraphData(ToKey(s.Points[i].X), s.Points[i].Y);
    }
    if (IsBar(s.Role)) {
      std::stable_sort(data.begin(), data.end(),
                       [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; });
    }
    // The second argument declares the data already in key order, which is why points were sorted
    // by X above.
    g->data()->set(data, true);
    // Bar graphs start visible here; the SetBarsShown call at the end decides them.
    g->setVisible(s.Role == TSeriesRole::Data ? s.Active : true);
    seriesGraphs_.push_back(g);
  }
  // Bars the model gives as events only: a vertical segment one value range beyond the data
  // on both sides, closed by a gap.
  const auto fit = FitSeries();
  const TXRange seg = BarSegment(ChartValueRange(fit));
  for (std::size_t i = 0; i < chart_.Series.size(); ++i) {
    const TSeries& s = chart_.Series[i];
    // Only a bar series without points of its own is filled from the bars.
    if (!IsBar(s.Role) || !s.Points.empty() || !seriesGraphs_[i]) continue;
    QVector<QCPGraphData> data;
    for (const TBar& b : bars) {
      if (BarRole(b.Kind) != s.Role) continue;
      const double k = ToKey(b.X);
      // Each bar is three points at one key: bottom, top, then a gap so the line does not run on
      // to the next bar.
      data << QCPGraphData(k, seg.Min) << QCPGraphData(k, seg.Max) << QCPGraphData(k, kGap);
    }
    // The bars may come in any order; a stable sort keeps each triple's bottom, top, gap order at
    // its key.
    std::stable_sort(data.begin(), data.end(),
                     [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; });
    seriesGraphs_[i]->data()->set(data, true);
  }
  // Marks, one graph per stop value so that each keeps its colour.
  const bool hasData = std::any_of(chart_.Series.begin(), chart_.Series.end(),
                                   [](const TSeries& s) { return s.Role != TSeriesRole::Points; });
  // Marks are drawn only on a chart with some non-Points series and more than five series in all;
  // otherwise the mark graphs stay null and SetMarks and MarkAt pass over them.
  if (hasData && chart_.Series.size() > 5) {
    const double defaultY = MarkHeight(ChartValueRange(fit));
    std::vector<int> order(marks.size());
    std::iota(order.begin(), order.end(), 0);
    // Marks are taken in X order so each stop's data is key-sorted for set, while markIndexes_
    // records each point's original mark index in the same order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return marks[a].X < marks[b].X; });
    std::array<QVector<QCPGraphData>, 5> data;
    // Each stop value's graph is drawn in the colour the model gives its marks.
    std::array<uint32_t, 5> colours{};
    for (int i : order) {
      const TMark& m = marks[i];
      // A mark with a stop outside 0 to 4 is left out entirely.
      if (m.Stop < 0 || m.Stop > 4) continue;
      // A chart that was hidden at the fill has no level for its marks: its own range.
      const double y = i < static_cast<int>(chart_.MarkY.size()) && !std::isnan(chart_.MarkY[i])
                           ? chart_.MarkY[i]
                           : defaultY;
      // A stop's graph takes the colour of its first mark in X order; a stop with no marks keeps
      // 0, drawn black.
      if (data[m.Stop].isEmpty()) colours[m.Stop] = m.Color;
      data[m.Stop] << QCPGraphData(ToKey(m.X), y);
      markIndexes_[m.Stop].push_back(i);
    }
    // All five graphs are made even when empty, so every markGraphs_ entry is set on such a chart.
    for (int stop = 0; stop < 5; ++stop) {
      QCPGraph* g = addGraph();
      g->setLineStyle(QCPGraph::lsNone);
      const QColor c = SeriesColour(colours[stop]);
      g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, c.darker(130), c, 8));
      g->setSelectable(QCP::stNone);
      g->setAdaptiveSampling(false);
      g->data()->set(data[stop], true);
      markGraphs_[stop] = g;
    }
  }
  // The stored toggles are reapplied, since the rebuild made every bar and mark graph anew.
  SetBarsShown(barsStartStop_, barsOnOff_);
  SetMarks(carriesMarks_, markKinds_);
}

void TChartView::SetSeriesActive(int series, bool active) {
  if (series < 0 || series >= static_cast<int>(chart_.Series.size())) return;
  chart_.Series[series].Active = active;
  // The Active flag is kept even for a Points series, which has no graph to hide.
  if (QCPGraph* g = seriesGraphs_[series]) g->setVisible(active);
}

bool TChartView::SeriesActive(int series) const {
  return series >= 0 && series < static_cast<int>(chart_.Series.size()) &&
         chart_.Series[series].Active;
}

void TChartView::SetBarsShown(bool startStop, bool onOff) {
  barsStartStop_ = startStop;
  barsOnOff_ = onOff;
  for (std::size_t i = 0; i < chart_.Series.size(); ++i) {
    const TSeriesRole r = chart_.Series[i].Role;
    if (!IsBar(r) || !seriesGraphs_[i]) continue;
    const bool ss = r == TSeriesRole::Start || r == TSeriesRole::Stop;
    seriesGraphs_[i]->setVisible(ss ? startStop : onOff);
  }
}

void TChartView::SetMarks(bool carries, const std::array<bool, 3>& kinds) {
  carriesMarks_ = carries;
  markKinds_ = kinds;
  for (int stop = 0; stop < 5; ++stop) {
    // A stop's marks show only when the view carries marks and the toggle for its kind is on.
    if (markGraphs_[stop]) markGraphs_[stop]->setVisible(carries && kinds[MarkKind(stop)]);
  }
}

bool TChartView::MarkKindShown(int stop) const {
  return stop >= 0 && stop <= 4 && markKinds_[MarkKind(stop)];
}

// For each visible stop graph, only points whose key lies within 7 pixels of the pointer are
// scanned, then the nearest by straight pixel distance wins; the data position maps back through
// markIndexes_, which holds the mark's index in the list SetChart was given.
int TChartView::MarkAt(const QPoint& pos) const {
  if (!carriesMarks_) return -1;
  int best = -1;
  double bestDist = kMarkHitPixels + 1;
  for (int stop = 0; stop < 5; ++stop) {
    const QCPGraph* g = markGraphs_[stop];
    if (!g || !g->visible()) continue;
    const double k0 = xAxis->pixelToCoord(pos.x() - kMarkHitPixels);
    const double k1 = xAxis->pixelToCoord(pos.x() + kMarkHitPixels);
    // pixelToCoord may give the two ends in either order, so the smaller opens the search.
    auto it = g->data()->findBegin(std::min(k0, k1), false);
    const auto end = g->data()->findEnd(std::max(k0, k1), false);
    for (; it != end; ++it) {
      const double dx = xAxis->coordToPixel(it->key) - pos.x();
      const double dy = yAxis->coordToPixel(it->value) - pos.y();
      const double d = std::hypot(dx, dy);
      if (d < bestDist) {
        bestDist = d;
        best = markIndexes_[stop][it - g->data()->constBegin()];
      }
    }
  }
  return best;
}

// Only Data series feed the value range, each with its Active flag.
std::vector<TFitSeries> TChartView::FitSeries() const {
  std::vector<TFitSeries> out;
  for (const TSeries& s : chart_.Series) {
    if (s.Role == TSeriesRole::Data) out.push_back({s.Points, s.Active});
  }
  return out;
}

// First and last points are the X extremes because SetChart sorted them; switched-off and empty
// series are skipped, and with none left there is no extent.
std::optional<TXRange> TChartView::KeyExtent() const {
  std::optional<TXRange> r;
  for (const TSeries& s : chart_.Series) {
    if (s.Role != TSeriesRole::Data || !s.Active || s.Points.empty()) continue;
    const double lo = ToKey(s.Points.front().X), hi = ToKey(s.Points.back().X);
    if (!r) r = TXRange{lo, hi};
    r->Min = std::min(r->Min, lo);
    r->Max = std::max(r->Max, hi);
  }
  return r;
}

// Data from 10 to 30 gives a 1 pad and a range of 9 to 31; a level line at 5 gives 4 to 6; no
// values give 0 to 1.
void TChartView::ApplyFit(const TAxisFit& fit) {
  if (!fit.Automatic) {
    yAxis->setRange(fit.Lo, fit.Hi);
    return;
  }
  // Automatic, then frozen: the range of the data (a level line gets a unit either side).
  const auto r = ChartValueRange(FitSeries());
  if (!r) {
    yAxis->setRange(0, 1);
  } else if (r->Min == r->Max) {
    yAxis->setRange(r->Min - 1, r->Max + 1);
  } else {
    const double pad = 0.05 * r->Width();
    yAxis->setRange(r->Min - pad, r->Max + pad);
  }
}

void TChartView::SetKeyRange(TXRange keys) {
  xAxis->setRange(keys.Min, keys.Max);
}

TXRange TChartView::KeyRange() const {
  return {xAxis->range().lower, xAxis->range().upper};
}

void TChartView::SetBottomLabels(bool shown) {
  bottomLabels_ = shown;
  xAxis->setTickLabels(shown);
}

// Widest of the lower, upper and middle values written with six significant digits, plus the axis
// title's height and 4 when there is a title, plus 14 pixels.
int TChartView::ValueLabelWidth() const {
  const QFontMetrics fm(yAxis->tickLabelFont());
  int w = 0;
  for (double v : {yAxis->range().lower, yAxis->range().upper,
                   (yAxis->range().lower + yAxis->range().upper) / 2}) {
    w = std::max(w, fm.horizontalAdvance(locale().toString(v, 'g', 6)));
  }
  const int label = yAxis->label().isEmpty() ? 0 : QFontMetrics(yAxis->labelFont()).height() + 4;
  return w + label + 14;
}

void TChartView::SetLeftMargin(int pixels) {
  // The left margin leaves automatic layout so the given width holds; the other sides stay
  // automatic.
  axisRect()->setAutoMargins(QCP::msRight | QCP::msTop | QCP::msBottom);
  QMargins m = axisRect()->margins();
  m.setLeft(pixels);
  axisRect()->setMargins(m);
}

void TChartView::SelectionAccepted(const QRect& rect, QMouseEvent*) {
  // The rectangle runs from the press to the release point.
  const int dx = rect.right() - rect.left();
  if (dx <= -kMinZoomPixels) {
    emit UndoZoomRequested();
  } else if (dx >= kMinZoomPixels) {
    const double a = xAxis->pixelToCoord(rect.left()), b = xAxis->pixelToCoord(rect.right());
    emit ZoomRequested({std::min(a, b), std::max(a, b)});
  }
}

// Every press is recorded so a release can tell a click; the right button starts a pan and does
// not reach QCustomPlot.
void TChartView::mousePressEvent(QMouseEvent* event) {
  pressAt_ = event->pos();
  if (event->button() == Qt::RightButton) {
    panning_ = true;
    panFrom_ = event->pos();
    panRange_ = xAxis->range();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  QCustomPlot::mousePressEvent(event);
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    // Dragging right makes the shift negative and moves the window back in time; each move starts
    // from the range saved at the press, so shifts never accumulate.
    const double shift = xAxis->pixelToCoord(panFrom_.x()) - xAxis->pixelToCoord(event->pos().x());
    emit Panning({panRange_.lower + shift, panRange_.upper + shift});
    return;
  }
  QCustomPlot::mouseMoveEvent(event);
  // Hovering, and so the cursor and MouseMoved, is only tracked with no button down.
  if (event->buttons() != Qt::NoButton) return;
  const int mark = MarkAt(event->pos());
  setCursor(mark >= 0        ? Qt::PointingHandCursor
            : cross_->Active ? Qt::CrossCursor
                             : Qt::ArrowCursor);
  emit MouseMoved(mark, event->pos());
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
  // Only the right button's release ends a pan; other releases during it go to QCustomPlot.
  if (panning_ && event->button() == Qt::RightButton) {
    panning_ = false;
    setCursor(cross_->Active ? Qt::CrossCursor : Qt::ArrowCursor);
    emit PanFinished();
    return;
  }
  QCustomPlot::mouseReleaseEvent(event);
  // A left release within 4 pixels (Manhattan) of its press, on a mark, counts as a click on it.
  if (event->button() == Qt::LeftButton &&
      (event->pos() - pressAt_).manhattanLength() < kMinZoomPixels) {
    const int mark = MarkAt(event->pos());
    if (mark >= 0) emit MarkClicked(mark);
  }
}

void TChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  QCustomPlot::mouseDoubleClickEvent(event);
  // A left double click on a mark opens it; anywhere else it undoes the zoom.
  if (event->button() != Qt::LeftButton) return;
  const int mark = MarkAt(event->pos());
  if (mark >= 0) {
    emit MarkDoubleClicked(mark);
  } else {
    emit UndoZoomRequested();
  }
}

void TChartView::wheelEvent(QWheelEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Shift turns the wheel sideways on some systems: either delta counts.
  const QPoint d = event->angleDelta();
  const int delta = d.y() != 0 ? d.y() : d.x();
  if (delta == 0) return;
  // Delta 120 is one notch and a factor of 0.8 zooming in; -240 gives 0.8 to the power -2, 1.5625,
  // zooming out.
  const double notches = delta / kNotch;
  const QRect plot = axisRect()->rect();
  // The value axis area is left of the plot rectangle, within its top and bottom.
  const bool overValueAxis =
      pos.x() < plot.left() && pos.y() >= plot.top() && pos.y() <= plot.bottom();
  if ((event->modifiers() & Qt::ControlModifier) || overValueAxis) {
    emit ValueZoom(yAxis->pixelToCoord(pos.y()), std::pow(kWheelZoom, notches));
  } else if ((event->modifiers() & Qt::ShiftModifier) || d.y() == 0) {
    // Away from the user (or to the left) goes back in time.
    emit WheelPan(-kWheelPan * notches);
  } else {
    emit WheelZoom(xAxis->pixelToCoord(pos.x()), std::pow(kWheelZoom, notches));
  }
  event->accept();
}

void TChartView::leaveEvent(QEvent* event) {
  QCustomPlot::leaveEvent(event);
  // A pan leaving the widget keeps going, so MouseLeft is not sent then.
  if (!panning_) emit MouseLeft();
}

}  // namespace kalmet::graphs
