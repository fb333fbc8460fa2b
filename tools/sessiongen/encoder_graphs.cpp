// The graphs of each protocol: five-minute and hourly graphs (protocol 0), archive graphs
// (protocol 1) and start curves.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "byte_writer.h"
#include "encoder.h"
#include "session/delphi_text.h"

namespace kalmet::sessiongen {
namespace {

struct TFiveMinuteChannel {
  uint16_t variable;
  Field field;
  bool telemetry;
};
constexpr TFiveMinuteChannel kFiveMinute[] = {
    {9908, &TMeasurement::uab, false},     {9906, &TMeasurement::ia, false},
    {9910, &TMeasurement::cos, false},     {9976, &TMeasurement::temperature, true},
    {9978, &TMeasurement::pressure, true},
};

// Start curve variables, curve numbers 1-3 voltages AB, BC, CA, 4-6 currents A, B, C.
struct TStartVariable {
  uint16_t variable;
  int curve;
};
constexpr TStartVariable kStart0[] = {{9900, 4}, {9901, 5}, {9902, 6},
                                      {9903, 1}, {9904, 2}, {9905, 3}};
constexpr TStartVariable kStart1[] = {{10364, 4}, {10365, 5}, {10366, 6},
                                      {10367, 1}, {10368, 2}, {10369, 3}};
constexpr TStartVariable kStartArchive[] = {{10432, 4}, {10433, 5}, {10434, 6},
                                            {10435, 1}, {10436, 2}, {10437, 3}};

}  // namespace

// Archive moments: every 10 minutes up to the read-out, none while the station had no
// power (the controller records nothing then).
std::vector<TDateTime> TEncoder::GraphMoments() const {
  std::vector<TDateTime> out;
  const int64_t last = int64_t(std::floor(story_.ReadoutTime() * 144.0 + 1e-9));
  for (int k = story_.Options().graphPoints - 1; k >= 0; --k) {
    const TDateTime t = double(last - k) / 144.0;
    if (story_.Measure(t).state != TPumpState::kNoPower) out.push_back(t);
  }
  return out;
}

// 288 records of the read-out day; the slots after the read-out still hold the day
// before, as in the controller's ring.
void TEncoder::FiveMinuteGraphs() {
  const TDateTime readout = story_.ReadoutTime();
  const TDateTime day = std::floor(readout);
  const int64_t secondsOfDay = std::llround((readout - day) * 86400.0);
  std::vector<bool> valid(288);
  for (const TFiveMinuteChannel& ch : kFiveMinute) {
    TBytes b;
    for (int i = 0; i < 288; ++i) {
      const bool today = int64_t(i) * 300 <= secondsOfDay;
      const TDateTime end = day + (i + 1) * 5 * kMinute - (today ? 0 : 1);
      float lo = 0, hi = 0, sum = 0;
      int n = 0;
      for (int k = 4; k >= 0; --k) {
        const TMeasurement m = story_.Measure(end - k * kMinute);
        if (m.state == TPumpState::kNoPower || (ch.telemetry && !m.telemetry)) continue;
        const float v = m.*ch.field;
        lo = n ? std::min(lo, v) : v;
        hi = n ? std::max(hi, v) : v;
        sum += v;
        ++n;
      }
      b.U8(n ? 1 : 0).F32(lo).F32(hi).F32(n ? sum / float(n) : 0.0f);
      if (ch.variable == 9908) valid[size_t(i)] = n > 0;
    }
    Add(ch.variable, b.take());
  }
  // What the viewer stores: the records of the read-out's day up to the read-out (a
  // read-out in the first three minutes after midnight: the whole day before).
  int64_t viewerDay = int64_t(day), end = secondsOfDay + 300;
  if (secondsOfDay <= 180) {
    --viewerDay;
    end = 86400;
  }
  for (int i = 0; i < 288 && int64_t(i) * 300 + 300 <= end; ++i) {
    if (!valid[size_t(i)]) continue;
    const TDateTime t = double(viewerDay) + (i + 1) * 5 * kMinute;
    ++f_.graphSamples;
    if (f_.graphFirst == 0) f_.graphFirst = t;
    f_.graphLast = t;
  }
  if (f_.graphSamples) GraphFacts(f_.graphFirst, f_.graphLast, f_.graphBars, f_.graphMarks);
}

// One entry per day: 24 hourly values, the entry's time is its read-out.
void TEncoder::HourGraphs() {
  const TDateTime readout = story_.ReadoutTime();
  const TDateTime today = std::floor(readout);
  const int storedToday = std::min(24, int(std::floor((readout - today) * 24.0 + 1e-9)) + 1);
  for (uint16_t variable : {uint16_t(9920), uint16_t(9922)}) {
    for (int k = kHourDays - 1; k >= 0; --k) {
      const TDateTime day = today - k;
      TBytes b;
      for (int h = 1; h <= 24; ++h) {
        const bool stored = k > 0 || h <= storedToday;
        const TMeasurement m = story_.Measure(day + h * kHour - (stored ? 0 : 1));
        b.U8(1).F32(variable == 9920 ? m.temperature : m.pressure).U8(0);
      }
      Add(variable, b.take(), k > 0 ? day + 23 * kHour + 59 * kMinute : readout,
          uint32_t(kHourDays - 1 - k));
    }
  }
  // What the viewer stores of each day (every flag is set): from 01:00 of the entry's day
  // on, up to an hour after its time (an entry in the first three minutes after midnight
  // counts as the day before, up to 24:00).
  for (int k = kHourDays - 1; k >= 0; --k) {
    const TDateTime entry = k > 0 ? today - k + 23 * kHour + 59 * kMinute : readout;
    int64_t entryDay = int64_t(std::floor(entry));
    int64_t seconds = std::llround((entry - double(entryDay)) * 86400.0);
    if (seconds <= 180) {
      --entryDay;
      seconds = 23 * 3600;
    }
    for (int h = 1; h <= 24; ++h) {
      const TDateTime t = double(entryDay) + h * kHour;
      ++f_.hourSamples;
      f_.hourFirst = f_.hourFirst == 0 ? t : std::min(f_.hourFirst, t);
      f_.hourLast = std::max(f_.hourLast, t);
      if ((h + 1) * 3600 > seconds + 3600) break;
    }
  }
  GraphFacts(f_.hourFirst, f_.hourLast, f_.hourBars, f_.hourMarks);
}

void TEncoder::ArchiveGraphs() {
  const std::vector<TDateTime> moments = GraphMoments();
  f_.graphSamples = int(moments.size());
  if (moments.empty()) return;
  GraphFacts(moments.front(), moments.back(), f_.graphBars, f_.graphMarks);
  // The archive's year byte counts from 2000, and the viewer reads years before 2004 as
  // four years later.
  const auto shown = [](TDateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    if (p.year >= 2004) return t;
    return EncodeDate(p.year + 4, p.month, p.day) + (t - std::floor(t));
  };
  f_.graphFirst = shown(moments.front());
  f_.graphLast = shown(moments.back());
  // A chart is shown when the last of its series holds a value other than 0.
  const struct {
    uint16_t variable;
    const char* chart;
  } kChartOfLastSeries[] = {{10358, "U"},    {10355, "I"},    {10359, "Cos"},  {10361, "T"},
                            {10360, "P"},    {10362, "R"},    {16300, "Freq"}, {16301, "Zagr"},
                            {16302, "Uout"}, {16304, "Vibra"}};
  const size_t chunk = size_t(std::max(1, o_.archiveChunk));
  std::vector<TMeasurement> measured;
  measured.reserve(moments.size());
  for (TDateTime t : moments) measured.push_back(story_.Measure(t));
  for (const TArchiveChannel& ch : kArchive) {
    for (size_t from = 0, part = 0; from < moments.size(); from += chunk, ++part) {
      const size_t to = std::min(moments.size(), from + chunk);
      TBytes b;
      for (size_t i = from; i < to; ++i) {
        const TMeasurement& m = measured[i];
        const DateTimeParts p = DecodeDateTime(moments[i]);
        b.F32(ch.telemetry && !m.telemetry ? NotMeasured() : m.*ch.field);
        b.U8(p.hour).U8(p.minute).U8(p.second).U8(p.day).U8(p.month).U8(p.year - 2000);
      }
      Add(ch.variable, b.take(), moments[to - 1], uint32_t(part));
    }
  }
  for (const auto& c : kChartOfLastSeries) {
    for (const TArchiveChannel& ch : kArchive) {
      if (ch.variable != c.variable) continue;
      bool nonZero = false;
      for (const TMeasurement& m : measured)
        nonZero |= (!ch.telemetry || m.telemetry) && m.*ch.field != 0;
      if (nonZero) f_.archiveShown.push_back(c.chart);
    }
  }
}

void TEncoder::StartGraphs() {
  const std::vector<TStartCurve>& starts = story_.Starts();
  if (starts.empty()) return;
  const TStartCurve& latest = starts.front();
  if (o_.protocol == 0) {
    // The raw waveform, 10 samples per mains period of 20 ms, 2 s long.
    for (const TStartVariable& v : kStart0) {
      TBytes b;
      for (int k = 0; k < 1000; ++k) {
        const double rms = story_.StartRms(latest, v.curve, (k / 10) * 0.02);
        const double angle = 2 * std::numbers::pi * ((k % 10) / 10.0 + (v.curve - 1) % 3 / 3.0);
        b.F32(float(rms * std::numbers::sqrt2 * std::sin(angle)));
      }
      Add(v.variable, b.take(), latest.time);
    }
    f_.startGraphs = 1;
    f_.startTime = FormatDateTime("dd.mm.yyyy hh:nn:ss", latest.time);
    f_.startPoints = 100;
    return;
  }
  const int points = std::min(500, kStartInterval * 50);
  const auto curve = [&](const TStartCurve& s, int number) {
    TBytes b;
    for (int k = 0; k < points; ++k) b.F32(story_.StartRms(s, number, k * 0.02));
    return b.take();
  };
  Add(10363, TBytes().U8(kStartInterval).take(), latest.time);
  for (const TStartVariable& v : kStart1) {
    std::string data = curve(latest, v.curve);
    data.resize(2000, '\0');
    Add(v.variable, std::move(data), latest.time);
  }
  for (const TStartVariable& v : kStartArchive) {
    for (size_t r = 0; r < starts.size(); ++r) {
      Add(v.variable, TBytes().U8(kStartInterval).Raw(curve(starts[r], v.curve)).take(),
          starts[r].time, uint32_t(r));
    }
  }
  f_.startGraphs = int(starts.size());
  f_.startTime = FormatDateTime("dd.mm.yyyy hh:nn:ss", latest.time);
  f_.startPoints = points;
}

}  // namespace kalmet::sessiongen
