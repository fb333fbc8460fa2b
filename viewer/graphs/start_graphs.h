// The start graph table: up to twelve motor start records (three line voltages and three
// phase currents at mains-period resolution), their loaders for protocols 0 and 1, and the
// choice of the record shown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "session/date_time.h"

namespace kalmet {
class SessionContext;
}

namespace kalmet::graphs {

struct TStartRecord {
  static constexpr int kMaxPoints = 500;
  // Seconds recorded; 0 = empty, -1 = rejected by the multi-record loader.
  int32_t Interval = 0;
  int32_t PointCount = 0;  // Interval x 50, at most 500
  TDateTime StartTime = 0;
  // 1-3 Uab, Ubc, Uca (V); 4-6 Ia, Ib, Ic (A); point k is the RMS of mains period k.
  std::array<std::array<float, kMaxPoints>, 6> Curves{};

  bool Filled() const { return Interval > 0; }
};

class TStartGraphs {
 public:
  static constexpr int kRecords = 12;

  void ClearStartGraphs();
  // After a parse: the number of filled records and the current one, the latest start
  // among the filled records (on equal times the lower number); 0 when none is filled.
  void CountStartGraphs();

  // Protocol 0: 1000 raw singles of one curve (10 per mains period) into record 1.
  bool LoadStartGraph0(int curve, int quality, std::span<const uint8_t> data, TDateTime time);
  // Protocol 1: the interval of record 1 (byte 0); 0 is an error.
  bool LoadStartTime1(SessionContext& ctx, int quality, std::span<const uint8_t> data,
                      TDateTime time);
  // Protocol 1: 500 singles of one curve of record 1.
  bool LoadStartCurve1(int curve, int quality, std::span<const uint8_t> data, TDateTime time);
  // Protocol 1 start archive: interval byte then PointCount singles of one curve of record
  // arrayIndex + 1. An inconsistent curve rejects its whole record. Always true.
  bool ParsingGraphStartMulty(int curve, int arrayIndex, int quality, std::span<const uint8_t> data,
                              TDateTime time);

  // Record r (1-12), or null.
  const TStartRecord* Record(int r) const;
  int Count() const { return count_; }
  int Current() const { return current_; }
  // Makes a filled record current; false (nothing changes) for any other number.
  bool SetCurrent(int r);
  // The filled record with the latest start before the current one, or the earliest
  // after it; 0 when there is none.
  int PrevRecord() const;
  int NextRecord() const;

 private:
  TStartRecord* Writable(int r);
  // Record r (1-12) as read; an empty one when nothing was written to it.
  const TStartRecord& At(int r) const;

  // Made when first written: a session without start graphs takes no room for them.
  std::array<std::unique_ptr<TStartRecord>, kRecords> records_;
  int count_ = 0;
  int current_ = 0;
};

}  // namespace kalmet::graphs
