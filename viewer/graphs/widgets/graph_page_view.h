// One graph page of the window: its charts stacked with one shared time axis (the bottom
// chart carries the labels, the moments of its records on a record-number axis), the page's
// tool bar (chart check boxes, series toggles, bars, marks, period menu, fitting mode,
// tracker, zoom) and its scroll bar; and every page operation: paging, period, scroll bar
// both ways, zoom by a rectangle, by the wheel and by keys, undo, panning, vertical fitting
// (again after every move in time unless the user fixed the value axes), layout, and the
// tracker that reads every chart's values under the mouse. The page takes a filled page
// model over (moved in, never copied): each chart's series move into its chart view and the
// page keeps the rest; paging and zoom only move axes.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "graphs/graph_window.h"
#include "graphs/page_model.h"
#include "graphs/page_table.h"

class QCheckBox;
class QLabel;
class QCustomPlot;
class QMenu;
class QScrollBar;
class QToolBar;
class QToolButton;

namespace kalmet::graphs {

class TChartView;
class TTimeAxis;

class TGraphPageView : public QWidget {
  Q_OBJECT

 public:
  explicit TGraphPageView(TGraphPage page, QWidget* parent = nullptr);

  TGraphPage Page() const { return page_; }
  // Shows a filled page: its charts, series, bars and marks, taken over whole (pass the
  // model by std::move: a large page is not copied). The time axes are automatic, the
  // scroll bar is off and the value axes are fitted to the window.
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
  // The time window zoomed about a key by a factor (below 1 zooms in; the whole data at
  // most), or about its centre (Ctrl+Up, Ctrl+Down); moved by a share of its width.
  void ZoomAbout(double key, double factor);
  void ZoomCentre(double factor);
  void PanBy(double fraction);
  // A chart's value axis zoomed about a value; the automatic fitting leaves it from then on.
  void ValueZoom(TChartView* chart, double value, double factor);
  // The value axes fitted to the window or to the whole graph ("По вертикали", "Стандарт"),
  // the user's vertical zooms undone.
  void AlignWindow();
  void AlignWhole();
  // After every move in time the value axes fit the visible data again ("По вертикали" on),
  // except those the user zoomed.
  void SetAutoFit(bool on);
  bool AutoFit() const { return autoFit_; }
  void Layout();

  void ShowChart(int chart, bool shown);
  void SetSeriesActive(int chart, int series, bool active);
  void SetBarsShown(bool startStop, bool onOff);
  void SetMarkKinds(const std::array<bool, 3>& kinds);
  // Zoom refits to the whole graph (true) or to the window; shared by the pages.
  void SetWholeFit(bool whole);
  bool WholeFit() const { return wholeFit_; }
  // The tracker ("Перекрестье", on by default).
  void SetCrossActive(bool on);
  bool CrossActive() const { return crossActive_; }
  // Erases every drawn tracker (the window lost or regained the focus, the mouse left).
  void ForgetCrosses();
  // The tracker at the mouse position pos of a chart: drawn on every shown chart with its
  // values, the read-out in the status panel. False (nothing drawn) outside the plot area.
  bool Track(TChartView* chart, QPoint pos);
  // The tracker and the read-out as with the mouse over the bottom chart at a share of its
  // plot width, half way up; none: as with the mouse gone (screenshots). False when nothing
  // is drawn.
  bool TrackAt(std::optional<double> share);
  // The status panel's read-out of the tracker over a chart at an axis key.
  QString ReadoutText(TChartView* chart, double key) const;
  // The measurement chart: a series shown or hidden, the value axis refitted.
  void SetCommonSeries(int series, bool shown);

  // A mark's point number among the marks shown, and the texts of its read-outs.
  int MarkPointIndex(int mark) const;
  QString MarkStatusText(int mark) const;
  QString MarkBoxText(int mark) const;
  QString MarkBoxCaption() const;
  // A position on the page's horizontal axis as date and time text (on a record-number
  // axis the moment of the record there; on the start page seconds).
  QString TimeText(double x) const;
  const TTimeAxis& TimeAxis() const { return *timeAxis_; }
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
  // A double click on a mark: its box.
  void MarkOpened(int mark);
  void AutoFitToggled(bool on);
  void WholeFitToggled(bool whole);
  void CrossToggled(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCharts(TPageModel& model);
  // The period menu, the fitting, tracker and zoom buttons, the bar and mark toggles.
  void BuildFixedToolBar();
  // The chart check boxes and series toggles of the charts shown now.
  void BuildToolBar();
  void ConnectChart(TChartView* chart);
  TWindowFrame Frame() const;
  std::optional<TXRange> DataExtent() const;
  void ApplyRange(TXRange keys);
  void ReplotAll();
  void AlignLeftMargins();
  void MouseMoved(TChartView* chart, int mark, QPoint pos);
  void MouseLeft();
  // The caption of a chart: its value axis' title, or the page table's.
  QString ChartCaption(TChartView* chart) const;
  // A chart's caption (check box and value axis) in the page table; its name when the
  // table has none.
  QString TableCaption(const std::string& chart) const;
  // The unit of a chart's read-out in the page table; null when it has none.
  const char* ChartUnit(const std::string& chart) const;
  void LogFailure(const char* tag) const;
  void StartScrollBar();
  void RescaleCommon();
  void StartValueAxes();
  // The window of the time axis in model X; none while it is automatic (the whole data).
  std::optional<TXRange> ModelWindow() const;
  // A page step: the window moved, the scroll bar placed, the values refitted. The start
  // page steps back and forth over the points of a series.
  void Step(TPageStep step);
  // A new time window from a zoom or pan: set, the scroll bar placed, the values refitted.
  void MoveInTime(TXRange keys);
  // The value axes fitted after a move in time, when the fitting follows it.
  void Refit();
  void FitValueAxes(bool whole, bool keepFixed);
  void ShowWhole();
  // Draws the tracker again where the mouse last was (after the axes moved under it).
  void RetrackMouse();

  TGraphPage page_;
  const TPageInfo& info_;  // the page's facts in the page table
  TPageModel model_;
  bool hasData_ = false;
  std::optional<double> cursor_;
  bool manual_ = false;
  bool scrolling_ = false;
  bool wholeFit_ = false;
  bool autoFit_ = true;
  bool crossActive_ = true;
  std::shared_ptr<const TTimeAxis> timeAxis_;
  TChartView* mouseChart_ = nullptr;  // the chart under the mouse, and where on it
  QPoint mousePos_;
  int tipMark_ = -1;  // the mark whose tooltip is shown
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
  QToolButton* zoomIn_ = nullptr;
  QToolButton* zoomOut_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* wholeButton_ = nullptr;
  std::vector<QCheckBox*> chartBoxes_;
  std::vector<QCheckBox*> seriesBoxes_;
  std::vector<QWidget*> toolWidgets_;  // rebuilt with the charts
};

}  // namespace kalmet::graphs
