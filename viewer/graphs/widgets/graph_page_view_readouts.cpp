// What a graph page reads out: the tracker drawn on every chart with its values, the status
// panel's read-out under the mouse, a mark's point number, tooltip and texts, and the page's
// times as text.
#include <QDateTime>
#include <QToolTip>
#include <cmath>

#include "chart_view.h"
#include "graph_cross.h"
#include "graph_page_view.h"
#include "graphs/chart_readout.h"
#include "graphs/mark_texts.h"
#include "graphs/time_axis.h"

namespace kalmet::graphs {

// Adds MarkKindShown for the Stop kind of each earlier mark, so a mark's number skips the earlier
// marks whose kind is hidden; for example, if the first of three earlier marks is of a hidden
// kind, mark 3 gets 2. An index out of range, or no bottom chart, gives -1.
int TGraphPageView::MarkPointIndex(int mark) const {
  if (mark < 0 || mark >= static_cast<int>(model_.Marks.size()) || !bottom_) return -1;
  int n = 0;
  for (int i = 0; i < mark; ++i) n += bottom_->MarkKindShown(model_.Marks[i].Stop);
  return n;
}

// t counts days, shifted by 25569 days and scaled by 86,400,000 ms per day, then rounded to the
// nearest millisecond and read in UTC, so no local offset is added; t = 25569.5 gives 43,200,000
// ms, which reads 01.01.1970 12:00:00.
QString TGraphPageView::DateTimeText(double t) {
  const QDateTime d = QDateTime::fromMSecsSinceEpoch(
      static_cast<qint64>(std::llround((t - 25569.0) * 86400000.0)), Qt::UTC);
  return d.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString TGraphPageView::TimeText(double x) const {
  const std::string text = timeAxis_->ReadoutText(x);
  // An empty read-out from the time axis falls back to x as a whole number: 1234.6 reads "1235".
  if (text.empty()) return QString::number(x, 'f', 0);
  return QString::fromStdString(text);
}

QString TGraphPageView::MarkStatusText(int mark) const {
  // A mark index out of range gives an empty text, here and in MarkBoxText; the text is built from
  // the page, the mark, its number among the shown marks and its moment as text.
  if (mark < 0 || mark >= static_cast<int>(model_.Marks.size())) return {};
  const TMark& m = model_.Marks[mark];
  return QString::fromStdString(
      graphs::MarkStatusText(page_, m, MarkPointIndex(mark), TimeText(m.X).toStdString()));
}

QString TGraphPageView::MarkBoxText(int mark) const {
  if (mark < 0 || mark >= static_cast<int>(model_.Marks.size())) return {};
  const TMark& m = model_.Marks[mark];
  return QString::fromStdString(
      graphs::MarkBoxText(page_, m, MarkPointIndex(mark), TimeText(m.X).toStdString()));
}

QString TGraphPageView::MarkBoxCaption() const {
  return QString::fromStdString(graphs::MarkBoxCaption(page_));
}

QString TGraphPageView::ReadoutText(TChartView* chart, double key) const {
  // The key is turned into model X before reading the chart, so record-number axes read the right
  // record.
  const double x = FromKey(key);
  const std::vector<TReadout> values = ReadChart(chart->Chart(), x);
  const QString line = QString::fromStdString(ReadoutLine(values));
  // A chart that reads one quantity (the start page's) gives seconds and its unit.
  if (const char* unit = ChartUnit(chart->Chart().Name)) {
    // With a unit this gives, for example, "1.5 сек. : " followed by the values and then the unit,
    // with no date.
    return QString::fromStdString(AxisNumberText(x)) + QStringLiteral(" сек. : ") + line +
           QString::fromUtf8(unit);
  }
  const QString time = TimeText(x);
  // With no values under the key only the time is read out, without the caption.
  if (line.isEmpty()) return time;
  const QString caption = ChartCaption(chart);
  return time + QStringLiteral("   ") +
         (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) + line;
}

QString TGraphPageView::TableCaption(const std::string& chart) const {
  // Searches the page table by chart name and returns the first match; a chart it lacks keeps its
  // own name.
  for (const TChartInfo& c : info_.Charts)
    if (chart == c.Name) return QString::fromUtf8(c.Caption);
  return QString::fromStdString(chart);
}

const char* TGraphPageView::ChartUnit(const std::string& chart) const {
  // Null when the page table has no entry of this name; otherwise the entry's Unit as it stands.
  for (const TChartInfo& c : info_.Charts)
    if (chart == c.Name) return c.Unit;
  return nullptr;
}

QString TGraphPageView::ChartCaption(TChartView* chart) const {
  const QString label = chart->yAxis->label();
  // A label set on the value axis wins over the page table's caption.
  return label.isEmpty() ? TableCaption(chart->Chart().Name) : label;
}

bool TGraphPageView::Track(TChartView* chart, QPoint pos) {
  // The tracker turned off, an empty page or a point outside the plot area erases every tracker,
  // so none stays behind from an earlier position.
  if (!crossActive_ || !hasData_ || !chart->Cross()->Inside(pos.x(), pos.y())) {
    ForgetCrosses();
    return false;
  }
  // The key comes from the pointed chart's time axis, and the same key is read on every chart,
  // since the charts share the time window.
  const double key = chart->xAxis->pixelToCoord(pos.x());
  const double x = FromKey(key);
  const QString time = TimeText(x);
  for (TChartView* c : charts_) {
    if (!c->Chart().Shown || !c->isVisible()) continue;
    // A chart of one series names it by the chart's caption, as its value axis does.
    const std::vector<TReadout> values = ReadChart(c->Chart(), x);
    std::vector<TTrackerLine> lines;
    for (const TReadout& r : values) {
      // On the page with series check boxes each value keeps its own series title, even when only
      // one is read.
      const QString name = values.size() == 1 && !info_.SeriesBoxes
                               ? ChartCaption(c)
                               : QString::fromStdString(r.Title);
      lines.push_back({name + QLatin1Char(' ') + QString::fromStdString(ReadoutValueText(r.Value)),
                       SeriesColour(r.Color)});
    }
    // Only the chart under the mouse gets the horizontal line at the mouse height (-1 on the
    // others), and only the bottom chart carries the time label.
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
  // The replot comes first so that the plot rectangle used below is up to date.
  bottom_->replot();
  const QRect plot = bottom_->axisRect()->rect();
  // The point is left + round(width × share) at mid-height, for example left 60, width 800, share
  // 0.25 gives x 260; mark -1 means no mark tooltip.
  MouseMoved(bottom_, -1, QPoint(plot.left() + qRound(plot.width() * *share), plot.center().y()));
  return bottom_->Cross()->Drawn();
}

void TGraphPageView::RetrackMouse() {
  if (!mouseChart_ || !crossActive_) return;
  // If the pointer has left the chart since it was last seen, the stored chart is dropped and
  // every tracker is erased.
  if (!mouseChart_->underMouse()) {
    mouseChart_ = nullptr;
    ForgetCrosses();
    return;
  }
  // The mark is looked up again, since the axes may have moved a different mark under the pointer.
  MouseMoved(mouseChart_, mouseChart_->MarkAt(mousePos_), mousePos_);
}

void TGraphPageView::MouseMoved(TChartView* chart, int mark, QPoint pos) {
  // The chart and position are kept for RetrackMouse.
  mouseChart_ = chart;
  mousePos_ = pos;
  const bool tracked = Track(chart, pos);
  // A mark names its event in a tooltip and in the status panel.
  if (mark >= 0) {
    // The tooltip is shown only when the pointer reaches a different mark, so moving over the same
    // mark does not show it again; '\r' becomes a line break.
    if (mark != tipMark_) {
      QString tip = MarkBoxText(mark);
      tip.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      QToolTip::showText(chart->mapToGlobal(pos), tip.trimmed(), chart);
      tipMark_ = mark;
    }
    emit StatusText(MarkStatusText(mark));
    return;
  }
  // Leaving a mark hides its tooltip once and resets tipMark_.
  if (tipMark_ >= 0) {
    QToolTip::hideText();
    tipMark_ = -1;
  }
  // The read-out uses the same pixel-to-key step as Track; an empty text clears the status panel
  // when nothing was tracked.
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

}  // namespace kalmet::graphs
