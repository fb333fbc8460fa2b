/*
 * Tests the alarm-log helpers and TAlarmLog. SplitAlarmLines splits text into caption/value pairs
 * at the first '=' of each line, breaking lines on CR, LF or CRLF. RegionalDecimals puts a comma
 * only into plain signed decimals. TAlarmLog parses images built by the marnel JournalWriter,
 * lists records newest first and serves each record's parameters as its context. Reloading
 * replaces the previous list. Short, blank or broken images still parse as true but yield no
 * records.
 */
#include "journal/alarm_log.h"

#include <gtest/gtest.h>

#include "marnel/codec/journal_writer.h"

namespace kalmet {
namespace {

using marnel::Alarm;
using marnel::AlarmGroup;
using marnel::AlarmParameter;

std::vector<TAlarmLine> Lines(std::initializer_list<std::pair<const char*, const char*>> l) {
  std::vector<TAlarmLine> out;
  for (const auto& [c, v] : l) out.push_back({c, v});
  return out;
}

TData Image(const std::vector<Alarm>& alarms) {
  marnel::JournalWriter writer;
  // A failed Append shows up as a test failure, not as a shorter image.
  for (const Alarm& a : alarms) EXPECT_NE(writer.Append(a), 0u);
  return writer.image();
}

const Alarm kOverload{
    "Перегруз",
    "12.03.2024 10:15:00",
    {AlarmParameter{"Ia", "52,1 А"}, AlarmGroup{"Напряжения", {{"Uab", "380"}, {"Ubc", "381"}}}}};
const Alarm kUnderload{"Недогруз", "13.03.2024 08:00:05", {AlarmParameter{"Загрузка", "12 %"}}};

TEST(SplitAlarmLines, CaptionBeforeTheFirstEqualsSign) {
  struct Case {
    const char* text;
    std::vector<TAlarmLine> lines;
  };
  // Cases: a trailing CRLF adds no empty pair; a line without '=' has an empty caption; only the
  // first '=' splits; a blank inner line gives an empty pair.
  const Case cases[] = {
      {"", {}},
      {"a=b", Lines({{"a", "b"}})},
      {"a=b\r\n", Lines({{"a", "b"}})},
      {"no sign", Lines({{"", "no sign"}})},
      {"x=y=z\r\ngroup=\r\nu=1", Lines({{"x", "y=z"}, {"group", ""}, {"u", "1"}})},
      {"a=1\r\n\r\nb=2", Lines({{"a", "1"}, {"", ""}, {"b", "2"}})},
      {"a=1\nb=2\rc=3", Lines({{"a", "1"}, {"b", "2"}, {"c", "3"}})},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAlarmLines(c.text), c.lines) << c.text;
}

TEST(RegionalDecimals, NumbersTakeTheCommaOtherWordsKeepTheirPoints) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Dates, three-part versions, a bare leading or trailing point, and a point after a letter all
  // keep their points.
  const Case cases[] = {
      {"0.85", "0,85"},
      {"-12.5 А", "-12,5 А"},
      {"+1.0 / 2.25", "+1,0 / 2,25"},
      {"52,1 А", "52,1 А"},
      {"15.06.2019", "15.06.2019"},
      {"2.13.4", "2.13.4"},
      {"12.03.2024 10:15:00", "12.03.2024 10:15:00"},
      {"1.", "1."},
      {".5", ".5"},
      {"v1.5", "v1.5"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RegionalDecimals(c.text), c.shown) << c.text;
}

TEST(AlarmLog, ListsNewestFirstAndServesContexts) {
  TAlarmLog log;
  int changed = 0;
  log.OnChanged = [&] { ++changed; };
  ASSERT_TRUE(log.ParsingAlarmLog(Image({kOverload, kUnderload})));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(log.Records(),
            Lines({{"Недогруз", "13.03.2024 08:00:05"}, {"Перегруз", "12.03.2024 10:15:00"}}));
  // Index 1 is the older alarm, kOverload, because the list runs newest first.
  EXPECT_EQ(log.Context(1),
            Lines({{"Ia", "52,1 А"}, {"Напряжения", ""}, {"Uab", "380"}, {"Ubc", "381"}}));
  EXPECT_EQ(log.Context(0), Lines({{"Загрузка", "12 %"}}));
  // Outside the listing Marnel answers nothing.
  EXPECT_TRUE(log.Context(2).empty());
  EXPECT_TRUE(log.Context(-1).empty());
}

TEST(AlarmLog, SecondJournalReplacesTheFirst) {
  TAlarmLog log;
  ASSERT_TRUE(log.ParsingAlarmLog(Image({kOverload, kUnderload})));
  ASSERT_TRUE(log.ParsingAlarmLog(Image({kUnderload})));
  EXPECT_EQ(log.Records(), Lines({{"Недогруз", "13.03.2024 08:00:05"}}));
  EXPECT_EQ(log.Context(0), Lines({{"Загрузка", "12 %"}}));
  EXPECT_TRUE(log.Context(1).empty());
}

TEST(AlarmLog, ShortDamagedOrEmptyVariablesGiveEmptyListsQuietly) {
  TData full = Image({kOverload});
  TData oversized = full;
  // Padding after a valid image leaves its single record readable.
  oversized.resize(20000, 'x');  // bytes beyond the image are not taken
  TData damaged = full;
  damaged[0] = 'Z';                                     // header 1 broken, header 2 repairs it
  for (size_t i = 130; i < 200; ++i) damaged[i] = '#';  // the only record broken

  struct Case {
    const char* what;
    TData bytes;
    size_t records;
  };
  const Case cases[] = {
      {"empty variable", {}, 0},
      {"first 200 bytes only", TData(full.begin(), full.begin() + 200), 0},
      {"blanks", TData(100, ' '), 0},
      {"oversized", oversized, 1},
      {"damaged record", damaged, 0},
  };
  TAlarmLog log;
  for (const Case& c : cases) {
    // Each load starts from a listed journal, so a stale list would show.
    ASSERT_TRUE(log.ParsingAlarmLog(full));
    ASSERT_EQ(log.Records().size(), 1u);
    // The parse reports success even when no record survives.
    EXPECT_TRUE(log.ParsingAlarmLog(c.bytes)) << c.what;
    EXPECT_EQ(log.Records().size(), c.records) << c.what;
  }
}

}  // namespace
}  // namespace kalmet
