// One chart of a graph page: a thin view that takes a chart of the page model over (its
// series moved in and kept for the read-outs and the fitting) and draws it (data lines with
// NaN gaps, the start/stop and power bars, the event marks in their colours; "Нет данных"
// across a chart without any value), and reports the user's gestures: a
// rectangle dragged to the right zooms, one dragged to the left (or a double click) undoes
// the zoom, the right button or Shift with the wheel pans, the wheel zooms the time axis
// about the mouse, Ctrl with the wheel (or the wheel over the value axis) zooms the value
// axis, a hover or click on a mark names it and a double click opens it. The page decides
// what follows.
#pragma once

#include <qcustomplot.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "graphs/graph_window.h"
#include "graphs/page_model.h"

namespace kalmet::graphs {

class TGraphCross;
class TTimeAxis;
class TTimeTicker;

// A model colour (0xRRGGBB) as drawn: pure lime and yellow are hard to see on white paper
// and screens, so a darker shade of each.
QColor SeriesColour(uint32_t rgb);

class TChartView : public QCustomPlot {
  Q_OBJECT

 public:
  // Keys on the horizontal axis are (X - offset) * scale of the model's X.
  TChartView(TXKind kind, QWidget* parent = nullptr);
  ~TChartView() override;

  // Takes the chart over (its series moved in) and draws its data and bar series and the
  // page's marks. Replots nothing.
  void SetChart(TChart chart, const std::vector<TMark>& marks, const std::vector<TBar>& bars);
  // The moments the time axis' ticks are labelled with (time and number axes).
  void SetTimeAxis(std::shared_ptr<const TTimeAxis> axis);
  // Whether the chart holds any value ("Нет данных" is shown across it otherwise).
  bool HasValues() const { return hasValues_; }
  void ClearData();
  const TChart& Chart() const { return chart_; }
  TChart& Chart() { return chart_; }

  double ToKey(double x) const { return (x - keyOffset_) * keyScale_; }
  double FromKey(double k) const { return k / keyScale_ + keyOffset_; }

  // Series toggles: a data series (index among the chart's series) shown or not.
  void SetSeriesActive(int series, bool active);
  bool SeriesActive(int series) const;
  // Start/Stop and On/Off bars shown or not.
  void SetBarsShown(bool startStop, bool onOff);
  // Marks of stop value 0 (other), 1-2 (start/stop), 3-4 (power) shown; on this chart only
  // when it carries the page's marks (the bottom chart).
  void SetMarks(bool carries, const std::array<bool, 3>& kinds);
  bool CarriesMarks() const { return carriesMarks_; }
  // The page mark under pixel pos (within a few pixels), -1 when none.
  int MarkAt(const QPoint& pos) const;
  // Whether a mark of that stop value is shown by the toggles.
  bool MarkKindShown(int stop) const;

  // The data series in model order with their toggles, for the fitting arithmetic.
  std::vector<TFitSeries> FitSeries() const;
  // [X0, X1] in keys over the active data series; none when they hold no points.
  std::optional<TXRange> KeyExtent() const;
  // The value axis set by a fitting result (automatic: rescaled to the data).
  void ApplyFit(const TAxisFit& fit);
  void SetKeyRange(TXRange keys);
  TXRange KeyRange() const;
  // Tick labels of the horizontal axis shown (the bottom chart) or hidden.
  void SetBottomLabels(bool shown);
  bool BottomLabels() const { return bottomLabels_; }
  // The value axis set by the user (a vertical zoom): the automatic fitting leaves it.
  bool ValueAxisFixed() const { return valueFixed_; }
  void SetValueAxisFixed(bool fixed) { valueFixed_ = fixed; }
  // Width of the widest value label, for aligning the value axes of a page.
  int ValueLabelWidth() const;
  void SetLeftMargin(int pixels);

  TGraphCross* Cross() const { return cross_; }

 signals:
  void ZoomRequested(TXRange keys);
  void UndoZoomRequested();
  void Panning(TXRange keys);
  void PanFinished();
  void MarkClicked(int mark);
  void MarkDoubleClicked(int mark);
  // The mark under the mouse (-1: none) and the mouse position, after every move.
  void MouseMoved(int mark, QPoint pos);
  void MouseLeft();
  // The wheel: the time axis zoomed about a key by a factor (below 1 zooms in), panned by a
  // fraction of its window (negative: back in time), the value axis zoomed about a value.
  void WheelZoom(double key, double factor);
  void WheelPan(double fraction);
  void ValueZoom(double value, double factor);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SelectionAccepted(const QRect& rect, QMouseEvent* event);
  QCPGraph* MakeGraph(const TSeries& s);
  void ShowNoData();

  TXKind kind_;
  double keyOffset_ = 0, keyScale_ = 1;
  TChart chart_;
  std::vector<QCPGraph*> seriesGraphs_;  // parallel to chart_.Series; null for Points
  std::array<QCPGraph*, 5> markGraphs_{};
  std::array<std::vector<int>, 5> markIndexes_;  // page mark index per mark graph point
  std::array<bool, 3> markKinds_{true, true, true};
  bool carriesMarks_ = false;
  bool barsStartStop_ = true, barsOnOff_ = true;
  bool bottomLabels_ = true;
  bool hasValues_ = false;
  bool valueFixed_ = false;
  QSharedPointer<TTimeTicker> ticker_;  // none on the seconds axis
  QCPItemText* noData_ = nullptr;
  TGraphCross* cross_ = nullptr;
  // Right-button panning.
  bool panning_ = false;
  QPoint panFrom_;
  QCPRange panRange_;
  QPoint pressAt_;
};

}  // namespace kalmet::graphs
