#include "graphs/graph_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dictionaries/dictionaries.h"
#include "graphs/graph_store.h"
#include "graphs/time_axis.h"
#include "journal/journal_rows.h"
#include "session/conversions.h"
#include "session/date_time.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

const TDateTime kDay = EncodeDate(2024, 3, 5);

TDateTime Minute(int m) {
  return kDay + m / 1440.0;
}

class GraphPages : public ::testing::Test {
 protected:
  SessionContext ctx;
  TDictionaries dicts;

  void SetUp() override {
    ctx.iVersionMajor = 2;
    ctx.iProtocol = 1;
  }

  // An archive sample at minute m of the day with the values of slots 1 to 15.
  void Sample(int m, std::initializer_list<std::pair<int, float>> values) {
    TEventData* s = GraphStore(ctx).Sample(ctx, TEventKey::Time(Minute(m)), Minute(m));
    for (const auto& [slot, v] : values) s->SetValue(slot, v);
  }
  // A journal entry at minute m (plus the decoder's millisecond) with a stop value.
  void Event(int m, int stop, const char* name = "Событие") {
    auto e = std::make_unique<TEventData>();
    e->DateTime = Minute(m);
    e->Stop = stop;
    e->Name = name;
    const TEventKey key = TEventKey::Time(Minute(m) + 1 / 86400000.0);
    e->Key = key;
    ctx.Journal.Add(key, std::move(e));
  }
  TPageModel Fill(TGraphPage page, TPageFillOptions options = {}) {
    ctx.slGraph.Sort();
    return FillGraphPage(ctx, dicts, page, options);
  }
  static const TSeries& Series(const TPageModel& m, const std::string& chart, size_t k = 0) {
    const TChart* c = m.Find(chart);
    EXPECT_NE(c, nullptr) << chart;
    return c->Series.at(k);
  }
  static std::vector<double> Ys(const TSeries& s) {
    std::vector<double> ys;
    for (const TPoint& p : s.Points) ys.push_back(p.Y);
    return ys;
  }
};

// Compares with NaN equal to NaN (a gap).
void ExpectPoints(const TSeries& s, const std::vector<std::pair<double, double>>& expected) {
  ASSERT_EQ(s.Points.size(), expected.size()) << s.Name;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(s.Name + " point " + std::to_string(i));
    EXPECT_NEAR(s.Points[i].X, expected[i].first, 2e-8);  // events carry a millisecond
    if (std::isnan(expected[i].second)) {
      EXPECT_TRUE(s.Points[i].IsGap());
    } else {
      EXPECT_EQ(s.Points[i].Y, expected[i].second);
    }
  }
}

TEST_F(GraphPages, PowerOffAndOnBreakTheLine) {
  // Uca, the last series of the chart, shows it.
  Sample(0, {{1, 10}, {2, 5}, {3, 10}});
  Sample(10, {{1, 20}, {2, NAN}, {3, 20}});
  Sample(20, {{1, 30}, {2, 6}, {3, 30}});
  Event(5, 3);   // power off between the first two samples
  Event(15, 4);  // power on before the third
  const TPageModel m = Fill(TGraphPage::Archive);
  const double nan = NAN;
  // Off: the line runs on to x at the earlier level and stops; on: a gap, then the next level.
  // Events are walked from the last to the first.
  ExpectPoints(Series(m, "ChartArchiveU", 0), {{Minute(0), 10},
                                               {Minute(10), 20},
                                               {Minute(20), 30},
                                               {Minute(15), nan},
                                               {Minute(15), 30},
                                               {Minute(5), 10},
                                               {Minute(5), nan}});
  // Ubc's neighbours on both sides are gaps or values; a gap neighbour gives only the gap.
  ExpectPoints(Series(m, "ChartArchiveU", 1), {{Minute(0), 5},
                                               {Minute(10), nan},
                                               {Minute(20), 6},
                                               {Minute(15), nan},
                                               {Minute(15), 6},
                                               {Minute(5), 5},
                                               {Minute(5), nan}});
  ASSERT_EQ(m.Bars.size(), 2u);
  EXPECT_EQ(m.Bars[0].Kind, TBarKind::On);
  EXPECT_EQ(m.Bars[1].Kind, TBarKind::Off);
  // The bar reaches one value range beyond the data on both sides (data 5 to 30).
  ExpectPoints(Series(m, "ChartArchiveU", 5),
               {{Minute(15), -20}, {Minute(15), 55}, {Minute(15), nan}});
  EXPECT_TRUE(Series(m, "ChartArchiveU", 4).Points.empty());  // Off series of a power on
}

TEST_F(GraphPages, BreakBesideAGapAddsOnlyTheGap) {
  Sample(0, {{1, 10}, {4, NAN}, {6, 1}});
  Sample(10, {{1, 20}, {4, 7}, {6, 1}});
  Event(5, 3);
  Event(6, 4);
  const TPageModel m = Fill(TGraphPage::Archive);
  const double nan = NAN;
  // Ia: before 5 there is a gap (off: only the gap); after 6 the value 7 (on: gap and 7).
  ExpectPoints(
      Series(m, "ChartArchiveI", 0),
      {{Minute(0), nan}, {Minute(10), 7}, {Minute(6), nan}, {Minute(6), 7}, {Minute(5), nan}});
}

TEST_F(GraphPages, ArchiveChartsFollowTheirData) {
  Sample(0, {{1, 380}, {2, 381}, {3, 0}, {4, 40}, {5, 41}, {6, 42}, {7, 0}, {11, -50}});
  Sample(10, {{1, 381}, {2, 382}, {3, 0}, {4, 40}, {5, 41}, {6, 42}, {7, 0}, {11, INFINITY}});
  Event(5, 2);
  TPageModel m = Fill(TGraphPage::Archive);
  std::vector<std::string> shown;
  for (const TChart& c : m.Charts)
    if (c.Shown) shown.push_back(c.Name);
  // U: the last series filled (Uca) holds only zeros; Freq holds -50; an infinite value
  // is not drawn at all.
  EXPECT_EQ(shown, (std::vector<std::string>{"ChartArchiveI", "ChartArchiveFreq"}));
  EXPECT_EQ(Series(m, "ChartArchiveFreq").Points.size(), 1u);
  // Bars go on shown charts only.
  EXPECT_EQ(Series(m, "ChartArchiveI", 3).Points.size(), 3u);
  EXPECT_TRUE(Series(m, "ChartArchiveU", 3).Points.empty());
  EXPECT_FALSE(m.Find("ChartArchiveCustom")->Shown);
  EXPECT_EQ(m.Find("ChartArchiveCustom")->LeftAxisTitle, "Нет данных.");
}

TEST_F(GraphPages, MarksWithinTheDataRangeAndFragments) {
  for (int k = 0; k <= 6; ++k) Sample(10 * k, {{3, float(10 + k)}});
  Event(-5, 0, "раньше данных");
  Event(5, 0, "обычное");
  Event(15, 1, "останов");
  Event(25, 5, "без метки");
  Event(35, 4, "питание");
  Event(65, 2, "позже данных");
  TPageModel m = Fill(TGraphPage::Archive);
  std::vector<std::string> names;
  for (const TMark& k : m.Marks) names.push_back(k.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"питание", "останов", "обычное"}));
  EXPECT_EQ(m.Marks[0].Stop, 4);
  EXPECT_EQ(m.Marks[0].Color, 0x008080u);
  // The mark sits 5 % above the bottom of the chart's range (10 to 16).
  const TChart* u = m.Find("ChartArchiveU");
  ASSERT_EQ(u->MarkY.size(), 3u);
  EXPECT_NEAR(u->MarkY[0], 10.3, 1e-9);
  EXPECT_TRUE(std::isnan(m.Find("ChartArchiveI")->MarkY[0]));  // hidden chart
  EXPECT_NE(m.Marks[1].Label.find("Событие:  останов."), std::string::npos);

  // A fragment: samples outside it are not drawn at all, and the range shrinks with it.
  TPageFillOptions fragment;
  fragment.FragmentFrom = DateTimeKey(Minute(20));
  // A bound may be the start of a key (a key is larger than its start).
  fragment.FragmentTo = "2024.03.05 00:40";
  m = Fill(TGraphPage::Archive, fragment);
  EXPECT_EQ(Ys(Series(m, "ChartArchiveU", 2)), (std::vector<double>{12, 13}));
  EXPECT_TRUE(m.Marks.empty());
  fragment.FragmentTo = "2024.03.05 00:41";
  m = Fill(TGraphPage::Archive, fragment);
  // The power-on at 00:35 breaks Uca: a gap, then the level of 00:40.
  ExpectPoints(
      Series(m, "ChartArchiveU", 2),
      {{Minute(20), 12}, {Minute(30), 13}, {Minute(40), 14}, {Minute(35), NAN}, {Minute(35), 14}});
  ASSERT_EQ(m.Marks.size(), 1u);
  EXPECT_EQ(m.Marks[0].Name, "питание");
}

TEST_F(GraphPages, VersionTwoSamplesAreDrawnByRecordNumber) {
  ctx.iProtocol = 2;
  for (uint64_t n : {5u, 9u, 20u}) {
    TEventData* s = GraphStore(ctx).Sample(ctx, TEventKey::Record(n), Minute(int(n)));
    s->SetValue(1, float(n));
    s->SetValue(3, 1);
  }
  auto e = std::make_unique<TEventData>();
  e->Stop = 2;
  e->DateTime = Minute(12);
  ctx.Journal.Add(TEventKey::Record(12), std::move(e));
  const TPageModel m = Fill(TGraphPage::Archive);
  EXPECT_EQ(m.XKind, TXKind::Number);
  ExpectPoints(Series(m, "ChartArchiveU"), {{5, 5}, {9, 9}, {20, 20}});
  ASSERT_EQ(m.Bars.size(), 1u);
  EXPECT_EQ(m.Bars[0].X, 12);
  // Each record number reads as the moment of its record: graph samples and journal records.
  ASSERT_TRUE(m.Time);
  EXPECT_EQ(m.Time->Kind(), TXKind::Number);
  EXPECT_EQ(m.Time->Size(), 4u);
  EXPECT_EQ(m.Time->TimeAt(9), Minute(9));
  EXPECT_EQ(m.Time->TimeAt(12), Minute(12));
  EXPECT_EQ(m.Time->TimeAt(15), Minute(12));  // nearer to record 12 than to 20
  EXPECT_EQ(KeyToX(TEventKey::Record(0xFFFFFFFF), 2), -1);
  EXPECT_TRUE(std::isnan(KeyToX(TEventKey::Record(0x100000000), 2)));
}

TEST_F(GraphPages, PagesTheSessionDoesNotShow) {
  Sample(0, {{1, 380}});
  ctx.iVersionMajor = 0;
  TPageModel m = Fill(TGraphPage::Archive);
  EXPECT_FALSE(m.Applies);
  EXPECT_EQ(m.Charts.size(), 11u);
  for (const TChart& c : m.Charts) {
    EXPECT_FALSE(c.Shown);
    for (const TSeries& s : c.Series) EXPECT_TRUE(s.Points.empty());
  }
  EXPECT_FALSE(Fill(TGraphPage::Common).Applies);
  ctx.iVersionMajor = 1;
  EXPECT_FALSE(Fill(TGraphPage::Five).Applies);
  EXPECT_FALSE(Fill(TGraphPage::Hour).Applies);
  EXPECT_TRUE(Fill(TGraphPage::Start).Applies);
}

TEST_F(GraphPages, FiveMinutePageDrawsEverySampleOfEachIndex) {
  ctx.iVersionMajor = 0;
  ctx.iProtocol = 0;
  // Index 1 (U max) in the first sample, index 10 (T mean) in the second.
  Sample(5, {{1, 390}, {10, 80}});
  Sample(10, {{10, 81}});
  const TPageModel m = Fill(TGraphPage::Five);
  ExpectPoints(Series(m, "Chart5U", 0), {{Minute(5), 390}, {Minute(10), NAN}});
  ExpectPoints(Series(m, "Chart5T", 1), {{Minute(5), 80}, {Minute(10), 81}});
  for (const TChart& c : m.Charts) EXPECT_TRUE(c.Shown);
  // The lowest chart carries the marks.
  EXPECT_TRUE(m.Find("Chart5P")->Series.back().Active);
  EXPECT_FALSE(m.Find("Chart5U")->Series.back().Active);
}

TEST_F(GraphPages, StartPageShowsTheCurrentRecord) {
  TStartGraphs& start = GraphStore(ctx).Start;
  std::vector<uint8_t> curve{12};
  for (int k = 0; k < 500; ++k) {
    const float v = k == 1 ? NAN : float(k);
    const auto bits = std::bit_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) curve.push_back(uint8_t(bits >> (8 * b)));
  }
  start.ParsingGraphStartMulty(1, 0, 1, curve, Minute(60));
  start.ParsingGraphStartMulty(4, 4, 1, curve, Minute(30));
  start.CountStartGraphs();
  TPageModel m = Fill(TGraphPage::Start);
  EXPECT_EQ(m.StartCurrent, 1);
  EXPECT_EQ(m.StartCount, 2);
  const TSeries& uab = Series(m, "ChartStartU");
  ASSERT_EQ(uab.Points.size(), 500u);
  EXPECT_NEAR(uab.Points[1].X, 0.024, 1e-12);
  EXPECT_EQ(uab.Points[1].Y, 0);  // not a number shows as 0
  EXPECT_EQ(uab.Points[2].Y, 2);

  TPageFillOptions options;
  options.StartRecord = 5;
  m = Fill(TGraphPage::Start, options);
  EXPECT_EQ(m.StartCurrent, 5);
  EXPECT_EQ(m.StartTime, Minute(30));
  EXPECT_EQ(ctx.sStartGraphTime, DateTimeToStr(Minute(30)));
  EXPECT_EQ(Series(m, "ChartStartI").Points[499].Y, 499);
  EXPECT_EQ(Series(m, "ChartStartU").Points[499].Y, 0);
}

TEST_F(GraphPages, CommonChartDrawsSlicesByPosition) {
  ctx.bZ5K = true;
  for (int i = 0; i < 3; ++i) {
    auto s = std::make_unique<TEventData>();
    s->SetValue(1, 380 + i);
    s->SetValue(21, NAN);
    ctx.slMeasurement.Add(TEventKey::Record(uint64_t(100 + i)), std::move(s));
  }
  const TPageModel m = Fill(TGraphPage::Common);
  ASSERT_EQ(m.Charts.size(), 1u);
  EXPECT_TRUE(m.Charts[0].Shown);
  ExpectPoints(m.Charts[0].Series[0], {{0, 380}, {1, 381}, {2, 382}});
  ExpectPoints(m.Charts[0].Series[20], {{0, 0}, {1, 0}, {2, 0}});
  EXPECT_TRUE(m.Charts[0].Series[2].Active);
  EXPECT_FALSE(m.Charts[0].Series[3].Active);
}

// Slices out of time order in the file: the open sorts them once, by time, and the chart
// draws them in the order the journal lists them.
TEST_F(GraphPages, CommonChartAndJournalShareTheSlicesTimeOrder) {
  ctx.bZ5K = true;
  // Slice numbers 1 to 4 with minutes 30, 10, 20, 10: by time 2, 4, 3, 1 (equal times keep
  // the file's order).
  const int minutes[] = {30, 10, 20, 10};
  for (int i = 0; i < 4; ++i) {
    auto s = std::make_unique<TEventData>();
    s->DateTime = Minute(minutes[i]);
    const TEventKey key = TEventKey::Record(uint64_t(i + 1));
    s->Key = key;
    s->GraphPoint = 1;
    s->SetValue(1, float(i + 1));
    ctx.slMeasurement.Add(key, std::move(s));
  }
  Event(15, 0);
  BuildJournal(ctx);
  const TPageModel m = Fill(TGraphPage::Common);
  EXPECT_EQ(Ys(m.Charts[0].Series[0]), (std::vector<double>{2, 4, 3, 1}));
  // Positions read as the moments of their slices.
  ASSERT_TRUE(m.Time);
  EXPECT_EQ(m.Time->TimeAt(0), Minute(10));
  EXPECT_EQ(m.Time->TimeAt(2), Minute(20));
  EXPECT_EQ(m.Time->TimeAt(3), Minute(30));
  std::vector<double> listed;
  for (int i = 0; i < ctx.slJournal.Count(); ++i) {
    const TEventData* e = ctx.slJournal.Object(i);
    if (e->GraphPoint > 0) listed.push_back(e->GetValue(1));
  }
  EXPECT_EQ(listed, (std::vector<double>{2, 4, 3, 1}));
  // The event at minute 15 stands between the slices of minutes 10 and 20.
  ASSERT_EQ(ctx.slJournal.Count(), 5);
  EXPECT_LE(ctx.slJournal.Object(2)->GraphPoint, 0);
}

}  // namespace
}  // namespace kalmet::graphs
