// The crosshair of one chart: two thin lines through the mouse position, drawn on a layer of
// their own so that drawing and erasing repaint only that layer (drawing the same cross twice
// erases it, as an XOR pen would), and the axis values under the mouse as text.
#pragma once

#include <QColor>
#include <QString>

class QCustomPlot;
class QCPItemStraightLine;
class QCPAbstractPlottable;

namespace kalmet::graphs {

class TGraphCross {
 public:
  explicit TGraphCross(QCustomPlot* chart);

  QCustomPlot* Chart = nullptr;  // not owned
  bool Active = false;
  int LastX = -1, LastY = -1;  // where the cross is drawn; LastX -1: none
  double CursorX = 0, CursorY = 0;
  QString XText, YText;
  QColor Color = QColor(0x80, 0x80, 0x80);

  // Crosshair mode on or off; the chart's mouse cursor follows.
  void SetActive(bool on);
  // The first shown graph with points, or none.
  QCPAbstractPlottable* FGetActiveLine() const;
  // Draws the cross at pixel (x, y), or erases it when it is drawn there.
  void DrawCross(int x, int y);
  void EraseCross(int x, int y);
  // Erases a drawn cross.
  void Forget();
  // The mouse moved to (x, y): redraws the cross there and reads the values when the point
  // lies inside the plot area shrunk by 3 pixels; false (nothing drawn) otherwise.
  bool ChartDrawCross(int x, int y);

 private:
  QCPItemStraightLine* vertical_ = nullptr;
  QCPItemStraightLine* horizontal_ = nullptr;
  bool drawn_ = false;
  int drawnX_ = -1, drawnY_ = -1;
};

// A value as the axes label it: up to two decimals, no trailing zeros, decimal comma.
QString FormatAxisValue(double v);

}  // namespace kalmet::graphs
