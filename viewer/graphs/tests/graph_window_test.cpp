#include "graphs/graph_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kalmet::graphs {
namespace {

std::vector<TPoint> Line(std::vector<double> ys, double x0 = 0, double step = 1) {
  std::vector<TPoint> p;
  for (double y : ys) {
    p.push_back({x0, y});
    x0 += step;
  }
  return p;
}

TEST(GraphWindow, PageStepsMoveByTheWindowWidth) {
  // Data 0..100, window [40, 50].
  const TWindowFrame f{0, 100, {40, 50}};
  struct Case {
    TPageStep step;
    std::optional<TXRange> expected;
  } cases[] = {
      {TPageStep::First, TXRange{0, 10}},
      {TPageStep::Last, TXRange{90, 100}},
      {TPageStep::Prev, TXRange{30, 40}},
      {TPageStep::Next, TXRange{50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    EXPECT_EQ(StepWindow(f, c.step), c.expected);
  }
  // At the ends there is no previous or next page.
  EXPECT_FALSE(StepWindow({0, 100, {0, 10}}, TPageStep::Prev));
  EXPECT_FALSE(StepWindow({0, 100, {90, 100}}, TPageStep::Next));
  // The step may run past the data: the next page of [85, 95] is [95, 105].
  EXPECT_EQ(StepWindow({0, 100, {85, 95}}, TPageStep::Next), (TXRange{95, 105}));
  EXPECT_EQ(PeriodWindow(f, 60), (TXRange{40, 100}));
}

TEST(GraphWindow, ScrollBarBothWaysRoundTrips) {
  // Data 0..110, window width 10: positions 0..1000 cover starts 0..100.
  struct Case {
    double min;
    int pos;
  } cases[] = {{0, 0}, {100, 1000}, {50, 500}, {25, 250}, {33.3, 333}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    const TWindowFrame f{0, 110, {c.min, c.min + 10}};
    const TScrollPos p = CalcScrollBarPos(f, 1000);
    ASSERT_EQ(p.Kind, TScrollPos::Set);
    EXPECT_EQ(p.Pos, c.pos);
    const TXRange back = ScrollBarWindow(f, c.pos, 1000);
    EXPECT_NEAR(back.Min, c.min, 0.05);
    EXPECT_DOUBLE_EQ(back.Width(), 10);
  }
  // Halves go to the even neighbour: 0.5 -> 0, 2.5 -> 2 (scale 10 over 100 units).
  EXPECT_EQ(CalcScrollBarPos({0, 110, {5, 15}}, 10).Pos, 0);
  EXPECT_EQ(CalcScrollBarPos({0, 110, {25, 35}}, 10).Pos, 2);
  EXPECT_EQ(CalcScrollBarPos({0, 110, {35, 45}}, 10).Pos, 4);
  // A window as wide as the data has nothing to scroll over; a window of no width leaves.
  EXPECT_EQ(CalcScrollBarPos({0, 100, {0, 100}}, 1000).Kind, TScrollPos::Failed);
  EXPECT_EQ(CalcScrollBarPos({0, 100, {5, 5}}, 1000).Kind, TScrollPos::Leave);
}

TEST(GraphWindow, VisibleIndexesByBinarySearch) {
  const auto p = Line({1, 2, 3, 4, 5}, 10, 10);  // X 10..50
  EXPECT_EQ(VisibleIndexes(p, {20, 40})->First, 1u);
  EXPECT_EQ(VisibleIndexes(p, {20, 40})->Last, 3u);
  EXPECT_EQ(VisibleIndexes(p, {15, 16}), std::nullopt);
  EXPECT_EQ(VisibleIndexes(p, {0, 100})->Last, 4u);
  EXPECT_EQ(VisibleIndexes({}, {0, 100}), std::nullopt);
}

TEST(GraphWindow, StartPagesOverlapByOnePoint) {
  const auto p = Line(std::vector<double>(10, 1.0));  // X 0..9
  // Window [3, 5]: three visible points.
  EXPECT_EQ(StartPageNext(p, {3, 5}), (TXRange{5, 7}));
  EXPECT_EQ(StartPagePrev(p, {3, 5}), (TXRange{1, 3}));
  // Clamped at both ends.
  EXPECT_EQ(StartPageNext(p, {6, 8}), (TXRange{7, 9}));
  EXPECT_EQ(StartPagePrev(p, {1, 3}), (TXRange{0, 2}));
  EXPECT_EQ(StartPageAt(p, {3, 5}, 100), (TXRange{7, 9}));
  EXPECT_EQ(StartPageAt(p, {3, 5}, -4), (TXRange{0, 2}));
  const auto bar = CalcStartScrollBar(p, {3, 5});
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->Maximum, 7);
  EXPECT_EQ(bar->Pos, 3);
  EXPECT_FALSE(StartPageNext({}, {0, 1}));
}

TEST(GraphWindow, FittingIgnoresGapsAndFollowsTheRules) {
  const double gap = kGap;
  struct Case {
    const char* name;
    std::vector<double> ys;
    TAxisFit window;
    TAxisFit whole;
  } cases[] = {
      {"10 to 20", {10, 15, 20}, {false, 9.4, 20.6}, {false, 9.4, 20.5}},
      {"gaps ignored", {gap, 10, gap, 20, gap}, {false, 9.4, 20.6}, {false, 9.4, 20.5}},
      {"all 5", {5, 5, 5}, {false, 2.5, 7.5}, {false, 2.5, 7.5}},
      {"all -4 stays ascending", {-4, -4}, {false, -6, -2}, {false, -6, -2}},
      {"all 0: automatic", {0, 0, 0}, {}, {}},
      {"only gaps: automatic", {gap, gap}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pts = Line(c.ys);
    const TFitSeries s[] = {{pts, true}};
    const auto w = AlignToWindow(s, std::nullopt);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Automatic, c.window.Automatic);
    EXPECT_NEAR(w->Lo, c.window.Lo, 1e-9);
    EXPECT_NEAR(w->Hi, c.window.Hi, 1e-9);
    const TAxisFit h = AlignToWhole(s);
    EXPECT_EQ(h.Automatic, c.whole.Automatic);
    EXPECT_NEAR(h.Lo, c.whole.Lo, 1e-9);
    EXPECT_NEAR(h.Hi, c.whole.Hi, 1e-9);
  }
}

TEST(GraphWindow, FittingToTheWindowReadsOnlyActiveSeriesInside) {
  const auto a = Line({100, 10, 20, 100});  // X 0..3
  const auto b = Line({0, 12, 30, 0});
  // The inactive series and the points outside [1, 2] do not count.
  const TFitSeries s[] = {{a, true}, {b, false}};
  const auto w = AlignToWindow(s, TXRange{1, 2});
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->Lo, 9.4, 1e-9);
  EXPECT_NEAR(w->Hi, 20.6, 1e-9);
  // Series 0 counts for the whole graph even when it is switched off.
  const TFitSeries off[] = {{a, false}, {b, true}};
  EXPECT_NEAR(AlignToWhole(off).Hi, 105, 1e-9);
  // An active series with nothing in the window: no change.
  EXPECT_FALSE(AlignToWindow(s, TXRange{10, 20}));
}

TEST(GraphWindow, BarsAndMarksSitByTheValueRange) {
  EXPECT_EQ(BarSegment(TXRange{10, 20}), (TXRange{0, 30}));
  EXPECT_EQ(BarSegment(TXRange{0, 0}), (TXRange{-1, 1}));
  EXPECT_EQ(BarSegment(std::nullopt), (TXRange{-1, 1}));
  EXPECT_EQ(BarSegment(TXRange{5, 5}), (TXRange{0, 10}));
  EXPECT_DOUBLE_EQ(MarkHeight(TXRange{10, 20}), 10.5);
  EXPECT_DOUBLE_EQ(MarkHeight(TXRange{7, 7}), 7);
  const auto pts = Line({kGap, 3, 8});
  const auto off = Line({50});
  const TFitSeries s[] = {{pts, true}, {off, false}};
  EXPECT_EQ(ChartValueRange(s), (TXRange{3, 8}));
}

TEST(GraphWindow, StackHeightsGiveTheRemainderToTheBottomChart) {
  struct Case {
    int h, margin, count;
    std::vector<int> heights;
  } cases[] = {
      {500, 12, 5, {96, 96, 96, 96, 116}},
      {300, 10, 1, {300}},
      {100, 8, 3, {29, 29, 42}},
      {5, 20, 2, {0, 5}},
      {100, 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    EXPECT_EQ(StackHeights(c.h, c.margin, c.count), c.heights);
  }
}

TEST(GraphWindow, CommonChartAxisWidensByATenth) {
  const TXRange volts[] = {{370, 390}, {375, 385}};
  const auto r = CommonChartAxis(volts);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->Max, 429, 1e-9);
  EXPECT_NEAR(r->Min, 370 - 42.9, 1e-9);
  EXPECT_FALSE(CommonChartAxis({}));
  const TXRange zero[] = {{0, 0}};
  EXPECT_EQ(CommonChartAxis(zero), (TXRange{-1, 1}));
  const TXRange inf[] = {{0, INFINITY}};
  EXPECT_FALSE(CommonChartAxis(inf));
}

// The measurement chart reads its shown series within the window only; a hidden series and
// values outside the window do not stretch it.
TEST(GraphWindow, MeasurementAxisCoversTheShownSeriesInTheWindow) {
  const auto volts = Line({380, 370, 390, 1000});  // X 0..3
  const auto hidden = Line({-500, -500, -500, -500});
  const TFitSeries s[] = {{volts, true}, {hidden, false}};
  const auto r = MeasurementAxis(s, TXRange{0, 2});
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->Max, 429, 1e-9);
  EXPECT_NEAR(r->Min, 370 - 42.9, 1e-9);
  // No window: every point counts.
  EXPECT_NEAR(MeasurementAxis(s, std::nullopt)->Max, 1100, 1e-9);
  // Nothing shown, or nothing in the window: no axis.
  const TFitSeries none[] = {{volts, false}};
  EXPECT_FALSE(MeasurementAxis(none, std::nullopt));
  EXPECT_FALSE(MeasurementAxis(s, TXRange{10, 20}));
}

TEST(GraphWindow, StartValueAxisWidensEachBoundByAPercentOfItself) {
  const auto amps = Line({100, 200, 300, 4000});
  const TFitSeries s[] = {{amps, true}};
  EXPECT_EQ(StartValueAxis(s, TXRange{0, 2}), (TAxisFit{false, 95, 315}));
  // Bounds that leave no height (one negative level: -19 over -21) go automatic, as does
  // an all-zero chart.
  const auto level = Line({-20, -20});
  const TFitSeries flat[] = {{level, true}};
  EXPECT_EQ(StartValueAxis(flat, std::nullopt), TAxisFit{});
  const auto zeros = Line({0, 0});
  const TFitSeries zero[] = {{zeros, true}};
  EXPECT_EQ(StartValueAxis(zero, std::nullopt), TAxisFit{});
  // No value in the window: the axis stays as it is.
  EXPECT_FALSE(StartValueAxis(s, TXRange{10, 20}));
}

}  // namespace
}  // namespace kalmet::graphs
