// The pie of the "Диаграмма" page, painted with QPainter: the title on top, the legend on
// the left, the slices with their marks (percent or value) joined to them by leader lines.
// A click (or the arrow keys) turns the pie by 15 degrees.
#pragma once

#include <QWidget>

#include "graphs/pie_data.h"

namespace kalmet::shell {

class TPieChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRotationStep = 15.0;

  explicit TPieChart(QWidget* parent = nullptr);

  void SetData(graphs::TPieData data);
  const graphs::TPieData& Data() const { return data_; }
  // Removes the slices (the title stays).
  void Clear();

  // Degrees the pie is turned by (0 to 345).
  double Rotation() const { return rotation_; }
  void Rotate(double degrees);

  // Paints the chart as shown into rect (the page printing uses it on a printer's painter).
  void Paint(QPainter& painter, const QRectF& rect) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  graphs::TPieData data_;
  double rotation_ = 0;
};

// The text of a share in percent, as marks and the legend show it ("25 %", "33,3 %").
QString PiePercentText(double percent);

}  // namespace kalmet::shell
