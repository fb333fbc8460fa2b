// The custom graph over the shipped dictionaries and journals built in code: points from
// events (values before/after, chained), the completion over the archive samples by the
// Debug setting, the fallback to the variable's value, and every gap with its log line.
#include "graphs/custom_graph_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <pugixml.hpp>

#include "dictionaries/dictionaries.h"
#include "session/date_time.h"
#include "session/session_context.h"
#include "session/tests/log_recorder.h"

namespace kalmet::graphs {
namespace {

using testing::LogRecorder;

// 12.03.2024 00:00 and whole hours after it.
const double kDay = EncodeDate(2024, 3, 12);
double Hour(double h) {
  return kDay + h / 24.0;
}

struct Ex {
  uint32_t num;
  uint32_t raw;
};

// A series point as (x, y) with y NaN for a gap, for comparisons.
struct XY {
  double x, y;
};

class CustomGraphDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.SetProgramFolder(KALMET_PROGRAM_DIR);
    ASSERT_TRUE(LoadDictionaries(ctx_, dicts_));
    ctx_.iProtocol = 1;
  }

  // A journal event at hour h (protocol 1: keyed by its time).
  void Event(double h, uint32_t code, std::vector<Ex> values) {
    auto e = std::make_unique<TEventData>(0.0f);
    e->Code = code;
    e->DateTime = Hour(h);
    e->Key = ctx_.iProtocol == 2 ? TEventKey::Record(static_cast<uint64_t>(h))
                                 : TEventKey::Time(Hour(h));
    if (!values.empty()) {
      e->ExData.Create();
      for (const Ex& v : values) {
        e->ExData.Add(TExData("", "", std::bit_cast<std::array<uint8_t, 4>>(v.raw), "", v.num));
      }
      e->ExData.Sort();
    }
    const TEventKey key = e->Key;
    ctx_.Journal.Add(key, std::move(e));
  }

  void Sample(double h) {
    auto e = std::make_unique<TEventData>(0.0f);
    e->DateTime = Hour(h);
    e->Key = ctx_.iProtocol == 2 ? TEventKey::Record(static_cast<uint64_t>(h))
                                 : TEventKey::Time(Hour(h));
    const TEventKey key = e->Key;
    ctx_.slGraph.Add(key, std::move(e));
  }

  const TCustomGraph& Graph(const std::string& variants) {
    doc_.load_string(
        ("<Graph Name=\"Проба\" ShortName=\"П, ед\">" + variants + "</Graph>").c_str());
    graph_ = std::make_unique<TCustomGraph>(doc_.child("Graph"));
    EXPECT_TRUE(graph_->Valid);
    return *graph_;
  }

  TCustomSeries Show(const TCustomGraph& graph, int debug) {
    TCustomGraphData data(ctx_, dicts_);
    data.Debug = debug;
    data.Now = [] { return Hour(100); };
    TCustomSeries series;
    data.Show(&graph, series);
    EXPECT_EQ(series.Points.size(), series.LabelTimes.size());
    return series;
  }

  static void ExpectPoints(const TCustomSeries& s, const std::vector<XY>& expected) {
    ASSERT_EQ(s.Points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("point " + std::to_string(i));
      EXPECT_NEAR(s.Points[i].X, expected[i].x, 1e-9);
      if (std::isnan(expected[i].y)) {
        EXPECT_TRUE(s.Points[i].IsGap()) << s.Points[i].Y;
      } else {
        EXPECT_DOUBLE_EQ(s.Points[i].Y, expected[i].y);
      }
    }
  }

  SessionContext ctx_;
  TDictionaries dicts_;
  pugi::xml_document doc_;
  std::unique_ptr<TCustomGraph> graph_;
};

constexpr double kGapY = std::numeric_limits<double>::quiet_NaN();
// Event 96 "Изменение параметра с пульта": 1 index, 2 old value, 3 new value (INT32U).
const char* const kChangeRule =
    R"(<Variant Num="1"><Event Num="96" ExData="3" BeginExData="2"/></Variant>)";

TEST_F(CustomGraphDataTest, ChainsBeforeValuesAtDebug1) {
  Event(2, 96, {{2, 1}, {3, 2}});
  Event(4, 96, {{2, 5}, {3, 6}});
  Event(6, 96, {{2, 6}, {3, 7}});
  Event(5, 44, {{1, 99}});  // another code: ignored
  LogRecorder log;
  const TCustomSeries s = Show(Graph(kChangeRule), 1);
  // (1,2) (5,6) (6,7) become (1,2) (2,6) (6,7): each step starts where the last ended.
  ExpectPoints(
      s, {{Hour(2), 1}, {Hour(2), 2}, {Hour(4), 2}, {Hour(4), 6}, {Hour(6), 6}, {Hour(6), 7}});
  EXPECT_TRUE(s.Markers);
  EXPECT_EQ(s.LeftAxisTitle, "П, ед");
  EXPECT_DOUBLE_EQ(s.LabelTimes[2], Hour(4));
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

TEST_F(CustomGraphDataTest, CompletionOverTheSamplesByDebug) {
  for (double h : {0.0, 3.0, 5.0, 8.0}) Sample(h);
  Event(2, 96, {{2, 1}, {3, 2}});
  Event(4, 96, {{2, 5}, {3, 6}});
  Event(6, 96, {{2, 6}, {3, 7}});
  const TCustomGraph& graph = Graph(kChangeRule);

  // Debug 0: from the first sample (the first event's value before) to the last (the last
  // event's value after), a value at every sample time, no markers.
  const TCustomSeries s0 = Show(graph, 0);
  EXPECT_FALSE(s0.Markers);
  ExpectPoints(s0, {{Hour(0), kGapY},
                    {Hour(0), 1},
                    {Hour(2), 1},
                    {Hour(2), 2},
                    {Hour(3), 2},
                    {Hour(3), 2},
                    {Hour(4), 2},
                    {Hour(4), 6},
                    {Hour(5), 6},
                    {Hour(5), 6},
                    {Hour(6), 6},
                    {Hour(6), 7},
                    {Hour(8), 7},
                    {Hour(8), 7}});

  // Debug 1: the event points and the two end points only, with markers.
  const TCustomSeries s1 = Show(graph, 1);
  EXPECT_TRUE(s1.Markers);
  ExpectPoints(s1, {{Hour(0), kGapY},
                    {Hour(0), 1},
                    {Hour(2), 1},
                    {Hour(2), 2},
                    {Hour(4), 2},
                    {Hour(4), 6},
                    {Hour(6), 6},
                    {Hour(6), 7},
                    {Hour(8), 7},
                    {Hour(8), kGapY}});
}

TEST_F(CustomGraphDataTest, TestedRuleReadsByTheVariablesType) {
  // Only events whose extra value 1 is 10001 count; 10001 is T_SHORT, so the low 16 bits.
  Event(1, 96, {{1, 10001}, {2, 0x00010014}, {3, 0x0002001E}});
  Event(2, 96, {{1, 10030}, {2, 3}, {3, 4}});
  Event(3, 96, {});                  // no extra values at all: not taken, no line
  Event(4, 96, {{2, 30}, {3, 35}});  // extra value 1 missing: not taken, logged
  LogRecorder log;
  const TCustomSeries s = Show(
      Graph(
          R"(<Variant Num="1" VarID="10001"><Event Num="96" Select="1" SelectValue="10001" ExData="3" BeginExData="2"/></Variant>)"),
      1);
  ExpectPoints(s, {{Hour(1), 20}, {Hour(1), 30}});
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           "[TCustomGraphData.CheckSelect] ERROR: CustomGrapfEvent=96, Select=1 "
                           "не найден в  JournalEvent.ExDataList"});
}

TEST_F(CustomGraphDataTest, ConstantsAndTypesOfExtraValues) {
  // Event 18 "Перегрев двигателя": extra value 1 INT16S; the old value a constant.
  Event(1, 18, {{1, 0xFFF6}});  // -10
  Event(2, 18, {{1, 85}});
  const TCustomSeries s =
      Show(Graph(R"(<Variant Num="1"><Event Num="18" ExData="1" BeginValue="7"/></Variant>)"), 1);
  // The first keeps its constant before; the second chains to the first's after.
  ExpectPoints(s, {{Hour(1), 7}, {Hour(1), -10}, {Hour(2), -10}, {Hour(2), 85}});
}

TEST_F(CustomGraphDataTest, UnknownTypeOrMissingDescriptionIsAGapWithItsLine) {
  dicts_.VocEvent->SeekEvent(18u)->ExEvents[0].Type = "FP64";
  Event(1, 18, {{1, 5}});
  Event(2, 96, {{2, 1}});      // new value (3) missing from the record
  Event(3, 0x7777, {{1, 1}});  // code without a description
  const TCustomGraph& graph = Graph(
      R"(<Variant Num="1"><Event Num="18" ExData="1" BeginValue="3"/><Event Num="96" ExData="3" BeginExData="2"/><Event Num="0x7777" ExData="1" BeginValue="4"/></Variant>)");
  LogRecorder log;
  const TCustomSeries s = Show(graph, 1);
  // Before values chain to the previous (empty) after: every drawn value is a gap but the
  // first constant.
  ExpectPoints(s, {{Hour(1), 3},
                   {Hour(1), kGapY},
                   {Hour(2), kGapY},
                   {Hour(2), kGapY},
                   {Hour(3), kGapY},
                   {Hour(3), kGapY}});
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "[TCustomGraphData.ExDataToDouble] ERROR: Не обрабатывается тип: FP64",
                "[TCustomGraphData.GetValue] ERROR: EventID=96, ExData=3 не найден в  "
                "EventData.ExDataList",
                "[TCustomGraphData.ExDataToDouble] ERROR: Event N 0x7777 не описан в словаре."}));
}

TEST_F(CustomGraphDataTest, FallsBackToTheVariablesValue) {
  const float value = 2.5f;
  const auto bytes = std::bit_cast<std::array<uint8_t, 4>>(value);
  // 10060 is T_FLOAT; the entry of sub-index 1 is not the variant's.
  ctx_.slInputData.Add(10060, 1, 0, Hour(30), std::span<const uint8_t>(bytes));
  ctx_.slInputData.Add(10060, 0, 0, Hour(10), std::span<const uint8_t>(bytes));
  Event(1, 44, {{1, 1}});  // no event of the graph's rules
  const TCustomGraph& graph = Graph(
      R"(<Variant Num="1" VarID="10060"><Event Num="96" ExData="3" BeginExData="2"/></Variant>)");

  // No samples: a flat line from an hour before to an hour after the value's time.
  TCustomSeries s = Show(graph, 0);
  ExpectPoints(s, {{Hour(9), 2.5}, {Hour(11), 2.5}});
  EXPECT_EQ(s.LeftAxisTitle, "П, ед");

  // With samples: over their whole range, at every sample at Debug 0.
  for (double h : {0.0, 1.0, 2.0}) Sample(h);
  s = Show(graph, 0);
  ExpectPoints(s, {{Hour(0), 2.5},
                   {Hour(0), 2.5},
                   {Hour(1), 2.5},
                   {Hour(1), 2.5},
                   {Hour(2), 2.5},
                   {Hour(2), 2.5}});
  EXPECT_DOUBLE_EQ(s.LabelTimes[0], Hour(10));  // the value's own time
  // Debug 1: the first sample and the closing point at the last.
  s = Show(graph, 1);
  ExpectPoints(s, {{Hour(0), 2.5}, {Hour(0), 2.5}, {Hour(2), 2.5}, {Hour(2), kGapY}});
}

TEST_F(CustomGraphDataTest, ValueWithoutTimeTakesTheCurrentTime) {
  const auto bytes = std::bit_cast<std::array<uint8_t, 4>>(3.0f);
  ctx_.slInputData.Add(10060, 0, 0, 0.0, std::span<const uint8_t>(bytes));
  const TCustomSeries s = Show(
      Graph(
          R"(<Variant Num="1" VarID="10060"><Event Num="96" ExData="3" BeginExData="2"/></Variant>)"),
      0);
  ExpectPoints(s, {{Hour(99), 3}, {Hour(101), 3}});
}

TEST_F(CustomGraphDataTest, NamesTheSessionDoesNotHaveGiveNoDataNeverAThrow) {
  // A variable in the table but not in the dictionary, then one in neither.
  const uint8_t bytes[] = {1, 0, 0, 0};
  ctx_.slInputData.Add(64999, 0, 0, Hour(1), std::span<const uint8_t>(bytes));
  Event(1, 96, {{2, 1}, {3, 2}});
  const TCustomGraph& graph = Graph(
      R"(<Variant Num="1" VarID="64999"><Event Num="0x7001" ExData="1" BeginValue="0"/></Variant>)"
      R"(<Variant Num="2" VarID="65000"><Event Num="0x7002" ExData="1" BeginValue="0"/></Variant>)");
  LogRecorder log;
  const TCustomSeries s = Show(graph, 0);
  EXPECT_TRUE(s.Points.empty());
  EXPECT_EQ(s.LeftAxisTitle, "");
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "[TCustomGraphData.SeekIndex]  Индекс: 64999 отсутствует в словаре.",
                           "[TCustomGraphData.Show] Проба: Нет данных."}));
  // An empty session: the same line, nothing else.
  SessionContext empty;
  TCustomGraphData data(empty, dicts_);
  TCustomSeries none;
  LogRecorder log2;
  data.Show(&graph, none);
  EXPECT_TRUE(none.Points.empty());
  EXPECT_EQ(log2.lines, std::vector<std::string>{"[TCustomGraphData.Show] Проба: Нет данных."});
  // None chosen: nothing at all.
  data.Show(nullptr, none);
  EXPECT_TRUE(none.Points.empty());
}

TEST_F(CustomGraphDataTest, Protocol2PlacesPointsByRecordNumber) {
  ctx_.iProtocol = 2;
  // A setting changed (0x3001): 1 index, 3 old value, 4 new value; read as variable 10001.
  for (double n : {10.0, 40.0}) Sample(n);
  Event(20, 0x3001, {{1, 10001}, {3, 45}, {4, 50}});
  const TCustomSeries s = Show(
      Graph(
          R"(<Variant Num="2" VarID="10001"><Event Num="0x3001" Select="1" SelectValue="10001" ExData="4" BeginExData="3"/></Variant>)"),
      1);
  ExpectPoints(s, {{10, kGapY}, {10, 45}, {20, 45}, {20, 50}, {40, 50}, {40, kGapY}});
  EXPECT_DOUBLE_EQ(s.LabelTimes[2], Hour(20));
}

TEST_F(CustomGraphDataTest, FillsTheArchivePagesCustomChartByName) {
  Event(1, 96, {{1, 10001}, {2, 40}, {3, 45}});
  std::vector<std::string> status;
  ctx_.Host.SetStatus = [&status](const std::string& text) { status.push_back(text); };
  TPageModel model;
  model.Charts.resize(2);
  model.Charts[0].Name = "ChartArchiveU";
  model.Charts[0].Shown = true;
  model.Charts[1].Name = "ChartArchiveCustom";
  model.Charts[1].Series.resize(1);
  model.Charts[1].Series[0].Name = "SeriesArchiveCustom";
  model.Charts[1].Series[0].Points = {{1, 1}};  // left from an earlier fill
  TPageFillOptions options;
  options.CustomName = "Уставка защиты от недогруза";
  options.Debug = 1;
  ASSERT_TRUE(FillCustomChart(ctx_, dicts_, options, model));
  const TChart& chart = model.Charts[1];
  EXPECT_TRUE(chart.Shown);
  EXPECT_EQ(chart.LeftAxisTitle, "Недогруз, %");
  ASSERT_EQ(chart.Series.size(), 1u);
  EXPECT_TRUE(chart.Series[0].Markers);
  ASSERT_EQ(chart.Series[0].Points.size(), 2u);
  EXPECT_DOUBLE_EQ(chart.Series[0].Points[0].Y, 40);
  EXPECT_DOUBLE_EQ(chart.Series[0].Points[1].Y, 45);
  // Progress up to 100 %, then the panel cleared.
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status[status.size() - 2], "Формирование графиков событий: 100 %");
  EXPECT_EQ(status.back(), "");

  // A graph without data: shown, titled "Нет данных.", empty.
  options.CustomName = "Уставка частоты";
  ASSERT_TRUE(FillCustomChart(ctx_, dicts_, options, model));
  EXPECT_TRUE(model.Charts[1].Shown);
  EXPECT_EQ(model.Charts[1].LeftAxisTitle, "Нет данных.");
  EXPECT_TRUE(model.Charts[1].Series[0].Points.empty());

  // None chosen, or a name no graph has: cleared and hidden.
  for (const char* name : {"", "Нет такого графика"}) {
    SCOPED_TRACE(name);
    options.CustomName = name;
    EXPECT_EQ(FillCustomChart(ctx_, dicts_, options, model), *name == 0);
    EXPECT_FALSE(model.Charts[1].Shown);
    EXPECT_EQ(model.Charts[1].LeftAxisTitle, "Нет данных.");
    EXPECT_TRUE(model.Charts[1].Series[0].Points.empty());
  }
  // A page without the custom chart.
  TPageModel other;
  EXPECT_FALSE(FillCustomChart(ctx_, dicts_, options, other));
}

TEST_F(CustomGraphDataTest, LongScansPumpMessagesAndReportProgress) {
  // 100 000 events, the graph's one at the end: every record lets the window paint, and
  // the scans report their progress up to the whole journal.
  for (int i = 0; i < 100000; ++i) Event(i / 3600.0, 44, {});
  Event(30, 96, {{2, 1}, {3, 2}});
  int64_t pumps = 0;
  ctx_.Host.ProcessMessages = [&pumps] { ++pumps; };
  TCustomGraphData data(ctx_, dicts_);
  std::vector<int64_t> done;
  data.Progress = [&done](int64_t d, int64_t total) {
    EXPECT_EQ(total, 100001);
    done.push_back(d);
  };
  TCustomSeries series;
  data.Show(&Graph(kChangeRule), series);
  EXPECT_EQ(series.Points.size(), 2u);
  EXPECT_GE(pumps, 2 * 100000);  // the search for a variant, then the fill
  ASSERT_GE(done.size(), 4u);
  EXPECT_EQ(done.back(), 100001);
}

TEST(CustomPointLabelTest, DateCarriageReturnTime) {
  EXPECT_EQ(CustomPointLabel(EncodeDate(2024, 3, 12) + EncodeTime(10, 5, 7, 0)),
            "12.03.2024\r10:05:07");
}

}  // namespace
}  // namespace kalmet::graphs
