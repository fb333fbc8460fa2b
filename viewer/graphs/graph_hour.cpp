/*
 * Parses one day's hourly read-out into the store. Parse checks the time and quality, then
 * SetWindow fixes the window from 01:00 of the read-out's day to one hour past the read-out. Each
 * valid 6-byte record then appends one sample at the window's current hour, until the records, the
 * window or kCapacity run out. ReadoutDay does the day split that the 5-minute loader also uses.
 */
#include "graphs/graph_hour.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "journal/journal01_helpers.h"
#include "session/file_log.h"

namespace kalmet::graphs {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerHour = 3600000;
constexpr int kRecordSize = 6;
constexpr int kRecords = 24;

}  // namespace

void TGraphHour::Clear() {
  count_ = 0;
  items_.clear();
}

// Rounds to whole milliseconds and floors into day and time of day. For example, 1.5 gives day 1
// at 12:00, while 2.001 (about 1.4 minutes past midnight) gives day 1 at lastSlotMs.
TReadoutDay ReadoutDay(TDateTime time, int64_t lastSlotMs) {
  const int64_t ms = std::llround(time * double(kMsPerDay));
  int64_t day = ms / kMsPerDay, f = ms % kMsPerDay;
  // C++ division truncates toward zero, so a negative time would otherwise get a negative time of
  // day.
  if (f < 0) {
    f += kMsPerDay;
    --day;
  }
  if (f <= 3 * 60000) {
    --day;
    f = lastSlotMs;
  }
  return {day * kMsPerDay, f};
}

bool TGraphHour::SetWindow(TDateTime time) {
  // The bound keeps llround and the millisecond sums far from int64 overflow.
  if (!std::isfinite(time) || std::fabs(time) > 3e6) return false;
  const TReadoutDay r = ReadoutDay(time, 23 * kMsPerHour);
  // A read-out at 14:30 gives an end of 15:30, and samples are stamped from 01:00.
  endMs_ = r.DayMs + r.TimeMs + kMsPerHour;
  currentMs_ = r.DayMs + kMsPerHour;
  return true;
}

const THourSample* TGraphHour::Get(int i) const {
  return i >= 0 && i < count_ ? &items_[size_t(i)] : nullptr;
}

bool TGraphHour::Parse(int quality, std::span<const uint8_t> data, TDateTime time) {
  try {
    // No data is not an error, so this returns true without adding anything.
    if (time == 0 || std::isnan(time) || quality == 0) return true;
    if (!SetWindow(time) || count_ >= kCapacity) return true;
    for (int i = 0; i < kRecords; ++i) {
      const size_t at = size_t(i) * kRecordSize;
      // The flag and the single must lie within the value; a record cut off is invalid.
      if (at + 5 > data.size() || data[at] == 0) continue;
      const float v = ReadSingle(data, at + 1);
      if (items_.empty()) items_.reserve(kCapacity);
      items_.push_back(
          {double(currentMs_) / double(kMsPerDay), v >= 0 && v <= kUpperBound ? v : 0.0f});
      if (++count_ >= kCapacity) break;
      currentMs_ += kMsPerHour;
      if (currentMs_ - endMs_ >= 1) break;
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[TGraphHour.Parse] Exception: ") + e.what());
    return false;
  }
}

}  // namespace kalmet::graphs
