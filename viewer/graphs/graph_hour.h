// One hourly graph store (motor temperature or pressure of a version-0 controller): the
// samples of up to 40 days, one value per hour, in arrival order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "session/date_time.h"

namespace kalmet {
class SessionContext;
}

namespace kalmet::graphs {

// Where the samples of a read-out end: the day of the read-out and the time into it, both in
// milliseconds. A read-out in the first three minutes after midnight holds the whole day
// before, up to `lastSlotMs` into it. `time` must be finite.
struct TReadoutDay {
  int64_t DayMs = 0;   // the day's midnight
  int64_t TimeMs = 0;  // the time into that day
};
TReadoutDay ReadoutDay(TDateTime time, int64_t lastSlotMs);

struct THourSample {
  TDateTime DateTime = 0;
  float Value = 0;  // 0 when the stored value was outside [0, 200] or not a number
};

class TGraphHour {
 public:
  static constexpr int kCapacity = 960;  // 40 days of 24 hours
  static constexpr float kUpperBound = 200.0f;

  TGraphHour() { Clear(); }

  void Clear();
  // The day window of a read-out at time: the day it belongs to (a read-out in the first
  // three minutes after midnight belongs to the day before), the first sample time (01:00)
  // and the end (the read-out plus one hour).
  bool SetWindow(TDateTime time);
  // Sample i, or null outside [0, Count).
  const THourSample* Get(int i) const;
  int Count() const { return count_; }
  // Appends one day of 24 records (flag byte, single, one unused byte each). Records past
  // the end of the value count as invalid.
  bool Parse(int quality, std::span<const uint8_t> data, TDateTime time);

 private:
  // The samples read, growing with them (a store that gets none takes no room).
  std::vector<THourSample> items_;
  int count_ = 0;
  int64_t currentMs_ = 0, endMs_ = 0;  // the parse window, in milliseconds since day 0
};

}  // namespace kalmet::graphs
