/*
 * Turns controller variable bytes into samples of the shared graph store. Graphic5 puts one kind's
 * minimum, maximum and mean at consecutive 5-minute slots of the read-out's day.
 * ParsingGraphicArchive puts each 10-byte record at the time of its own clock bytes, under its
 * slot index. Both pump the host on every record and store kBadValue for values out of range. They
 * log an exception and go on to the next record, and show one parse error message after the whole
 * value if any record failed.
 */
#include "graphs/graph_loaders.h"

#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "graphs/graph_store.h"
#include "journal/journal01_helpers.h"
#include "session/conversions.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kFiveMinutes = 5 * 60000;
constexpr int kFiveRecords = 288;
constexpr int kFiveRecordSize = 13;
constexpr int kArchiveRecordSize = 10;

// The NaN the loaders store for a value out of range (bits 0xFFC00000).
const float kBadValue = std::bit_cast<float>(0xFFC00000u);

void ReportParseError(SessionContext& ctx) {
  ctx.Host.Report("Ошибка при разборе данных.", "Ошибка");
}

}  // namespace

bool FiveMinuteChannel(int kind, TFiveMinuteChannel& out) {
  // Each row is min, max and mean value index plus upper bound for kinds 1 to 5; kind 4 (T), for
  // example, stores min at 13, max at 12 and mean at 10, with values up to 150.
  static constexpr TFiveMinuteChannel kChannels[] = {
      {3, 1, 2, 10000.0f},  {6, 4, 5, 1000.0f},   {9, 7, 8, 1.0f},
      {13, 12, 10, 150.0f}, {15, 14, 11, 100.0f},
  };
  if (kind < 1 || kind > 5) return false;
  out = kChannels[kind - 1];
  return true;
}

bool ArchiveRange(int slot, float& low, float& high) {
  // Row slot-1 holds low and high; slot 11 is the only one allowing negatives (-300 to 300).
  static constexpr float kRanges[15][2] = {
      {0, 20000}, {0, 20000}, {0, 20000},  {0, 10000}, {0, 10000}, {0, 10000}, {0, 1.5f}, {0, 10},
      {0, 200},   {0, 20000}, {-300, 300}, {0, 1500},  {0, 1000},  {0, 10},    {0, 10},
  };
  if (slot < 1 || slot > 15) return false;
  low = kRanges[slot - 1][0];
  high = kRanges[slot - 1][1];
  return true;
}

bool Graphic5(SessionContext& ctx, int kind, int quality, std::span<const uint8_t> data,
              TDateTime time) {
  // Unusable times, zero quality or an unknown kind mean no data: true, and no message.
  if (time == 0 || !std::isfinite(time) || std::fabs(time) > 3e6 || quality == 0) return true;
  TFiveMinuteChannel ch{};
  if (!FiveMinuteChannel(kind, ch)) return true;
  bool result = true;
  try {
    // The day of the read-out and the end of its data; a read-out in the first three
    // minutes after midnight holds the whole day before.
    const TReadoutDay r = ReadoutDay(time, 23 * 3600000 + 55 * 60000);
    const int64_t end = r.DayMs + r.TimeMs + kFiveMinutes;
    int64_t cur = r.DayMs + kFiveMinutes;
    TGraphStore& store = GraphStore(ctx);
    for (int i = 0; i < kFiveRecords; ++i) {
      ctx.Host.Pump();
      const size_t at = size_t(i) * kFiveRecordSize;
      // A record needs all 13 bytes: the flag and three singles.
      if (at + kFiveRecordSize <= data.size() && data[at] != 0) {
        try {
          const TDateTime t = double(cur) / double(kMsPerDay);
          TEventData* sample = store.Sample(ctx, TEventKey::Time(t), t);
          const int indexes[3] = {ch.MinIndex, ch.MaxIndex, ch.MidIndex};
          for (int k = 0; k < 3; ++k) {
            const float v = ReadSingle(data, at + 1 + size_t(k) * 4);
            sample->SetValue(indexes[k], v);
            // The test runs on the value read back after storing. !(back >= 0) rejects negatives
            // and NaN alike.
            const float back = sample->GetValue(indexes[k]);
            if (back > ch.UpperBound || !(back >= 0)) sample->SetValue(indexes[k], kBadValue);
          }
        } catch (const std::exception& e) {
          WriteLog(std::string("[Graphic5_] Exception: ") + e.what());
          result = false;
        }
      }
      cur += kFiveMinutes;
      // Time advances even for invalid records, so each record keeps its fixed slot.
      if (cur - end >= 1) break;
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("[Graphic5_] Exception: ") + e.what());
    result = false;
  }
  // Showing the message once per value keeps a bad value from raising one box per record.
  if (!result) ReportParseError(ctx);
  return result;
}

bool ParsingGraphicArchive(SessionContext& ctx, int slot, int /*quality*/,
                           std::span<const uint8_t> data, TDateTime /*time*/) {
  bool result = true;
  try {
    TGraphStore& store = GraphStore(ctx);
    float low = 0, high = 0;
    // For slots outside 1 to 15, values are stored unchecked.
    const bool ranged = ArchiveRange(slot, low, high);
    // Whole records only: a record cut off by the end of the value is dropped.
    for (size_t pos = 0; pos + kArchiveRecordSize <= data.size(); pos += kArchiveRecordSize) {
      ctx.Host.Pump();
      // The six clock bytes follow the 4-byte single; bytes 0 to 2 give the time of day, and bytes
      // 3 to 5 the date parts.
      const uint8_t* clock = data.data() + pos + 4;
      // An all-zero clock marks an empty record.
      if ((clock[0] | clock[1] | clock[2] | clock[3] | clock[4] | clock[5]) == 0) continue;
      const uint16_t words[6] = {clock[0], clock[1], clock[2], clock[3], clock[4], clock[5]};
      const TDateTime t = DecDateTime(std::span<const uint16_t>(words), 5);
      if (t == 0) continue;
      try {
        // A valid stamp's fields are the key's (years before 2004 moved on as DecDateTime
        // does).
        const int year = 2000 + clock[5] + (clock[5] < 4 ? 4 : 0);
        const int64_t ms = ((int64_t(clock[0]) * 60 + clock[1]) * 60 + clock[2]) * 1000;
        TEventData* sample = store.Sample(ctx, TEventKey::Time(year, clock[4], clock[3], ms), t);
        float v = ReadSingle(data, pos);
        // NaN values are kept as read; only finite values outside the slot's range are replaced.
        if (!std::isnan(v) && ranged && (v > high || v < low)) v = kBadValue;
        sample->SetValue(slot, v);
      } catch (const std::exception& e) {
        // The stamp and the four value bytes go to the log, and the loop continues with the next
        // record.
        WriteLog("[GraphicArchive] DateTime=" + DateTimeToStr(t) + " Value=" +
                 DumpBytes(data.subspan(pos, 4), 3) + "\r =============== Exception: " + e.what());
        result = false;
      }
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("[GraphicArchive] Exception: ") + e.what());
    result = false;
  }
  if (!result) ReportParseError(ctx);
  return result;
}

}  // namespace kalmet::graphs
