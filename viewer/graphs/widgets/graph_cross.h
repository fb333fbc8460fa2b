// The tracker ("Перекрестье") of one chart: a vertical line at the mouse's position on the
// time axis, drawn on every chart of a page at once, with the values of the chart's shown
// series in a small box beside it; the chart under the mouse also gets the horizontal line,
// and the bottom chart the time under its axis. It lives on a layer of its own above the
// chart, so that moving it repaints only that layer and never leaves a trace on the picture.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

class QCustomPlot;
class QCPItemStraightLine;

namespace kalmet::graphs {

class TTrackerBox;

// One line of the tracker's box: a series' title and value, in the series' colour.
struct TTrackerLine {
  QString Text;
  QColor Color;
};

class TGraphCross {
 public:
  explicit TGraphCross(QCustomPlot* chart);

  QCustomPlot* Chart = nullptr;  // not owned
  bool Active = false;
  int LastX = -1, LastY = -1;  // pixels of the drawn lines; LastX -1: none drawn
  double CursorX = 0;          // the axis key of the vertical line
  QColor Color = QColor(0x80, 0x80, 0x80);

  // Tracker mode on or off; the chart's mouse cursor follows.
  void SetActive(bool on);
  // Whether pixel (x, y) lies inside the plot area shrunk by 3 pixels: there the tracker
  // follows the mouse.
  bool Inside(int x, int y) const;
  // Draws the tracker at an axis key: the vertical line, the horizontal line at pixel y
  // (-1: none), the box of lines beside the vertical line (none when empty) and the time
  // under the axis (none when empty).
  void Draw(double key, int y, std::vector<TTrackerLine> lines, const QString& time);
  // Erases a drawn tracker.
  void Forget();
  bool Drawn() const { return LastX >= 0; }

  const std::vector<TTrackerLine>& Lines() const;
  QString Time() const;

 private:
  void Replot();

  QCPItemStraightLine* vertical_ = nullptr;
  QCPItemStraightLine* horizontal_ = nullptr;
  TTrackerBox* values_ = nullptr;
  TTrackerBox* time_ = nullptr;
};

}  // namespace kalmet::graphs
