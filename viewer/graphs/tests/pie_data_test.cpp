// The pie's content over the shipped dictionaries: work/idle slices and their texts, the
// stop-reason slices from the description counters of the session's protocol, the title.
#include "graphs/pie_data.h"

#include <gtest/gtest.h>

#include <set>

#include "dictionaries/dictionaries.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

class PieDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.SetProgramFolder(KALMET_PROGRAM_DIR);
    ASSERT_TRUE(LoadDictionaries(ctx_, dicts_));
    AttachDictionaries(ctx_, dicts_);
  }

  SessionContext ctx_;
  TDictionaries dicts_;
};

TEST_F(PieDataTest, WorkAndIdleSlices) {
  struct Case {
    uint32_t work, idle;
    std::vector<std::string> names;
    std::vector<double> percent;
  };
  const Case cases[] = {
      // Nothing counted: the work slice alone, worth 0 (no division by zero).
      {0, 0, {"Работа: 0 сут. 00 ч 00 мин"}, {0}},
      {100, 0, {"Работа: 0 сут. 00 ч 01 мин"}, {100}},
      {100000, 300000, {"Работа: 1 сут. 03 ч 46 мин", "Простой: 3 сут. 11 ч 20 мин"}, {25, 75}},
      // Idle alone still shows the (empty) work slice first.
      {0, 60, {"Работа: 0 сут. 00 ч 00 мин", "Простой: 0 сут. 00 ч 01 мин"}, {0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.work) + "/" + std::to_string(c.idle));
    ctx_.Journal.WorkTime = c.work;
    ctx_.Journal.IdleTime = c.idle;
    const TPieData pie = FillPie(TPieKind::Work, ctx_, dicts_);
    ASSERT_EQ(pie.Slices.size(), c.names.size());
    EXPECT_TRUE(pie.MarksPercent);
    EXPECT_FALSE(pie.LegendPercent);
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(pie.Slices[i].Name, c.names[i]);
      EXPECT_DOUBLE_EQ(pie.Percent(i), c.percent[i]);
    }
    EXPECT_EQ(pie.Slices[0].Value, c.work);
    EXPECT_EQ(pie.Slices[0].Color, kPieWorkColor);
    if (pie.Slices.size() > 1) {
      EXPECT_EQ(pie.Slices[1].Color, kPieIdleColor);
    }
  }
}

TEST_F(PieDataTest, StopSlicesFollowTheProtocolsVocabulary) {
  // Counters in both vocabularies: only the session's protocol's are shown, in the
  // vocabulary's order, zero counters left out, colours distinct.
  TEvent* v1 = dicts_.VocEvent->At(3);
  TEvent* v2 = dicts_.VocEvent->At(1);
  TEvent* k1 = dicts_.KsuVocEvent->At(5);
  v1->Counter = 7;
  v2->Counter = 2;
  k1->Counter = 4;
  for (int protocol : {0, 1}) {
    ctx_.iProtocol = protocol;
    const TPieData pie = FillPie(TPieKind::Stops, ctx_, dicts_);
    ASSERT_EQ(pie.Slices.size(), 2u);
    EXPECT_EQ(pie.Slices[0].Name, v2->Name);
    EXPECT_EQ(pie.Slices[0].Value, 2);
    EXPECT_EQ(pie.Slices[1].Name, v1->Name);
    EXPECT_EQ(pie.Slices[1].Value, 7);
    EXPECT_NE(pie.Slices[0].Color, pie.Slices[1].Color);
    EXPECT_FALSE(pie.MarksPercent);
    EXPECT_TRUE(pie.LegendPercent);
  }
  ctx_.iProtocol = 2;
  TPieData pie = FillPie(TPieKind::Stops, ctx_, dicts_);
  ASSERT_EQ(pie.Slices.size(), 1u);
  EXPECT_EQ(pie.Slices[0].Name, k1->Name);
  EXPECT_EQ(pie.Slices[0].Value, 4);
  // An unknown protocol has no vocabulary.
  ctx_.iProtocol = 3;
  EXPECT_TRUE(FillPie(TPieKind::Stops, ctx_, dicts_).Slices.empty());
  // Clearing the journal resets the counters: the stop pie is empty.
  ctx_.Journal.Clear();
  for (int protocol : {1, 2}) {
    ctx_.iProtocol = protocol;
    pie = FillPie(TPieKind::Stops, ctx_, dicts_);
    EXPECT_TRUE(pie.Slices.empty());
    EXPECT_EQ(pie.Total(), 0);
  }
}

TEST_F(PieDataTest, PaletteHasDistinctNeighbours) {
  std::set<uint32_t> first;
  for (size_t i = 0; i < 16; ++i) first.insert(PieAutoColor(i));
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.count(kPieWorkColor), 0u);
  EXPECT_EQ(PieAutoColor(16), PieAutoColor(0));
}

TEST_F(PieDataTest, TitleCountsStarts) {
  ctx_.Journal.StartCount = 0;
  EXPECT_EQ(FillPie(TPieKind::Work, ctx_, dicts_).Title, "");
  ctx_.Journal.StartCount = 334;
  EXPECT_EQ(FillPie(TPieKind::Stops, ctx_, dicts_).Title, "Кол-во пусков двигателя: 334");
  // The counter is unsigned: a huge one does not read negative.
  ctx_.Journal.StartCount = 3000000000u;
  EXPECT_EQ(PieTitle(ctx_), "Кол-во пусков двигателя: 3000000000");
}

TEST_F(PieDataTest, ClearKeepsTheTitle) {
  ctx_.Journal.StartCount = 5;
  ctx_.Journal.WorkTime = 10;
  TPieData pie = FillPie(TPieKind::Work, ctx_, dicts_);
  ClearPie(pie);
  EXPECT_TRUE(pie.Slices.empty());
  EXPECT_EQ(pie.Title, "Кол-во пусков двигателя: 5");
}

}  // namespace
}  // namespace kalmet::graphs
