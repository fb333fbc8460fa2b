#include "graph_cross.h"

#include <qcustomplot.h>

#include <cmath>

#include "session/file_log.h"

namespace kalmet::graphs {
namespace {

const char* const kCrossLayer = "cross";

QCPLayer* CrossLayer(QCustomPlot* chart) {
  if (QCPLayer* l = chart->layer(QString::fromLatin1(kCrossLayer))) return l;
  chart->addLayer(QString::fromLatin1(kCrossLayer), nullptr, QCustomPlot::limAbove);
  QCPLayer* l = chart->layer(QString::fromLatin1(kCrossLayer));
  l->setMode(QCPLayer::lmBuffered);
  return l;
}

}  // namespace

QString FormatAxisValue(double v) {
  if (!std::isfinite(v)) return {};
  QString s = QString::number(v, 'f', 2);
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  if (s == QStringLiteral("-0")) s = QStringLiteral("0");
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  return s;
}

TGraphCross::TGraphCross(QCustomPlot* chart) : Chart(chart) {
  QCPLayer* layer = CrossLayer(chart);
  QPen pen(Color, 1, Qt::SolidLine);
  for (QCPItemStraightLine** line : {&vertical_, &horizontal_}) {
    *line = new QCPItemStraightLine(chart);
    (*line)->setLayer(layer);
    (*line)->setPen(pen);
    (*line)->setSelectable(false);
    (*line)->setVisible(false);
    (*line)->setClipToAxisRect(true);
    for (QCPItemPosition* p : {(*line)->point1, (*line)->point2}) {
      p->setType(QCPItemPosition::ptAbsolute);
    }
  }
}

void TGraphCross::SetActive(bool on) {
  Active = on;
  Chart->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
  if (!on) Forget();
}

QCPAbstractPlottable* TGraphCross::FGetActiveLine() const {
  for (int i = 0; i < Chart->graphCount(); ++i) {
    QCPGraph* g = Chart->graph(i);
    if (g->visible() && !g->data()->isEmpty() && g->lineStyle() != QCPGraph::lsNone) return g;
  }
  return nullptr;
}

void TGraphCross::DrawCross(int x, int y) {
  if (drawn_ && x == drawnX_ && y == drawnY_) {
    drawn_ = false;
  } else {
    const QRect r = Chart->axisRect()->rect();
    vertical_->point1->setCoords(x, r.top());
    vertical_->point2->setCoords(x, r.bottom());
    horizontal_->point1->setCoords(r.left(), y);
    horizontal_->point2->setCoords(r.right(), y);
    drawn_ = true;
    drawnX_ = x;
    drawnY_ = y;
  }
  vertical_->setVisible(drawn_);
  horizontal_->setVisible(drawn_);
  CrossLayer(Chart)->replot();
}

void TGraphCross::EraseCross(int, int) {
  // The cross is erased where it is drawn, also when the chart moved under it since.
  if (drawn_) DrawCross(drawnX_, drawnY_);
  LastX = -1;
}

void TGraphCross::Forget() {
  if (LastX >= 0 || drawn_) EraseCross(drawnX_, drawnY_);
}

bool TGraphCross::ChartDrawCross(int x, int y) {
  try {
    if (!Active || !FGetActiveLine()) return false;
    if (drawn_) EraseCross(drawnX_, drawnY_);
    const QRect inner = Chart->axisRect()->rect().adjusted(3, 3, -3, -3);
    if (!inner.contains(x, y)) {
      LastX = -1;
      return false;
    }
    DrawCross(x, y);
    LastX = x;
    LastY = y;
    CursorX = Chart->xAxis->pixelToCoord(x);
    CursorY = Chart->yAxis->pixelToCoord(y);
    XText = FormatAxisValue(CursorX);
    YText = FormatAxisValue(CursorY);
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[TGraphCross.ChartDrawCross] Exception: ") + e.what());
    return false;
  }
}

}  // namespace kalmet::graphs
