/*
 * Draws a chart's tracker as two straight lines and two text boxes on a layer of their own named
 * "tracker". That layer sits above the chart's top layer and has its own buffer, so Draw and
 * Forget repaint only the tracker. TTrackerBox is a custom item anchored at an absolute pixel. It
 * draws its coloured lines beside the vertical line at the plot's top, or centred under the axis.
 * Draw works out pixels from a key, fills both boxes and records CursorX, LastX and LastY, and
 * Forget hides everything and sets LastX and LastY back to -1.
 */
#include "graph_cross.h"

#include <qcustomplot.h>

#include <algorithm>

namespace kalmet::graphs {

// A box of coloured text lines at a pixel anchor: beside a vertical line (to its right, or
// to its left where the plot ends), or centred under the time axis.
class TTrackerBox : public QCPAbstractItem {
 public:
  // underAxis picks the time box: unclipped, so it can cover the tick labels under the plot, with
  // white text on dark grey; otherwise it is clipped to the axis rect, with each line in its own
  // colour.
  TTrackerBox(QCustomPlot* plot, bool underAxis)
      : QCPAbstractItem(plot),
        anchor_(createPosition(QStringLiteral("anchor"))),
        underAxis_(underAxis) {
    // Absolute type: the anchor is in widget pixels, so Set takes the pixel values that Draw
    // computed with coordToPixel.
    anchor_->setType(QCPItemPosition::ptAbsolute);
    setSelectable(false);
    setClipToAxisRect(!underAxis);
  }

  void Set(double x, double y, std::vector<TTrackerLine> lines) {
    anchor_->setCoords(x, y);
    lines_ = std::move(lines);
  }
  const std::vector<TTrackerLine>& Lines() const { return lines_; }

  // A negative distance means the box is never hit by QCustomPlot's selection, so clicks reach the
  // chart beneath it.
  double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

 protected:
  void draw(QCPPainter* painter) override {
    if (lines_.empty()) return;
    QFont font = mParentPlot->font();
    // One point smaller than the plot font, but not under 7: 9 pt gives 8 pt, and 7.5 pt gives 7
    // pt.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    const QFontMetrics fm(font);
    constexpr int kPad = 3, kGapToLine = 8, kSpacing = 10;
    const QRect plot = mParentPlot->axisRect()->rect();
    // One line per series; in one row where the chart is too low for a column.
    std::vector<int> widths;
    int column = 0, row = 0;
    for (const TTrackerLine& l : lines_) {
      widths.push_back(fm.horizontalAdvance(l.Text));
      column = std::max(column, widths.back());
      // The row width is the text widths plus 10 pixels between neighbours: widths 40 and 50 give
      // 100.
      row += widths.back() + (row > 0 ? kSpacing : 0);
    }
    const int lines = int(lines_.size());
    // A row is used only beside the line and only with two or more lines, when the column would be
    // taller than the plot less 4 pixels: 5 lines of height 14 need 76 pixels, which is more than
    // the 56 left by a 60-pixel plot.
    const bool inRow =
        !underAxis_ && lines > 1 && fm.height() * lines + 2 * kPad > plot.height() - 4;
    const QSizeF size = inRow ? QSizeF(row + 2 * kPad, fm.height() + 2 * kPad)
                              : QSizeF(column + 2 * kPad, fm.height() * lines + 2 * kPad);
    const QPointF a = anchor_->pixelPosition();
    QRectF box;
    if (underAxis_) {
      // The box is centred on the anchor and clamped into the widget; a box wider than the widget
      // starts at 0.
      const double left = std::clamp(a.x() - size.width() / 2, 0.0,
                                     std::max(0.0, mParentPlot->width() - size.width()));
      box = QRectF(QPointF(left, a.y()), size);
    } else {
      double left = a.x() + kGapToLine;
      // The box flips to the left of the line when it would pass the plot's right edge.
      if (left + size.width() > plot.right()) left = a.x() - kGapToLine - size.width();
      box = QRectF(QPointF(left, plot.top() + 2), size);
    }
    painter->setFont(font);
    painter->setPen(QPen(QColor(120, 120, 120), 1));
    painter->setBrush(underAxis_ ? QColor(70, 70, 70) : QColor(255, 255, 255, 225));
    painter->drawRect(box);
    QPointF at(box.left() + kPad, box.top() + kPad);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      painter->setPen(underAxis_ ? QColor(Qt::white) : lines_[i].Color);
      // widths[i] belongs to lines_[i]; both were filled in the same order above.
      painter->drawText(QRectF(at, QSizeF(widths[i], fm.height())), Qt::AlignLeft, lines_[i].Text);
      if (inRow) {
        at.rx() += widths[i] + kSpacing;
      } else {
        at.ry() += fm.height();
      }
    }
  }

 private:
  QCPItemPosition* anchor_;
  bool underAxis_;
  std::vector<TTrackerLine> lines_;
};

namespace {

const char* const kTrackerLayer = "tracker";

// The tracker's layer: above everything the chart draws (the time box covers the tick
// labels), buffered on its own so that the tracker repaints alone.
QCPLayer* TrackerLayer(QCustomPlot* chart) {
  // Every later call finds the layer that the first call made.
  if (QCPLayer* l = chart->layer(QString::fromLatin1(kTrackerLayer))) return l;
  // The layer goes above whatever layer is topmost at the first call.
  chart->addLayer(QString::fromLatin1(kTrackerLayer), chart->layer(chart->layerCount() - 1),
                  QCustomPlot::limAbove);
  QCPLayer* l = chart->layer(QString::fromLatin1(kTrackerLayer));
  // Buffered mode gives the layer its own paint buffer, so replotting it leaves the rest of the
  // chart's picture untouched.
  l->setMode(QCPLayer::lmBuffered);
  return l;
}

}  // namespace

TGraphCross::TGraphCross(QCustomPlot* chart) : Chart(chart) {
  QCPLayer* layer = TrackerLayer(chart);
  const QPen pen(Color, 1, Qt::SolidLine);
  for (QCPItemStraightLine** line : {&vertical_, &horizontal_}) {
    *line = new QCPItemStraightLine(chart);
    (*line)->setLayer(layer);
    (*line)->setPen(pen);
    (*line)->setSelectable(false);
    (*line)->setVisible(false);
    (*line)->setClipToAxisRect(true);
    for (QCPItemPosition* p : {(*line)->point1, (*line)->point2}) {
      // Both ends are in pixels, which Draw sets; both lines stay hidden until the first Draw.
      p->setType(QCPItemPosition::ptAbsolute);
    }
  }
  values_ = new TTrackerBox(chart, false);
  time_ = new TTrackerBox(chart, true);
  for (TTrackerBox* box : {values_, time_}) {
    box->setLayer(layer);
    box->setVisible(false);
  }
}

void TGraphCross::SetActive(bool on) {
  Active = on;
  Chart->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
  // Switching the tracker off also erases a drawn tracker.
  if (!on) Forget();
}

bool TGraphCross::Inside(int x, int y) const {
  return Chart->axisRect()->rect().adjusted(3, 3, -3, -3).contains(x, y);
}

void TGraphCross::Draw(double key, int y, std::vector<TTrackerLine> lines, const QString& time) {
  const QRect r = Chart->axisRect()->rect();
  // The pixel comes from the x axis' current range; after a range change the lines stay where they
  // were until the next Draw.
  const double x = Chart->xAxis->coordToPixel(key);
  vertical_->point1->setCoords(x, r.top());
  vertical_->point2->setCoords(x, r.bottom());
  vertical_->setVisible(true);
  horizontal_->point1->setCoords(r.left(), y);
  horizontal_->point2->setCoords(r.right(), y);
  // A y of -1 hides the horizontal line, although its ends are still set.
  horizontal_->setVisible(y >= 0);
  values_->setVisible(!lines.empty());
  // The value box is anchored at the line's top; its draw method places it beside the line.
  values_->Set(x, r.top(), std::move(lines));
  time_->setVisible(!time.isEmpty());
  // The time box hangs one pixel below the plot's bottom edge, over the tick labels.
  time_->Set(
      x, r.bottom() + 1,
      time.isEmpty() ? std::vector<TTrackerLine>{} : std::vector<TTrackerLine>{{time, Qt::white}});
  CursorX = key;
  LastX = int(x);
  LastY = y;
  // Only the tracker layer is repainted.
  Replot();
}

void TGraphCross::Forget() {
  // When nothing is drawn there is nothing to hide and no repaint.
  if (LastX < 0) return;
  for (QCPLayerable* item :
       {static_cast<QCPLayerable*>(vertical_), static_cast<QCPLayerable*>(horizontal_),
        static_cast<QCPLayerable*>(values_), static_cast<QCPLayerable*>(time_)}) {
    item->setVisible(false);
  }
  LastX = LastY = -1;
  Replot();
}

const std::vector<TTrackerLine>& TGraphCross::Lines() const {
  return values_->Lines();
}

QString TGraphCross::Time() const {
  // Draw gives the time box at most one line: the time text.
  return time_->Lines().empty() ? QString() : time_->Lines().front().Text;
}

void TGraphCross::Replot() {
  TrackerLayer(Chart)->replot();
}

}  // namespace kalmet::graphs
