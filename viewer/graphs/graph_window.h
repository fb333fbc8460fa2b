// The arithmetic of a graph page's time window and value axes, apart from any widget: paging,
// period choice, the scroll bar both ways, the vertical fitting of a chart, the bars, the
// chart heights of a page and the value axis of the measurement chart. X values are in
// whatever unit the page's horizontal axis uses; every operation is linear in it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "graphs/page_model.h"

namespace kalmet::graphs {

struct TXRange {
  double Min = 0;
  double Max = 0;
  double Width() const { return Max - Min; }
  bool operator==(const TXRange&) const = default;
};

// What a page operation knows of its bottom chart: the data extent [X0, X1] over its active
// series and the current window [Min, Max].
struct TWindowFrame {
  double X0 = 0;
  double X1 = 0;
  TXRange Window;
};

enum class TPageStep { First, Prev, Next, Last };

// The window after a page step; none when the step does not apply (previous page with nothing
// before the window, next page with nothing after it).
std::optional<TXRange> StepWindow(const TWindowFrame& f, TPageStep step);
// [min, min + period].
TXRange PeriodWindow(const TWindowFrame& f, double period);
// The window for scroll bar position pos of a bar with range 0..scale.
TXRange ScrollBarWindow(const TWindowFrame& f, int pos, int scale);

// Where the scroll bar goes for the current window. Leave: the window has no width, the
// position stays. Failed: the window is as wide as the data (nothing to scroll over), the
// position stays and the caller logs it.
struct TScrollPos {
  enum TKind { Set, Leave, Failed } Kind = Leave;
  int Pos = 0;
};
TScrollPos CalcScrollBarPos(const TWindowFrame& f, int scale);

// Indexes of the first and last point of a series sorted by X that lie in [min, max]; none
// when no point does.
struct TIndexRange {
  std::size_t First = 0;
  std::size_t Last = 0;
};
std::optional<TIndexRange> VisibleIndexes(std::span<const TPoint> points, TXRange window);

// The start page pages by points: V visible points of C, consecutive pages overlapping by
// one point. Each gives the new window; none when the series is empty.
std::optional<TXRange> StartPagePrev(std::span<const TPoint> points, TXRange window);
std::optional<TXRange> StartPageNext(std::span<const TPoint> points, TXRange window);
std::optional<TXRange> StartPageAt(std::span<const TPoint> points, TXRange window, int pos);
// The start page's scroll bar: maximum C - V, position the first visible index.
struct TStartScroll {
  int Maximum = 0;
  int Pos = 0;
};
std::optional<TStartScroll> CalcStartScrollBar(std::span<const TPoint> points, TXRange window);

// A value axis setting: automatic (the widget rescales to its data and freezes the result)
// or a manual range.
struct TAxisFit {
  bool Automatic = true;
  double Lo = 0;
  double Hi = 0;
  bool operator==(const TAxisFit&) const = default;
};

// What the fitting operations read of one data series.
struct TFitSeries {
  std::span<const TPoint> Points;  // sorted by X
  bool Active = true;
};

// Fits the value axis to the points of the active series inside the window; gap (NaN) and
// infinite values are passed over. An unset window (automatic axis) covers all points. None
// (no change) when an active series has no point in the window.
std::optional<TAxisFit> AlignToWindow(std::span<const TFitSeries> series,
                                      std::optional<TXRange> window);
// Fits the value axis to every point of series 0 and of the active series.
TAxisFit AlignToWhole(std::span<const TFitSeries> series);

// Smallest and largest finite Y of the active series within the window (an unset window
// covers all points); none when there is no such value.
std::optional<TXRange> WindowValueRange(std::span<const TFitSeries> series,
                                        std::optional<TXRange> window);

// Smallest and largest finite Y of series 0 and of the active series with points (the value
// range that bars and marks are placed by); none when there is no finite value.
std::optional<TXRange> ChartValueRange(std::span<const TFitSeries> series);
// The bar's vertical segment: one full value range beyond the data on both sides.
TXRange BarSegment(std::optional<TXRange> valueRange);
// The height of an event mark on a chart with that value range.
double MarkHeight(std::optional<TXRange> valueRange);

// Heights of count stacked charts in a panel of height h whose bottom chart carries a label
// margin: equal shares, the bottom chart (last) also takes the remainder.
std::vector<int> StackHeights(int h, int bottomMargin, int count);

// The measurement chart's value axis over the shown series' [min, max] ranges; none when no
// series is shown or the bounds are not finite.
std::optional<TXRange> CommonChartAxis(std::span<const TXRange> shownRanges);
// The measurement chart's value axis over the values of its active series within the window
// (an unset window: all of them); none when there is no such value.
std::optional<TXRange> MeasurementAxis(std::span<const TFitSeries> series,
                                       std::optional<TXRange> window);

// The start page's value axis over the values of the active series within the window: from
// 5 % below the smallest to 5 % above the largest (of each value itself); automatic when that
// leaves no height; none (no change) when the window holds no value.
std::optional<TAxisFit> StartValueAxis(std::span<const TFitSeries> series,
                                       std::optional<TXRange> window);

}  // namespace kalmet::graphs
