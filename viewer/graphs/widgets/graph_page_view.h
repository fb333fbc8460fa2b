// One graph page of the window: its charts stacked with one shared time axis (the bottom
// chart carries the labels), the page's tool bar (chart check boxes, series toggles, bars,
// marks, period menu, fitting mode, crosshair) and its scroll bar; and every page operation:
// paging, period, scroll bar both ways, zoom and undo, panning, vertical fitting, layout.
// The page copies a filled page model once; paging and zoom only move axes.
#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "graphs/graph_window.h"
#include "graphs/page_model.h"

class QCheckBox;
class QLabel;
class QCustomPlot;
class QMenu;
class QScrollBar;
class QToolBar;
class QToolButton;

namespace kalmet::graphs {

class TChartView;

class TGraphPageView : public QWidget {
  Q_OBJECT

 public:
  explicit TGraphPageView(TGraphPage page, QWidget* parent = nullptr);

  TGraphPage Page() const { return page_; }
  // Shows a filled page: its charts, series, bars and marks, copied whole. The time axes are
  // automatic, the scroll bar is off and the value axes are fitted to the window.
  void SetModel(TPageModel model);
  // Empties every chart (they stay with their axes).
  void Clear();
  const TPageModel& Model() const { return model_; }
  bool HasData() const { return hasData_; }

  int ChartCount() const { return static_cast<int>(charts_.size()); }
  TChartView* Chart(int i) const { return charts_.at(i); }
  TChartView* FindChart(const std::string& name) const;
  // The shown charts, top to bottom, for printing.
  std::vector<QCustomPlot*> VisibleCharts() const;
  TChartView* BottomChart() const { return bottom_; }
  TChartView* RefChart() const { return ref_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QCheckBox* ChartCheckBox(int chart) const { return chartBoxes_.at(chart); }
  // The measurement chart's check boxes, one per series.
  QCheckBox* SeriesCheckBox(int series) const { return seriesBoxes_.at(series); }
  QMenu* PeriodMenu() const { return periodMenu_; }

  // The time window of the bottom chart, in axis keys; whether it was set by hand.
  TXRange Window() const;
  bool Manual() const { return manual_; }
  double ToKey(double x) const;
  double FromKey(double k) const;
  int ScrollScale() const;

  void SetRange(TXRange keys);
  void First();
  void Prev();
  void Next();
  void Last();
  // The period menu: minutes (hours on the hourly page).
  void Period(int amount);
  void ScrollBarMoved(int pos);
  void CalcScrollBarPos();
  void Auto();
  void UndoZoom(TChartView* chart = nullptr);
  void Zoom(TChartView* chart, TXRange keys);
  void Pan(TChartView* chart, TXRange keys);
  void AlignWindow();
  void AlignWhole();
  void Layout();

  void ShowChart(int chart, bool shown);
  void SetSeriesActive(int chart, int series, bool active);
  void SetBarsShown(bool startStop, bool onOff);
  void SetMarkKinds(const std::array<bool, 3>& kinds);
  // Zoom refits to the whole graph (true) or to the window; shared by the pages.
  void SetWholeFit(bool whole);
  bool WholeFit() const { return wholeFit_; }
  void SetCrossActive(bool on);
  // Erases every drawn crosshair (the window lost or regained the focus).
  void ForgetCrosses();
  // The crosshair button (the archive page's only while a custom graph is shown).
  void SetCrossEnabled(bool enabled);
  // The measurement chart: a series shown or hidden, the value axis refitted.
  void SetCommonSeries(int series, bool shown);

  // A mark's point number among the marks shown, and the texts of its read-outs.
  int MarkPointIndex(int mark) const;
  QString MarkStatusText(int mark) const;
  QString MarkBoxText(int mark) const;
  QString MarkBoxCaption() const;
  // A time on the page's horizontal axis as date and time text (a record number as is).
  QString TimeText(double x) const;
  // A TDateTime as date and time text.
  static QString DateTimeText(double t);

  // The start page's time panel.
  void SetTitleText(const QString& text);
  QLabel* TitleLabel() const { return title_; }

  // Puts a cursor line at model X on every chart (none: removed); a window set by hand that
  // does not hold it moves to centre it, keeping its width.
  void SetCursor(std::optional<double> x);
  std::optional<double> CursorX() const { return cursor_; }

 signals:
  void StatusText(const QString& text);
  void MarkClicked(int mark);
  void WholeFitToggled(bool whole);
  void CrossToggled(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCharts(TPageModel& model);
  void BuildToolBar();
  void ConnectChart(TChartView* chart);
  TWindowFrame Frame() const;
  std::optional<TXRange> DataExtent() const;
  void ApplyRange(TXRange keys);
  void ReplotAll();
  void AlignLeftMargins();
  void MouseMoved(TChartView* chart, int mark, QPoint pos);
  void LogFailure(const char* tag) const;
  void StartScrollBar();
  void RescaleCommon();
  void StartValueAxes();

  TGraphPage page_;
  TPageModel model_;
  bool hasData_ = false;
  std::optional<double> cursor_;
  bool manual_ = false;
  bool scrolling_ = false;
  bool wholeFit_ = false;
  bool barsStartStop_ = false, barsOnOff_ = false;
  std::array<bool, 3> markKinds_{true, true, true};
  std::vector<TChartView*> charts_;
  TChartView* bottom_ = nullptr;
  TChartView* ref_ = nullptr;
  QWidget* stack_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QToolBar* chartBar_ = nullptr;  // chart check boxes and series toggles
  QWidget* seriesPanel_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QMenu* periodMenu_ = nullptr;
  QToolButton* crossButton_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* wholeButton_ = nullptr;
  std::vector<QCheckBox*> chartBoxes_;
  std::vector<QCheckBox*> seriesBoxes_;
  std::vector<QWidget*> toolWidgets_;  // rebuilt with the charts
};

}  // namespace kalmet::graphs
