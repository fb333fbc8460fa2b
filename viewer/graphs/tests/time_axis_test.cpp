#include "graphs/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphs/chart_readout.h"

namespace kalmet::graphs {
namespace {

// 12.03.2024 10:15:00 and on.
const TDateTime kT0 = EncodeDate(2024, 3, 12) + EncodeTime(10, 15, 0, 0);
constexpr double kMinute = 1.0 / 1440;

TEST(TimeAxis, ARecordNumberReadsAsTheMomentOfTheNearestRecord) {
  TTimeAxis axis(TXKind::Number);
  // Records 100, 102 and 110 a minute apart; record 102 listed twice (the first stays);
  // a record without a time is passed over.
  axis.Add(110, kT0 + 2 * kMinute);
  axis.Add(100, kT0);
  axis.Add(102, kT0 + kMinute);
  axis.Add(102, kT0 + 5 * kMinute);
  axis.Add(105, 0);
  axis.Finish();
  EXPECT_EQ(axis.Size(), 3u);
  struct Case {
    double x;
    std::optional<TDateTime> time;
  } cases[] = {
      {100, kT0},
      {101, kT0},  // as near to 100 as to 102: the earlier
      {101.5, kT0 + kMinute},
      {106, kT0 + kMinute},
      {106.5, kT0 + 2 * kMinute},
      {110.5, kT0 + 2 * kMinute},  // half a position beyond the last
      {99.5, kT0},
      {110.6, std::nullopt},  // further out: no moment
      {99.4, std::nullopt},
      {NAN, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(axis.TimeAt(c.x), c.time);
  }
  EXPECT_EQ(axis.ReadoutText(106.5), "12.03.2024 10:17:00");
  EXPECT_EQ(axis.ReadoutText(120), "");
  EXPECT_NEAR(axis.SpanSeconds(100, 110), 120, 1e-6);
  // An empty number axis has no moments at all.
  EXPECT_EQ(TTimeAxis(TXKind::Number).TimeAt(0), std::nullopt);
}

TEST(TimeAxis, TicksReadTimeOverDateWithSecondsInShortWindows) {
  const TDateTime t = kT0 + 30.0 / 86400;  // 10:15:30
  const TTimeAxis time(TXKind::Time);
  EXPECT_EQ(time.TickText(t, 3600), "10:15\n12.03.2024");
  EXPECT_EQ(time.TickText(t, 599), "10:15:30\n12.03.2024");
  EXPECT_EQ(time.ReadoutText(t), "12.03.2024 10:15:30");
  // The time axis lists nothing: X is the moment.
  TTimeAxis listed(TXKind::Time);
  listed.Add(1, kT0);
  EXPECT_EQ(listed.Size(), 0u);
  // A record-number tick takes its record's moment; one beyond the records has no label.
  TTimeAxis number(TXKind::Number);
  number.Add(4275, t);
  number.Finish();
  EXPECT_EQ(number.TickText(4275, 7200), "10:15\n12.03.2024");
  EXPECT_EQ(number.TickText(4300, 7200), "");
  // The start page's seconds have no date.
  const TTimeAxis seconds(TXKind::Seconds);
  EXPECT_EQ(seconds.TimeAt(1.85), std::nullopt);
  EXPECT_EQ(seconds.ReadoutText(1.85), "1,85 сек.");
  EXPECT_EQ(seconds.TickText(1.5, 0), "1,5");
}

TEST(ChartReadout, TheNearestPointDecidesAndAGapSaysSo) {
  // Samples at 0, 10, 20; a power off at 25 (the value then a gap), a power on at 40 (a
  // gap then the value), a sample at 50.
  const std::vector<TPoint> p = {{0, 1},     {10, 2},    {20, 3}, {25, 3},
                                 {25, kGap}, {40, kGap}, {40, 7}, {50, 8}};
  struct Case {
    double x;
    double expected;  // NaN: the gap
  } cases[] = {
      {-5, 1},   {4, 1},    {5, 1},   // as near to 0 as to 10: the earlier
      {6, 2},    {24, 3},             // before the power off: its value
      {25, NAN}, {30, NAN},           // at and after it: the gap
      {39, NAN}, {40, 7},   {44, 7},  // from the power on: the value again
      {60, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const TPoint* n = NearestPoint(p, c.x);
    ASSERT_NE(n, nullptr);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(n->IsGap());
    } else {
      EXPECT_EQ(n->Y, c.expected);
    }
  }
  EXPECT_EQ(NearestPoint({}, 1), nullptr);
}

TEST(ChartReadout, AChartReadsItsShownSeriesInOrder) {
  TChart chart;
  auto series = [](const char* title, uint32_t colour, std::vector<TPoint> points) {
    TSeries s;
    s.Title = title;
    s.Color = colour;
    s.Points = std::move(points);
    return s;
  };
  chart.Series.push_back(series("Ia ", 0xFF0000, {{0, 378.123}, {10, kGap}}));
  chart.Series.push_back(series("Ib ", 0x008000, {{0, 0.5}, {10, -3}}));
  chart.Series.push_back(series("Ic ", 0x0000FF, {}));  // no points: not read
  chart.Series.push_back(series("Id", 0, {{0, 1}}));
  chart.Series.back().Active = false;  // switched off: not read
  chart.Series.push_back(series("Start", 0, {{0, 1}}));
  chart.Series.back().Role = TSeriesRole::Start;  // bars are no values
  const auto at0 = ReadChart(chart, 0);
  ASSERT_EQ(at0.size(), 2u);
  EXPECT_EQ(at0[0].Title, "Ia");
  EXPECT_EQ(at0[0].Color, 0xFF0000u);
  EXPECT_EQ(ReadoutLine(at0), "Ia 378,12; Ib 0,5");
  const auto at9 = ReadChart(chart, 9);
  EXPECT_EQ(ReadoutLine(at9), "Ia нет данных; Ib -3");
  // One series: the value alone.
  EXPECT_EQ(ReadoutLine(std::span(at9).subspan(1)), "-3");
  EXPECT_EQ(ReadoutLine({}), "");
  EXPECT_EQ(AxisNumberText(-0.001), "0");
  EXPECT_EQ(AxisNumberText(1000), "1000");
}

}  // namespace
}  // namespace kalmet::graphs
