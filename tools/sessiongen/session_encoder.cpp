/*
 * TEncoder::Run builds one TSessionContent from a TStory. It writes the header first, then the
 * journal, counter and graph sections chosen by protocol, then start graphs and setups, and
 * measurement slices only for .Z5K. Each step adds values to c_ and, in the same step, records in
 * the facts f_ what it wrote, so c_ and f_ are filled in parallel. Run moves c_ out, so
 * EncodeSession builds a fresh encoder for each call.
 */
#include "session_encoder.h"

#include <algorithm>
#include <cmath>

#include "byte_writer.h"
#include "common/cp1251.h"
#include "encoder.h"
#include "session/delphi_text.h"
#include "session/stream_writer.h"

namespace kalmet::sessiongen {

// Protocol 0 gets its journal plus 5-minute and hourly graphs, protocol 1 its journal, counters,
// archive graphs and alarm log, and any other value (2) only its journal and counters.
TSessionContent TEncoder::Run() {
  c_.protocol = o_.protocol;
  Header();
  switch (o_.protocol) {
    case 0:
      Journal0();
      FiveMinuteGraphs();
      HourGraphs();
      break;
    case 1:
      Journal1();
      Counters();
      ArchiveGraphs();
      AlarmLog();
      break;
    default:
      Journal2();
      Counters();
      break;
  }
  StartGraphs();
  Setups();
  if (o_.kind == TFileKind::kZ5K) Slices();
  // Counted after every Add, so this is the full value table; slices go to c_.slices rather than
  // c_.values and are not included.
  f_.variables = int(c_.values.size());
  // Moving c_ out leaves the encoder empty, so Run must be called only once per encoder.
  return std::move(c_);
}

void TEncoder::Header() {
  static const char* const kSoftware[] = {"КСУ-1.2", "2.13.4", "3.5.2"};
  static const uint16_t kVersion[][3] = {{0, 0, 12}, {2, 13, 4}, {3, 5, 2}};
  // p indexes both tables, so it must be 0, 1 or 2; main's range check guarantees this.
  const int p = o_.protocol;
  c_.cluster = story_.Cluster();
  c_.well = story_.Well();
  c_.field = story_.Field();
  c_.softwareText = kSoftware[p];
  c_.major = kVersion[p][0];
  c_.minor = kVersion[p][1];
  c_.build = kVersion[p][2];
  c_.sessionTime = story_.ReadoutTime();

  f_.protocol = p;
  f_.kind = o_.kind == TFileKind::kXml ? "xml" : o_.kind == TFileKind::kZ4K ? "Z4K" : "Z5K";
  f_.seed = story_.Options().seed;
  // XML keeps the software text, while binary kinds report "major.minor.build", e.g. protocol 1
  // gives "2.13.4" and protocol 0 gives "0.0.12".
  f_.software = o_.kind == TFileKind::kXml ? c_.softwareText
                                           : Format("%d.%d.%d", c_.major, c_.minor, c_.build);
  f_.major = c_.major;
  f_.minor = c_.minor;
  f_.cluster = c_.cluster;
  f_.well = c_.well;
  f_.field = c_.field;

  // Names are converted from UTF-8 to Windows-1251 before they are stored; the session time is
  // stored as "dd.mm.yyyy hh:nn:ss" text.
  Add(63, TBytes().Text(Utf8ToCp1251(c_.cluster)).take());
  Add(62, TBytes().Text(Utf8ToCp1251(c_.well)).take());
  Add(9401, TBytes().Text(FormatDateTime("dd.mm.yyyy hh:nn:ss", c_.sessionTime)).take());
  Add(10315, TBytes().U16(c_.major).take());
  Add(10316, TBytes().U16(c_.minor).take());
  Add(10317, TBytes().U16(c_.build).take());
  Add(16370, TBytes().U16(uint32_t(p)).take());
  Add(10304, TBytes().Text(Utf8ToCp1251(c_.field)).take());
}

void TEncoder::Counters() {
  Add(9995, TBytes().U32(story_.WorkSeconds()).take());
  Add(9996, TBytes().U32(story_.IdleSeconds()).take());
  Add(9991, TBytes().U32(story_.StartCount()).take());
  f_.workTime = story_.WorkSeconds();
  f_.idleTime = story_.IdleSeconds();
  f_.startCount = story_.StartCount();
}

// One slice a minute up to the read-out.
void TEncoder::Slices() {
  const int n = story_.Options().slices;
  const TDateTime readout = story_.ReadoutTime();
  for (int k = 0; k < n; ++k) {
    // Slice k is taken n-k minutes before the read-out, so with n = 60 the first slice is at
    // read-out minus 60 minutes and the last at minus 1 minute; slices are numbered 1 to 60.
    const TDateTime t = readout - (n - k) * kMinute;
    const TMeasurement m = story_.Measure(t);
    TMeasurementSlice s;
    s.Number = uint32_t(k + 1);
    s.Time = StreamTime(t);
    // A slice without power keeps the TMeasurementSlice defaults for every electrical, flag and
    // telemetry field; only its number and time are set.
    if (m.state != TPumpState::kNoPower) {
      s.Uab = uint16_t(std::lround(m.uab));
      s.Ubc = uint16_t(std::lround(m.ubc));
      s.Uca = uint16_t(std::lround(m.uca));
      const float uMax = std::max({m.uab, m.ubc, m.uca}), uMin = std::min({m.uab, m.ubc, m.uca});
      // Unbalance is a percentage of the largest phase voltage: for 400, 390 and 380 it is
      // 100·20/400 = 5.
      s.UnbalanceUIn = uint8_t(std::lround(100.0 * (uMax - uMin) / uMax));
      s.Udc = uint16_t(std::lround(m.uab * 1.35));
      s.Uuv = s.Uvw = s.Uwu = uint16_t(std::lround(m.uout));
      s.Iu = m.ia;
      s.Iv = m.ib;
      s.Iw = m.ic;
      const float iMax = std::max({m.ia, m.ib, m.ic}), iMin = std::min({m.ia, m.ib, m.ic});
      // Zero current, as with a stopped pump, gives an unbalance of 0 instead of dividing by zero.
      s.UnbalanceIOut = iMax > 0 ? uint8_t(std::lround(100.0 * (iMax - iMin) / iMax)) : 0;
      // Apparent power is √3·Uout·Ia/1000, e.g. 1000 V and 10 A give 17.32; active power scales
      // that by cos, and Idc is derived back from active power over Uab·1.35.
      s.Ps = float(std::sqrt(3.0) * m.uout * m.ia / 1000.0);
      s.Pa = s.Ps * m.cos;
      s.Idc = m.uab > 0 ? s.Pa * 1000.0f / (m.uab * 1.35f) : 0.0f;
      s.Cos = m.cos;
      // Load is clamped to 0..255 before it is narrowed to a byte, so it cannot wrap.
      s.MotorLoad = uint8_t(std::clamp(std::lround(m.load), 0l, 255l));
      s.Fout = m.frequency;
      // Bit 0 is set only while running, bits 2, 7 and 8 on every powered slice, and bits 3 to 6
      // only when telemetry is present.
      s.Flags = m.state == TPumpState::kRunning ? 1 : 0;
      s.Riz = uint16_t(std::lround(m.resistance * 100));
      s.VibrationXY = m.vibrationXY;
      s.VibrationZ = m.vibrationZ;
      s.Flags |= (1u << 2) | (1u << 7) | (1u << 8);
      if (m.telemetry) {
        s.MotorPressure = m.pressure;
        s.MotorTemperature = uint8_t(std::lround(m.temperature));
        s.LiquidPressure = m.pressure * 0.95f;
        s.LiquidTemperature = uint8_t(std::lround(m.temperature * 0.8));
        s.Flags |= (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6);
      }
    }
    c_.slices.push_back(s);
  }
  f_.slices = n;
}

TSessionContent EncodeSession(const TStory& story, const TEncodeOptions& options,
                              TSessionFacts* facts) {
  return TEncoder(story, options, facts).Run();
}

}  // namespace kalmet::sessiongen
