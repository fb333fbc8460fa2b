/*
 * Fills and navigates the table of twelve start records. The protocol 0 and protocol 1 loaders
 * write into records that Writable creates on first write, while reads go through At, which hands
 * back one shared empty record for slots never written. After a parse, CountStartGraphs counts the
 * filled records (Interval > 0) and picks the current one. SetCurrent, PrevRecord and NextRecord
 * then move among the filled records by start time.
 */
#include "graphs/start_graphs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "journal/journal01_helpers.h"
#include "session/conversions.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// Two start times 1 ms or more apart.
bool Differ(TDateTime a, TDateTime b) {
  // TDateTime counts days, so 86 400 000 turns it into milliseconds. Each time is rounded before
  // the subtraction, so two times within the same rounded millisecond match.
  return std::llabs(std::llround(a * 86400000.0) - std::llround(b * 86400000.0)) >= 1;
}

bool NoTime(TDateTime time) {
  // Both 0 and NaN mean the value came without a time.
  return time == 0 || std::isnan(time);
}

// Copies up to n singles from data (starting at byte `from`) into a curve; a value that
// ends early stops the copy at its end.
void CopyCurve(std::array<float, TStartRecord::kMaxPoints>& curve, std::span<const uint8_t> data,
               size_t from, int n) {
  for (int k = 0; k < n && k < TStartRecord::kMaxPoints; ++k) {
    const size_t at = from + size_t(k) * 4;
    // Stops at the end of data; any points past it keep whatever the curve held before.
    if (at + 4 > data.size()) break;
    curve[size_t(k)] = ReadSingle(data, at);
  }
}

}  // namespace

void TStartGraphs::ClearStartGraphs() {
  count_ = 0;
  current_ = 0;
  // After the reset, At returns the shared empty record for every slot.
  for (auto& record : records_) record.reset();
}

void TStartGraphs::CountStartGraphs() {
  count_ = 0;
  current_ = 0;
  for (int r = 1; r <= kRecords; ++r) {
    const TStartRecord& rec = At(r);
    if (!rec.Filled()) continue;
    ++count_;
    // Only a filled record can be shown: a rejected one keeps its start time but no curves.
    if (current_ == 0 || At(current_).StartTime < rec.StartTime) current_ = r;
  }
}

TStartRecord* TStartGraphs::Writable(int r) {
  // Loaders that pass 1 can dereference the result; ParsingGraphStartMulty gets null for an
  // arrayIndex outside 0-11.
  if (r < 1 || r > kRecords) return nullptr;
  std::unique_ptr<TStartRecord>& record = records_[size_t(r - 1)];
  if (!record) record = std::make_unique<TStartRecord>();
  return record.get();
}

const TStartRecord& TStartGraphs::At(int r) const {
  // At does no range check, so callers must pass 1-12.
  static const TStartRecord kEmpty;
  const std::unique_ptr<TStartRecord>& record = records_[size_t(r - 1)];
  return record ? *record : kEmpty;
}

const TStartRecord* TStartGraphs::Record(int r) const {
  return r >= 1 && r <= kRecords ? &At(r) : nullptr;
}

bool TStartGraphs::LoadStartGraph0(int curve, int quality, std::span<const uint8_t> data,
                                   TDateTime time) {
  // Unusable input is skipped, not failed, so the rest of the load goes on.
  if (NoTime(time) || quality == 0) return true;
  if (curve < 1 || curve > 6) return true;
  TStartRecord& rec = *Writable(1);
  rec.StartTime = time;
  // A fixed 2 s gives 2 x 50 = 100 periods of ten singles each, which is 1000 singles in all.
  rec.Interval = 2;
  rec.PointCount = 100;
  auto& points = rec.Curves[size_t(curve - 1)];
  for (int i = 0; i < 100; ++i) {
    // A period needs all its ten samples; a value that ends early stops the curve there.
    if (size_t(10 * i + 10) * 4 > data.size()) break;
    double sum = 0;
    for (int k = 0; k < 10; ++k) {
      const double x = ReadSingle(data, size_t(10 * i + k) * 4);
      sum += x * x;
    }
    // Root mean square of the ten samples; for example, five at 311 and five at -311 give 311.
    points[size_t(i)] = float(std::sqrt(sum / 10));
  }
  return true;
}

bool TStartGraphs::LoadStartTime1(SessionContext& ctx, int quality, std::span<const uint8_t> data,
                                  TDateTime time) {
  if (NoTime(time) || quality == 0) return true;
  TStartRecord& rec = *Writable(1);
  rec.StartTime = time;
  rec.Interval = data.empty() ? 0 : data[0];
  // For example, byte 4 gives 200 points, and byte 12 gives 600, capped to 500.
  rec.PointCount = std::min(rec.Interval * 50, TStartRecord::kMaxPoints);
  // With Interval 0 the record stays unfilled, so CountStartGraphs skips it.
  if (rec.Interval == 0) {
    ctx.Host.Report("Ошибка при разборе данных.", "Ошибка");
    return false;
  }
  return true;
}

bool TStartGraphs::LoadStartCurve1(int curve, int quality, std::span<const uint8_t> data,
                                   TDateTime time) {
  if (NoTime(time) || quality == 0 || curve < 1 || curve > 6) return true;
  // Copies as many singles as data holds, up to 500, whatever PointCount says.
  CopyCurve(Writable(1)->Curves[size_t(curve - 1)], data, 0, TStartRecord::kMaxPoints);
  return true;
}

bool TStartGraphs::ParsingGraphStartMulty(int curve, int arrayIndex, int quality,
                                          std::span<const uint8_t> data, TDateTime time) {
  const int r = arrayIndex + 1;
  const std::string prefix = "[ParsingGraphStartMulty] SubIdx=" + std::to_string(r) +
                             ", Position=" + std::to_string(curve);
  TStartRecord* rec = Writable(r);
  // Once a record is rejected, every later curve for it is ignored.
  if (!rec || rec->Interval == -1) return true;
  try {
    if (curve < 1 || curve > 6) return true;
    if (NoTime(time) || quality == 0) {
      WriteLog(prefix + " Неверные данные.");
      rec->Interval = -1;
      return true;
    }
    // The first accepted curve sets StartTime; each later curve must match it to the millisecond.
    if (rec->StartTime != 0 && Differ(rec->StartTime, time)) {
      WriteLog(prefix + " Не совпали даты.");
      rec->Interval = -1;
      return true;
    }
    const int i = data.empty() ? 0 : data[0];
    if (i == 0) {
      WriteLog(prefix + " Интервал=0.");
      rec->Interval = -1;
      return true;
    }
    if (rec->Interval != 0 && rec->Interval != i) {
      WriteLog(prefix + " Не совпали интервалы.");
      rec->Interval = -1;
      return true;
    }
    const int n = std::min(i * 50, TStartRecord::kMaxPoints);
    // The singles start after the interval byte; for example, interval 3 reads 150 singles from
    // bytes 1 to 600.
    CopyCurve(rec->Curves[size_t(curve - 1)], data, 1, n);
    // Only the first accepted curve fixes the record's time, interval and point count.
    if (rec->Interval == 0) {
      rec->StartTime = time;
      rec->Interval = i;
      rec->PointCount = n;
    }
  } catch (const std::exception& e) {
    WriteLog(prefix + "  Exception: " + e.what());
    // Any exception rejects the whole record.
    rec->Interval = -1;
  }
  return true;
}

bool TStartGraphs::SetCurrent(int r) {
  const TStartRecord* rec = Record(r);
  if (!rec || !rec->Filled()) return false;
  current_ = r;
  return true;
}

int TStartGraphs::PrevRecord() const {
  const TStartRecord* cur = Record(current_);
  // With no current record (0), there is nothing to step from.
  if (!cur || count_ == 0) return 0;
  int best = 0;
  for (int r = 1; r <= kRecords; ++r) {
    const TStartRecord& rec = At(r);
    if (!rec.Filled() || !(rec.StartTime < cur->StartTime)) continue;
    // The strict comparison keeps the lower number when start times are equal.
    if (best == 0 || At(best).StartTime < rec.StartTime) best = r;
  }
  return best;
}

int TStartGraphs::NextRecord() const {
  const TStartRecord* cur = Record(current_);
  if (!cur || count_ == 0) return 0;
  int best = 0;
  for (int r = 1; r <= kRecords; ++r) {
    const TStartRecord& rec = At(r);
    if (!rec.Filled() || !(rec.StartTime > cur->StartTime)) continue;
    if (best == 0 || rec.StartTime < At(best).StartTime) best = r;
  }
  return best;
}

}  // namespace kalmet::graphs
