#include "graphs/chart_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "dictionaries/dictionaries.h"
#include "graphs/graph_pages.h"
#include "graphs/graph_store.h"
#include "session/date_time.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

const TDateTime kDay = EncodeDate(2024, 3, 5);

class ChartData : public ::testing::Test {
 protected:
  SessionContext ctx;
  TDictionaries dicts;

  void SetUp() override {
    ctx.iVersionMajor = 3;
    ctx.iProtocol = 2;
  }
  void Sample(uint64_t record, int minute, float uab) {
    TEventData* s = GraphStore(ctx).Sample(ctx, TEventKey::Record(record), kDay + minute / 1440.0);
    s->SetValue(1, uab);
    s->SetValue(3, 1);
  }
  void Event(uint64_t record, int minute, int stop) {
    auto e = std::make_unique<TEventData>();
    e->DateTime = kDay + minute / 1440.0;
    e->Stop = stop;
    const TEventKey key = TEventKey::Record(record);
    e->Key = key;
    ctx.Journal.Add(key, std::move(e));
  }
  std::string Csv(TGraphPage page, const TChartDataSelection& selection = {}) {
    ctx.slGraph.Sort();
    const TPageModel m = FillGraphPage(ctx, dicts, page, {});
    std::ostringstream out;
    WriteChartCsv(m, TXTimeMap(ctx, m), selection, out);
    return out.str();
  }
};

// Record-number X: a sample's time, a power break's time from its journal record, an
// unknown number without time, a gap without value; rows in the order the page holds them.
TEST_F(ChartData, RecordNumberPagesTakeTheTimeOfTheRecord) {
  Sample(5, 10, 380.5f);
  Sample(9, 20, NAN);
  Sample(11, 30, 381);
  Event(7, 15, 3);  // power off between the samples
  Event(9, 99, 0);  // a journal record with a sample's number: the sample's time wins
  const std::string csv =
      Csv(TGraphPage::Archive, {.Takes = [](size_t c, size_t k) { return c == 0 && k == 0; }});
  EXPECT_EQ(csv,
            "chart,series,x,time,value\r\n"
            "U,Uab,5,2024-03-05 00:10:00,380.5\r\n"
            "U,Uab,9,2024-03-05 00:20:00,\r\n"
            "U,Uab,11,2024-03-05 00:30:00,381\r\n"
            "U,Uab,7,2024-03-05 00:15:00,380.5\r\n"
            "U,Uab,7,2024-03-05 00:15:00,\r\n");

  ctx.slGraph.Sort();
  const TPageModel m = FillGraphPage(ctx, dicts, TGraphPage::Archive, {});
  const TXTimeMap times(ctx, m);
  EXPECT_TRUE(std::isnan(times.TimeOf(6)));
  EXPECT_TRUE(std::isnan(times.TimeOf(5.5)));
}

TEST_F(ChartData, SliceTimesTimePagesAndTheStartPage) {
  ctx.bZ5K = true;
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_unique<TEventData>();
    s->DateTime = kDay + (i + 1) / 86400.0;
    s->SetValue(1, 380 + i);
    ctx.slMeasurement.Add(TEventKey::Record(uint64_t(100 + i)), std::move(s));
  }
  TChartDataSelection first;
  first.Takes = [](size_t, size_t k) { return k == 0; };
  EXPECT_EQ(Csv(TGraphPage::Common, first),
            "chart,series,x,time,value\r\n"
            "Common,1,0,2024-03-05 00:00:01,380\r\n"
            "Common,1,1,2024-03-05 00:00:02,381\r\n");

  // Time pages: the X is the moment; the selection's range cuts the points.
  ctx.iProtocol = 1;
  ctx.iVersionMajor = 2;
  ctx.bZ5K = false;
  GraphStore(ctx).Sample(ctx, TEventKey::Time(kDay), kDay)->SetValue(1, 1);
  GraphStore(ctx).Sample(ctx, TEventKey::Time(kDay + 1.0 / 24), kDay + 1.0 / 24)->SetValue(1, 2);
  TChartDataSelection early = first;
  early.Takes = [](size_t c, size_t k) { return c == 0 && k == 0; };
  early.XTo = kDay + 0.5 / 24;
  EXPECT_EQ(Csv(TGraphPage::Archive, early),
            "chart,series,x,time,value\r\n"
            "U,Uab,2024.03.05 00:00:00.000,2024-03-05 00:00:00,1\r\n");

  // The start page has no time; a page the session does not show has only the header.
  EXPECT_EQ(Csv(TGraphPage::Common), "chart,series,x,time,value\r\n");
  const TPageModel start = FillGraphPage(ctx, dicts, TGraphPage::Start, {});
  EXPECT_TRUE(std::isnan(TXTimeMap(ctx, start).TimeOf(0)));
}

// A table per chart with a taken series: the Xs of its points in range, ascending, once;
// of several points at one X the first value that is no gap.
TEST_F(ChartData, TablesPerChartByX) {
  Sample(5, 10, 380);
  Sample(9, 20, NAN);
  Sample(11, 30, 381);
  Event(7, 15, 3);  // power off at 7: the level, then a gap
  ctx.slGraph.Sort();
  const TPageModel m = FillGraphPage(ctx, dicts, TGraphPage::Archive, {});
  TChartDataSelection selection;
  selection.Takes = [](size_t c, size_t k) { return c == 0 && k < 2; };
  selection.XTo = 10;
  const std::vector<TChartTable> tables = ChartTables(m, selection);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].Name, "U");
  EXPECT_EQ(tables[0].Series, (std::vector<std::string>{"Uab", "Ubc"}));
  EXPECT_EQ(tables[0].X, (std::vector<double>{5, 7, 9}));
  EXPECT_EQ(tables[0].Values[1][0], 380);
  EXPECT_TRUE(std::isnan(tables[0].Values[2][0]));
}

TEST(ChartDataText, NamesAndFields) {
  EXPECT_EQ(ChartShortName("Chart5Cos", TGraphPage::Five), "Cos");
  EXPECT_EQ(ChartShortName("ChartCommon", TGraphPage::Common), "Common");
  EXPECT_EQ(SeriesShortName("SeriesCommon27", TGraphPage::Common), "27");
  EXPECT_EQ(SeriesShortName("SeriesArchiveUab", TGraphPage::Archive), "Uab");
  EXPECT_EQ(CsvField("Tдв"), "Tдв");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"x\"\n"), "\"say \"\"x\"\"\n\"");
  EXPECT_EQ(YText(NAN), "gap");
  EXPECT_EQ(YText(0.1f), "0.1");
}

}  // namespace
}  // namespace kalmet::graphs
