/*
 * Checks the loaders that turn raw byte values into graph samples. Graphic5 reads 13-byte
 * five-minute records and ParsingGraphicArchive reads 10-byte timed records, both into the
 * session's slGraph list, where every channel loaded into one context fills the shared sample of
 * each moment. TGraphHour::Parse reads 6-byte hourly records into its own capped list.
 * TStartGraphs collects start curves per record number; CountStartGraphs must run after the
 * parsing calls, before Count, Current or stepping are read. The helpers build these byte layouts
 * with floats written little-endian.
 */
#include "graphs/graph_loaders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphs/graph_hour.h"
#include "graphs/graph_store.h"
#include "graphs/start_graphs.h"
#include "session/date_time.h"
#include "session/session_context.h"
#include "session/tests/log_recorder.h"

namespace kalmet::graphs {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the IEEE bit pattern least significant byte first, so every buffer has the same byte
// order whatever the host uses.
void PutFloat(Bytes& b, float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(bits >> (8 * k)));
}

// 288 five-minute records; valid(i) decides the flag, the values are min i, max i + 2,
// mean i + 1 unless given.
Bytes FiveMinuteValue(bool (*valid)(int), float min = -1, float max = -1, float mid = -1) {
  // Each record is one flag byte followed by min, max and mean floats, 13 bytes in all; 288
  // records cover 1440 minutes in five-minute steps.
  Bytes b;
  for (int i = 0; i < 288; ++i) {
    b.push_back(valid(i) ? 1 : 0);
    // A negative argument means "not given", so a caller cannot ask for a constant negative value
    // here; tests patch bytes afterwards instead.
    PutFloat(b, min >= 0 ? min : float(i));
    PutFloat(b, max >= 0 ? max : float(i + 2));
    PutFloat(b, mid >= 0 ? mid : float(i + 1));
  }
  return b;
}

bool All(int) {
  return true;
}

// A TDateTime is the date plus the time of day as a fraction, so adding 1 moves a whole day, as
// the hour test relies on.
TDateTime At(int year, int month, int day, int h, int m, int s) {
  return EncodeDate(year, month, day) + EncodeTime(h, m, s, 0);
}

// Keys are returned in list order, formatted as year.month.day hours:minutes:seconds.milliseconds.
std::vector<std::string> Keys(const SessionContext& ctx) {
  std::vector<std::string> keys;
  for (int i = 0; i < ctx.slGraph.Count(); ++i) keys.push_back(ctx.slGraph.Key(i).Text());
  return keys;
}

TEST(Graphic5, ReadOutTimeDecidesTheDayAndTheLastRecord) {
  struct Case {
    const char* name;
    TDateTime time;
    int samples;
    const char* first;
    const char* last;
  } cases[] = {
      {"10:00 stores 00:05 to 10:05", At(2024, 3, 5, 10, 0, 0), 121, "2024.03.05 00:05:00.000",
       "2024.03.05 10:05:00.000"},
      {"00:02 is the whole day before", At(2024, 3, 5, 0, 2, 0), 288, "2024.03.04 00:05:00.000",
       "2024.03.05 00:00:00.000"},
      {"00:03:00 still the day before", At(2024, 3, 5, 0, 3, 0), 288, "2024.03.04 00:05:00.000",
       "2024.03.05 00:00:00.000"},
      {"00:03:01 the same day", At(2024, 3, 5, 0, 3, 1), 1, "2024.03.05 00:05:00.000",
       "2024.03.05 00:05:00.000"},
      {"23:57 stores up to 24:00", At(2024, 3, 5, 23, 57, 0), 288, "2024.03.05 00:05:00.000",
       "2024.03.06 00:00:00.000"},
  };
  // Each case uses a fresh context so that samples from earlier cases do not add to the count. At
  // 10:00 the records from 00:05 to 10:05 are kept: 10 × 12 + 1 = 121. The 00:03:00 case and the
  // 00:03:01 case lie on either side of the boundary.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext ctx;
    // Channel 1, quality 1: the value must be loaded and must create samples.
    EXPECT_TRUE(Graphic5(ctx, 1, 1, FiveMinuteValue(All), c.time));
    const auto keys = Keys(ctx);
    ASSERT_EQ(int(keys.size()), c.samples);
    EXPECT_EQ(keys.front(), c.first);
    EXPECT_EQ(keys.back(), c.last);
  }
}

TEST(Graphic5, ChannelsShareSamplesAndOutOfRangeValuesAreGaps) {
  SessionContext ctx;
  const TDateTime readout = At(2024, 3, 5, 10, 0, 0);
  // Current: 1000.0 is the upper bound and stays; 1000.5 is beyond it.
  ASSERT_TRUE(Graphic5(ctx, 2, 1, FiveMinuteValue(All, 0, 1000.5f, 1000.0f), readout));
  // Power factor: -0.1 is below 0.
  Bytes cos = FiveMinuteValue(All, 0.5f, 0.9f, 0.7f);
  // Four extra bytes after the 288 full records; the count and values below show they are ignored.
  PutFloat(cos, 0);  // a value longer than its layout: the rest is not read
  const float minus = -0.1f;
  // Bytes 1 to 4 hold the first record's min float, just after its flag byte.
  std::memcpy(&cos[1], &minus, 4);
  ASSERT_TRUE(Graphic5(ctx, 3, 1, cos, readout));
  // Still 121: the power-factor channel joined the current channel's samples instead of adding its
  // own.
  ASSERT_EQ(ctx.slGraph.Count(), 121);
  const TEventData* first = ctx.slGraph.Object(0);
  EXPECT_EQ(first->GetValue(5), 1000.0f);       // I mean
  EXPECT_TRUE(std::isnan(first->GetValue(4)));  // I max
  EXPECT_EQ(first->GetValue(6), 0.0f);          // I min
  EXPECT_TRUE(std::isnan(first->GetValue(9)));  // Cos min -0.1
  EXPECT_FLOAT_EQ(first->GetValue(7), 0.9f);    // Cos max
  EXPECT_TRUE(std::isnan(first->GetValue(1)));  // U was not loaded: a gap
  // The first record stands at 00:05, the end of the first five-minute step.
  EXPECT_EQ(first->DateTime, At(2024, 3, 5, 0, 5, 0));
}

TEST(Graphic5, MissingAndInvalidRecordsAddNothing) {
  const TDateTime readout = At(2024, 3, 5, 23, 0, 0);
  const Bytes full = FiveMinuteValue(All);
  // With the read-out at 23:00, records 0 to 276 fall in the day window (23 × 12 + 1 = 277). The
  // odd ones among them are 1, 3, … 275, which gives 138.
  struct Case {
    const char* name;
    Bytes data;
    int quality;
    TDateTime time;
    int samples;
  } cases[] = {
      {"all flags 0", FiveMinuteValue([](int) { return false; }), 1, readout, 0},
      {"quality 0", full, 0, readout, 0},
      {"no time", full, 1, 0, 0},
      {"empty value", {}, 1, readout, 0},
      // Seven whole records and a cut one: the cut one is not read.
      {"short value", Bytes(full.begin(), full.begin() + 7 * 13 + 5), 1, readout, 7},
      {"odd records only", FiveMinuteValue([](int i) { return i % 2 == 1; }), 1, readout, 138},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext ctx;
    // The loader returns true even when nothing was added, so callers cannot use the result to
    // detect an empty load.
    EXPECT_TRUE(Graphic5(ctx, 1, c.quality, c.data, c.time));
    EXPECT_EQ(ctx.slGraph.Count(), c.samples);
  }
}

// An archive record is a float followed by hour, minute, second, day, month and year bytes, 10
// bytes in all.
Bytes ArchiveRecord(float v, uint8_t h, uint8_t m, uint8_t s, uint8_t d, uint8_t mo, uint8_t y) {
  Bytes b;
  PutFloat(b, v);
  for (uint8_t x : {h, m, s, d, mo, y}) b.push_back(x);
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ParsingGraphicArchive, TimesYearsAndSkippedRecords) {
  SessionContext ctx;
  // Captures log output for the test's duration, so skipped records do not write to the real log.
  testing::LogRecorder log;
  const Bytes data = Join({
      ArchiveRecord(1, 10, 0, 0, 1, 2, 3),    // year byte 3: 2007
      ArchiveRecord(2, 10, 0, 0, 1, 2, 4),    // 2004
      ArchiveRecord(3, 10, 0, 0, 1, 2, 10),   // 2010
      ArchiveRecord(4, 25, 0, 0, 1, 2, 10),   // hour 25: skipped
      ArchiveRecord(5, 10, 0, 0, 1, 13, 10),  // month 13: skipped
      ArchiveRecord(6, 0, 0, 0, 0, 0, 0),     // no time: skipped
      ArchiveRecord(7, 10, 0, 0, 31, 2, 10),  // 31 February: skipped
  });
  EXPECT_TRUE(ParsingGraphicArchive(ctx, 1, 1, data, 0));
  // Keys keep load order, not time order: the 2007 sample comes before the 2004 one. None of the
  // four bad records produces a sample.
  EXPECT_EQ(Keys(ctx),
            (std::vector<std::string>{"2007.02.01 10:00:00.000", "2004.02.01 10:00:00.000",
                                      "2010.02.01 10:00:00.000"}));
  // The third sample holds value 3 in slot 1, the slot passed as the channel.
  EXPECT_EQ(ctx.slGraph.Object(2)->GetValue(1), 3.0f);
}

TEST(ParsingGraphicArchive, RangesPerSlotAndSharedSamples) {
  struct Case {
    int slot;
    float value;
    bool kept;
  } cases[] = {
      {11, -250, true},      {11, -301, false}, {7, 1.2f, true}, {7, 1.6f, false},
      {1, 20000, true},      {1, -0.5f, false}, {8, 10, true},   {15, 10.5f, false},
      {11, INFINITY, false}, {4, NAN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.value));
    SessionContext ctx;
    // Every case loads one record at 08:00 on day 2, month 3, year byte 24.
    ASSERT_TRUE(
        ParsingGraphicArchive(ctx, c.slot, 1, ArchiveRecord(c.value, 8, 0, 0, 2, 3, 24), 0));
    // A rejected value still creates its sample; only its slot stays NaN.
    ASSERT_EQ(ctx.slGraph.Count(), 1);
    const float v = ctx.slGraph.Object(0)->GetValue(c.slot);
    if (c.kept) {
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_TRUE(std::isnan(v));
    }
  }
  // Two slots at the same second fill one sample; a record cut at the end is dropped.
  SessionContext ctx;
  const Bytes uab = ArchiveRecord(380, 8, 0, 0, 2, 3, 24);
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 1, 1, uab, 0));
  Bytes ia = Join({ArchiveRecord(40, 8, 0, 0, 2, 3, 24), ArchiveRecord(41, 8, 10, 0, 2, 3, 24)});
  // Drops the final byte, so the 08:10 record has 9 of its 10 bytes and is not read.
  ia.resize(ia.size() - 1);
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 4, 1, ia, 0));
  ASSERT_EQ(ctx.slGraph.Count(), 1);
  EXPECT_EQ(ctx.slGraph.Object(0)->GetValue(1), 380.0f);
  EXPECT_EQ(ctx.slGraph.Object(0)->GetValue(4), 40.0f);
  // Slot 2 was never loaded, so it keeps its gap.
  EXPECT_TRUE(std::isnan(ctx.slGraph.Object(0)->GetValue(2)));
}

// Channels that list the moments in another order, leave some out or add new ones still
// fill the one sample of each moment.
TEST(ParsingGraphicArchive, ChannelsInAnyOrderShareTheSamples) {
  SessionContext ctx;
  auto at = [](float v, int minute) { return ArchiveRecord(v, 8, minute, 0, 2, 3, 24); };
  // Channels list their moments in different orders, and some moments are present for only some
  // channels. The four minutes 0 to 3 still end up as one sample each.
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 1, 1, Join({at(1, 0), at(2, 1), at(3, 2)}), 0));
  ASSERT_TRUE(
      ParsingGraphicArchive(ctx, 2, 1, Join({at(13, 2), at(11, 0), at(14, 3), at(12, 1)}), 0));
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 3, 1, Join({at(21, 0), at(23, 2), at(24, 3)}), 0));
  // Two records at minute 1: the later one, 32.5, overwrites 32 in the same sample.
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 4, 1, Join({at(31, 0), at(32, 1), at(32.5f, 1)}), 0));
  ASSERT_EQ(ctx.slGraph.Count(), 4);
  struct Row {
    float slot1, slot2, slot3, slot4;
  } rows[] = {{1, 11, 21, 31}, {2, 12, NAN, 32.5f}, {3, 13, 23, NAN}, {NAN, 14, 24, NAN}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Samples end up in minute order 08:00 to 08:03, although channel 2 first added minute 3.
    EXPECT_EQ(ctx.slGraph.Key(i).Text(), "2024.03.02 08:0" + std::to_string(i) + ":00.000");
    const float want[4] = {rows[i].slot1, rows[i].slot2, rows[i].slot3, rows[i].slot4};
    for (int slot = 1; slot <= 4; ++slot) {
      const float v = ctx.slGraph.Object(i)->GetValue(slot);
      if (std::isnan(want[slot - 1])) {
        EXPECT_TRUE(std::isnan(v)) << slot;
      } else {
        EXPECT_EQ(v, want[slot - 1]) << slot;
      }
    }
  }
  // A list changed between loaders is indexed again: its samples are found, not doubled.
  ctx.slGraph.Clear();
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 1, 1, Join({at(1, 0), at(2, 1)}), 0));
  ASSERT_TRUE(ParsingGraphicArchive(ctx, 2, 1, Join({at(11, 0), at(12, 1)}), 0));
  ASSERT_EQ(ctx.slGraph.Count(), 2);
  EXPECT_EQ(ctx.slGraph.Object(1)->GetValue(2), 12.0f);
}

// An hourly record is a flag byte, a float and a trailing byte, 6 bytes in all.
Bytes HourValue(std::initializer_list<std::pair<uint8_t, float>> records) {
  Bytes b;
  for (const auto& [flag, v] : records) {
    b.push_back(flag);
    PutFloat(b, v);
    b.push_back(0);
  }
  return b;
}

// Twenty-four valid records, one for each hour of a day.
Bytes FullHourDay(float v = 50) {
  Bytes b;
  for (int h = 0; h < 24; ++h) {
    const Bytes r = HourValue({{1, v}});
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

TEST(GraphHour, DayWindowValuesAndFlags) {
  {
    SCOPED_TRACE("values outside [0, 200] are stored as 0");
    TGraphHour h;
    // 200 is kept; 200.5, -1 and NaN are stored as 0 rather than dropped, so the count stays 4.
    ASSERT_TRUE(h.Parse(1, HourValue({{1, 200}, {1, 200.5f}, {1, -1}, {1, NAN}}),
                        At(2024, 3, 5, 23, 0, 0)));
    ASSERT_EQ(h.Count(), 4);
    EXPECT_EQ(h.Get(0)->Value, 200.0f);
    EXPECT_EQ(h.Get(1)->Value, 0.0f);
    EXPECT_EQ(h.Get(2)->Value, 0.0f);
    EXPECT_EQ(h.Get(3)->Value, 0.0f);
  }
  {
    SCOPED_TRACE("read-out at 00:02: the day before up to 24:00");
    TGraphHour h;
    // A read-out at 00:02 takes the whole previous day, from 01:00 to the following midnight.
    ASSERT_TRUE(h.Parse(1, FullHourDay(), At(2024, 3, 5, 0, 2, 0)));
    ASSERT_EQ(h.Count(), 24);
    EXPECT_EQ(DateTimeKey(h.Get(0)->DateTime), "2024.03.04 01:00:00.000");
    EXPECT_EQ(DateTimeKey(h.Get(23)->DateTime), "2024.03.05 00:00:00.000");
  }
  {
    SCOPED_TRACE("read-out at 10:30: 01:00 to 11:00");
    TGraphHour h;
    // At 10:30 the window runs from 01:00 to 11:00, which is 11 samples.
    ASSERT_TRUE(h.Parse(1, FullHourDay(), At(2024, 3, 5, 10, 30, 0)));
    ASSERT_EQ(h.Count(), 11);
    EXPECT_EQ(DateTimeKey(h.Get(10)->DateTime), "2024.03.05 11:00:00.000");
  }
  {
    SCOPED_TRACE("flags 1, 0, 1: the second value takes the next hour");
    TGraphHour h;
    // The flag-0 record adds no sample but still uses up its hour, so value 7 lands at 02:00.
    ASSERT_TRUE(h.Parse(1, HourValue({{1, 5}, {0, 6}, {1, 7}}), At(2024, 3, 5, 12, 0, 0)));
    ASSERT_EQ(h.Count(), 2);
    EXPECT_EQ(DateTimeKey(h.Get(1)->DateTime), "2024.03.05 02:00:00.000");
    EXPECT_EQ(h.Get(1)->Value, 7.0f);
  }
  {
    SCOPED_TRACE("a value cut inside a record: that record is not read");
    TGraphHour h;
    Bytes b = HourValue({{1, 5}, {1, 6}});
    // Removing 2 bytes cuts the second record, leaving only the first readable.
    b.resize(b.size() - 2);
    ASSERT_TRUE(h.Parse(1, b, At(2024, 3, 5, 12, 0, 0)));
    EXPECT_EQ(h.Count(), 1);
    // Quality 0 and a zero time both return true, yet add nothing to the list, which still holds
    // the one earlier sample.
    EXPECT_TRUE(h.Parse(0, b, At(2024, 3, 5, 12, 0, 0)));
    EXPECT_TRUE(h.Parse(1, b, 0));
    EXPECT_EQ(h.Count(), 1);
  }
}

TEST(GraphHour, HoldsAtMost960Samples) {
  TGraphHour h;
  for (int day = 0; day < 45; ++day) {
    // Each read-out at 23:30 yields 24 samples. 45 days would give 1080, so the list stops at 960.
    ASSERT_TRUE(h.Parse(1, FullHourDay(), At(2024, 1, 1, 23, 30, 0) + day));
  }
  EXPECT_EQ(h.Count(), 960);
  EXPECT_EQ(h.Get(960), nullptr);
  EXPECT_EQ(h.Get(-1), nullptr);
  EXPECT_NE(h.Get(959), nullptr);
}

// A start value is an interval byte followed by consecutive float points v, v + 1, …
Bytes StartArchive(uint8_t interval, int points, float v = 1) {
  Bytes b{interval};
  for (int k = 0; k < points; ++k) PutFloat(b, v + float(k));
  return b;
}

TEST(StartGraphs, MultiRecordLoader) {
  const TDateTime t = At(2024, 3, 5, 10, 0, 0);
  testing::LogRecorder log;
  TStartGraphs s;
  // Interval 12 gives 500 points (not 600).
  s.ParsingGraphStartMulty(1, 0, 1, StartArchive(12, 500), t);
  // A curve of another interval rejects the whole record.
  s.ParsingGraphStartMulty(1, 1, 1, StartArchive(4, 200), t);
  s.ParsingGraphStartMulty(2, 1, 1, StartArchive(5, 250), t);
  // Array index 12 (record 13) and negative indexes are ignored without a log line.
  s.ParsingGraphStartMulty(1, 12, 1, StartArchive(4, 200), t);
  s.ParsingGraphStartMulty(1, -1, 1, StartArchive(4, 200), t);
  // A curve shorter than its point count stops at the end of the value.
  s.ParsingGraphStartMulty(4, 2, 1, StartArchive(4, 10, 7), t - 1);
  // Another start time, no quality, interval 0: rejected.
  s.ParsingGraphStartMulty(1, 3, 1, StartArchive(4, 200), t);
  s.ParsingGraphStartMulty(2, 3, 1, StartArchive(4, 200), t + 1);
  s.ParsingGraphStartMulty(1, 4, 0, StartArchive(4, 200), t);
  s.ParsingGraphStartMulty(1, 5, 1, StartArchive(0, 200), t);
  s.ParsingGraphStartMulty(1, 6, 1, {}, t);
  s.CountStartGraphs();

  const TStartRecord* r1 = s.Record(1);
  EXPECT_EQ(r1->Interval, 12);
  EXPECT_EQ(r1->PointCount, 500);
  // Point 499 of curve 0 is 1 + 499 = 500.
  EXPECT_EQ(r1->Curves[0][499], 500.0f);
  EXPECT_EQ(s.Record(2)->Interval, -1);
  EXPECT_EQ(s.Record(3)->PointCount, 200);
  // Curve position 4 fills Curves[3] with 7 to 16. Point 10 onward stays 0, although the interval
  // gives 200 points.
  EXPECT_EQ(s.Record(3)->Curves[3][9], 16.0f);
  EXPECT_EQ(s.Record(3)->Curves[3][10], 0.0f);
  // Records 4 to 7 are rejected in turn: two start times, no quality, interval 0, and an empty
  // value.
  for (int r : {4, 5, 6, 7}) EXPECT_EQ(s.Record(r)->Interval, -1) << r;
  EXPECT_EQ(s.Record(13), nullptr);
  // Only records 1 and 3 were accepted.
  EXPECT_EQ(s.Count(), 2);
  // One log line per rejection, in call order; the ignored indexes write none.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "[ParsingGraphStartMulty] SubIdx=2, Position=2 Не совпали интервалы.",
                           "[ParsingGraphStartMulty] SubIdx=4, Position=2 Не совпали даты.",
                           "[ParsingGraphStartMulty] SubIdx=5, Position=1 Неверные данные.",
                           "[ParsingGraphStartMulty] SubIdx=6, Position=1 Интервал=0.",
                           "[ParsingGraphStartMulty] SubIdx=7, Position=1 Интервал=0.",
                       }));
}

TEST(StartGraphs, CurrentRecordAndStepping) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  TStartGraphs s;
  s.ParsingGraphStartMulty(1, 0, 1, StartArchive(4, 200), day + EncodeTime(10, 0, 0, 0));
  s.ParsingGraphStartMulty(1, 1, 1, StartArchive(4, 200), day + EncodeTime(9, 0, 0, 0));
  s.ParsingGraphStartMulty(1, 2, 1, StartArchive(4, 200), day + EncodeTime(11, 0, 0, 0));
  // A later start that was rejected keeps its time but cannot be shown.
  s.ParsingGraphStartMulty(1, 3, 1, StartArchive(4, 200), day + EncodeTime(12, 0, 0, 0));
  s.ParsingGraphStartMulty(2, 3, 1, StartArchive(5, 250), day + EncodeTime(12, 0, 0, 0));
  s.CountStartGraphs();
  EXPECT_EQ(s.Count(), 3);
  // The current record starts out as the one with the latest accepted start, 11:00. Record 4
  // starts at 12:00 but was rejected.
  EXPECT_EQ(s.Current(), 3);
  // Stepping follows start time: 9:00 record 2, then 10:00 record 1, then 11:00 record 3. There is
  // nothing after record 3, so 0 is returned.
  EXPECT_EQ(s.NextRecord(), 0);
  ASSERT_EQ(s.PrevRecord(), 1);
  ASSERT_TRUE(s.SetCurrent(1));
  EXPECT_EQ(s.PrevRecord(), 2);
  EXPECT_EQ(s.NextRecord(), 3);
  // Records 4 (rejected) and 5 (never loaded) cannot become current, and the current record stays
  // 1.
  EXPECT_FALSE(s.SetCurrent(4));
  EXPECT_FALSE(s.SetCurrent(5));
  EXPECT_EQ(s.Current(), 1);

  TStartGraphs none;
  // Quality 0 leaves no record, so Current, Count and stepping all return 0.
  none.ParsingGraphStartMulty(1, 0, 0, StartArchive(4, 200), day);
  none.CountStartGraphs();
  EXPECT_EQ(none.Current(), 0);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.PrevRecord(), 0);
}

TEST(StartGraphs, SingleRecordLoaders) {
  SessionContext ctx;
  std::vector<std::string> boxes;
  // Collects the texts that would be shown to the user.
  ctx.Host.ReportToUser = [&](const std::string& text, const std::string&) {
    boxes.push_back(text);
  };
  const TDateTime t = At(2024, 3, 5, 10, 0, 0);
  TStartGraphs s;
  // Protocol 0: the RMS of each period of ten samples; a short value stops the curve.
  Bytes wave;
  // Twenty-five samples of ±3: two full periods of ten, each with RMS 3; the third point stays 0.
  for (int k = 0; k < 25; ++k) PutFloat(wave, k % 2 ? 3.0f : -3.0f);
  EXPECT_TRUE(s.LoadStartGraph0(4, 1, wave, t));
  EXPECT_EQ(s.Record(1)->PointCount, 100);
  EXPECT_FLOAT_EQ(s.Record(1)->Curves[3][0], 3.0f);
  EXPECT_FLOAT_EQ(s.Record(1)->Curves[3][1], 3.0f);
  EXPECT_EQ(s.Record(1)->Curves[3][2], 0.0f);

  // Protocol 1: interval byte, then curves of 500 singles (a short one stops early).
  EXPECT_TRUE(s.LoadStartTime1(ctx, 1, Bytes{12}, t));
  EXPECT_EQ(s.Record(1)->PointCount, 500);
  // Floats 5, 6 and 7. After the interval byte is erased and the last byte dropped, only 5 and 6
  // are whole.
  Bytes curve = StartArchive(0, 3, 5);
  curve.erase(curve.begin());
  curve.pop_back();
  // Curve position 2 fills Curves[1]; its point 2 stays 0 because the third float was cut.
  EXPECT_TRUE(s.LoadStartCurve1(2, 1, curve, t));
  EXPECT_EQ(s.Record(1)->Curves[1][1], 6.0f);
  EXPECT_EQ(s.Record(1)->Curves[1][2], 0.0f);
  EXPECT_TRUE(boxes.empty());
  // Interval 0 and an empty value both fail, and each shows the same one message.
  EXPECT_FALSE(s.LoadStartTime1(ctx, 1, Bytes{0}, t));
  EXPECT_FALSE(s.LoadStartTime1(ctx, 1, Bytes{}, t));
  EXPECT_EQ(boxes, (std::vector<std::string>(2, "Ошибка при разборе данных.")));
}

}  // namespace
}  // namespace kalmet::graphs
