/*
 * Computes the horizontal windows for paging and scroll bars of chart pages, and the vertical axis
 * ranges fitted to the series values. Most pages step and scroll by X width inside the frame X0 to
 * X1. The start page steps by point counts, each time first finding the visible index range by
 * binary search, so its points must be sorted by X. The value helpers collect the lowest and
 * highest finite Y of the series that count, either within a window or overall, and widen them by
 * fixed fractions. Bar segments, mark heights and common axes derive from those same ranges.
 */
#include "graphs/graph_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalmet::graphs {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool ZeroOrNaN(double v) {
  return v == 0 || std::isnan(v);
}

// lo and hi widened by below and above times their distance; equal bounds give [lo/2, 3lo/2]
// in ascending order (a negative level would otherwise give an inverted range).
TAxisFit FitFrom(double lo, double hi, double below, double above) {
  // Both bounds zero or missing leave the default fit; otherwise a missing bound copies the other.
  // Example: lo 10 and hi 20 with 0.06 on both sides give 9.4 to 20.6.
  if (ZeroOrNaN(lo) && ZeroOrNaN(hi)) return {};
  if (std::isnan(lo)) lo = hi;
  if (std::isnan(hi)) hi = lo;
  if (lo != hi) {
    const double d = hi - lo;
    return {false, lo - below * d, hi + above * d};
  }
  const double a = lo / 2, b = lo + lo / 2;
  return {false, std::min(a, b), std::max(a, b)};
}

void Widen(double y, double& lo, double& hi) {
  // A NaN bound takes the first finite value; infinite and NaN values never widen.
  if (!std::isfinite(y)) return;
  if (std::isnan(lo) || y < lo) lo = y;
  if (std::isnan(hi) || y > hi) hi = y;
}

}  // namespace

std::optional<TXRange> StepWindow(const TWindowFrame& f, TPageStep step) {
  const double w = f.Window.Width();
  switch (step) {
    case TPageStep::First:
      return TXRange{f.X0, f.X0 + w};
    case TPageStep::Last:
      return TXRange{f.X1 - w, f.X1};
    case TPageStep::Prev:
      // Prev and Next give nothing once the window touches the frame's edge; a step moves one full
      // window width and may run past X0 or X1.
      if (f.X0 < f.Window.Min) return TXRange{f.Window.Min - w, f.Window.Min};
      return std::nullopt;
    case TPageStep::Next:
      if (f.X1 > f.Window.Max) return TXRange{f.Window.Max, f.Window.Max + w};
      return std::nullopt;
  }
  return std::nullopt;
}

TXRange PeriodWindow(const TWindowFrame& f, double period) {
  return {f.Window.Min, f.Window.Min + period};
}

TXRange ScrollBarWindow(const TWindowFrame& f, int pos, int scale) {
  const double w = f.Window.Width();
  // Position 0 puts the window at X0 and position scale ends it at X1. Example: X0 0, X1 100,
  // width 20 and pos 5 of scale 10 start the window at 40.
  const double start = scale > 0 ? f.X0 + (f.X1 - w - f.X0) * pos / scale : f.X0;
  return {start, start + w};
}

TScrollPos CalcScrollBarPos(const TWindowFrame& f, int scale) {
  const double w = f.Window.Width();
  // A window without positive width leaves the bar alone; a window as wide as the frame leaves
  // nothing to scroll.
  if (!(w > 0)) return {TScrollPos::Leave, 0};
  const double span = f.X1 - w - f.X0;
  if (span == 0) return {TScrollPos::Failed, 0};
  // Rounded to the nearest integer, halves to the even neighbour.
  const double pos = std::nearbyint(scale * (f.Window.Min - f.X0) / span);
  // A result outside the int range fails rather than being converted.
  if (!std::isfinite(pos) || std::fabs(pos) > std::numeric_limits<int>::max()) {
    return {TScrollPos::Failed, 0};
  }
  return {TScrollPos::Set, static_cast<int>(pos)};
}

std::optional<TIndexRange> VisibleIndexes(std::span<const TPoint> points, TXRange window) {
  auto lessX = [](const TPoint& p, double x) { return p.X < x; };
  // Points must be sorted by X; points exactly on either edge count, and a window that holds no
  // point gives nothing.
  auto first = std::lower_bound(points.begin(), points.end(), window.Min, lessX);
  auto last = std::upper_bound(points.begin(), points.end(), window.Max,
                               [](double x, const TPoint& p) { return x < p.X; });
  if (first >= last) return std::nullopt;
  return TIndexRange{static_cast<std::size_t>(first - points.begin()),
                     static_cast<std::size_t>(last - points.begin()) - 1};
}

std::optional<TXRange> StartPagePrev(std::span<const TPoint> points, TXRange window) {
  const auto vis = VisibleIndexes(points, window);
  if (!vis) return std::nullopt;
  // v is the visible count; Prev moves back v-1 points so the old first point becomes the new
  // last, clamped at index 0. Example: visible 10 to 14 gives 6 to 10.
  const std::size_t v = vis->Last - vis->First + 1;
  const std::size_t s = vis->First >= v - 1 ? vis->First - (v - 1) : 0;
  const std::size_t e = std::min(s + v - 1, points.size() - 1);
  return TXRange{points[s].X, points[e].X};
}

std::optional<TXRange> StartPageNext(std::span<const TPoint> points, TXRange window) {
  const auto vis = VisibleIndexes(points, window);
  if (!vis) return std::nullopt;
  // Next mirrors Prev, clamped at the last point: visible 10 to 14 gives 14 to 18.
  const std::size_t v = vis->Last - vis->First + 1;
  const std::size_t e = std::min(vis->Last + v - 1, points.size() - 1);
  const std::size_t s = e >= v - 1 ? e - (v - 1) : 0;
  return TXRange{points[s].X, points[e].X};
}

std::optional<TXRange> StartPageAt(std::span<const TPoint> points, TXRange window, int pos) {
  const auto vis = VisibleIndexes(points, window);
  if (!vis) return std::nullopt;
  const std::size_t v = vis->Last - vis->First + 1;
  const std::size_t c = points.size();
  // pos is clamped to 0 to c-v, so the window keeps v points; pos 3 with v 5 gives points 3 to 7.
  const std::size_t p = std::min<std::size_t>(std::max(pos, 0), c - v);
  const std::size_t e = std::min(p + v - 1, c - 1);
  return TXRange{points[p].X, points[e].X};
}

std::optional<TStartScroll> CalcStartScrollBar(std::span<const TPoint> points, TXRange window) {
  const auto vis = VisibleIndexes(points, window);
  if (!vis) return std::nullopt;
  const std::size_t v = vis->Last - vis->First + 1;
  // The bar's range is the point count minus the visible count, and its position is the first
  // visible index.
  return TStartScroll{static_cast<int>(points.size() - v), static_cast<int>(vis->First)};
}

namespace {

// The lowest and highest value of the active series' points within window (every point
// without one; NaN when none), and whether an active series with points has none there.
struct TWindowValues {
  double Lo = kNaN, Hi = kNaN;
  bool SeriesOutside = false;
};

TWindowValues ValuesInWindow(std::span<const TFitSeries> series, std::optional<TXRange> window) {
  TWindowValues v;
  for (const TFitSeries& s : series) {
    if (!s.Active || s.Points.empty()) continue;
    std::size_t first = 0, last = s.Points.size() - 1;
    if (window) {
      const auto vis = VisibleIndexes(s.Points, *window);
      if (!vis) {
        v.SeriesOutside = true;
        continue;
      }
      first = vis->First;
      last = vis->Last;
    }
    for (std::size_t i = first; i <= last; ++i) Widen(s.Points[i].Y, v.Lo, v.Hi);
  }
  return v;
}

}  // namespace

std::optional<TAxisFit> AlignToWindow(std::span<const TFitSeries> series,
                                      std::optional<TXRange> window) {
  const TWindowValues v = ValuesInWindow(series, window);
  // One active series without points in the window cancels the fit, even when other series have
  // values there.
  if (v.SeriesOutside) return std::nullopt;
  return FitFrom(v.Lo, v.Hi, 0.06, 0.06);
}

std::optional<TXRange> WindowValueRange(std::span<const TFitSeries> series,
                                        std::optional<TXRange> window) {
  const TWindowValues v = ValuesInWindow(series, window);
  if (std::isnan(v.Lo)) return std::nullopt;
  return TXRange{v.Lo, v.Hi};
}

std::optional<TXRange> ChartValueRange(std::span<const TFitSeries> series) {
  double lo = kNaN, hi = kNaN;
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Series 0 counts even when inactive; later series only when active.
    if (i > 0 && !series[i].Active) continue;
    for (const TPoint& p : series[i].Points) Widen(p.Y, lo, hi);
  }
  if (std::isnan(lo)) return std::nullopt;
  return TXRange{lo, hi};
}

TAxisFit AlignToWhole(std::span<const TFitSeries> series) {
  const auto r = ChartValueRange(series);
  if (!r) return {};
  // The overall fit widens 6% below and 5% above: values 0 to 100 give -6 to 105.
  return FitFrom(r->Min, r->Max, 0.06, 0.05);
}

TXRange BarSegment(std::optional<TXRange> r) {
  // A bar spans one range width beyond each end: 10 to 20 gives 0 to 30. A single nonzero level
  // gives 0 to twice that level, and no range or level 0 gives -1 to 1.
  if (r && r->Min != r->Max) return {r->Min - r->Width(), r->Max + r->Width()};
  if (r && r->Max != 0) return {std::min(0.0, 2 * r->Max), std::max(0.0, 2 * r->Max)};
  return {-1, 1};
}

double MarkHeight(std::optional<TXRange> r) {
  if (!r) return 0;
  // Marks sit 5% of the width above the low end: 10 to 20 gives 10.5.
  if (r->Min != r->Max) return r->Min + 0.05 * r->Width();
  return r->Min;
}

std::vector<int> StackHeights(int h, int bottomMargin, int count) {
  if (count <= 0) return {};
  // Each chart gets an equal share of the height less the margin and one pixel per chart; the last
  // takes the rest. Example: h 300, margin 20 and count 3 give 92, 92, 116.
  const int each = std::max(0, (h - bottomMargin - count) / count);
  std::vector<int> heights(count, each);
  heights.back() = std::max(0, h - each * (count - 1));
  return heights;
}

std::optional<TXRange> CommonChartAxis(std::span<const TXRange> shownRanges) {
  if (shownRanges.empty()) return std::nullopt;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const TXRange& r : shownRanges) {
    lo = std::min(lo, r.Min);
    hi = std::max(hi, r.Max);
  }
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  // The top gains a tenth of the larger magnitude, then the bottom a tenth of the larger of lo and
  // the new top: 0 to 100 gives -11 to 110.
  const double hi2 = hi + 0.1 * std::max(std::fabs(lo), std::fabs(hi));
  const double lo2 = lo - 0.1 * std::max(std::fabs(lo), std::fabs(hi2));
  // All shown values 0: an axis of no height would hide the lines.
  if (lo2 == hi2) return TXRange{lo2 - 1, hi2 + 1};
  return TXRange{lo2, hi2};
}

std::optional<TXRange> MeasurementAxis(std::span<const TFitSeries> series,
                                       std::optional<TXRange> window) {
  std::vector<TXRange> shown;
  // Only the one window range feeds the common axis, so no value in the window gives no axis.
  if (const auto r = WindowValueRange(series, window)) shown.push_back(*r);
  return CommonChartAxis(shown);
}

std::optional<TAxisFit> StartValueAxis(std::span<const TFitSeries> series,
                                       std::optional<TXRange> window) {
  const auto r = WindowValueRange(series, window);
  if (!r) return std::nullopt;
  // Each end moves by 5% of its own value, not of the span: 10 to 20 gives 9.5 to 21, and a range
  // of 0 to 0 falls back to the default fit.
  const double lo = r->Min - 0.05 * r->Min, hi = r->Max + 0.05 * r->Max;
  if (lo < hi) return TAxisFit{false, lo, hi};
  return TAxisFit{};
}

}  // namespace kalmet::graphs
