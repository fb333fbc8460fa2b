// The encoder behind EncodeSession: one object per session, its parts (journals, graphs,
// setups) in files of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "session_encoder.h"

namespace kalmet::sessiongen {

inline constexpr double kSecond = 1.0 / 86400.0;
inline constexpr double kMinute = 60 * kSecond;
inline constexpr double kHour = 60 * kMinute;
inline constexpr int kHourDays = 5;          // days of hourly graphs
inline constexpr int kStartInterval = 4;     // s recorded per start (versions 1 and 2)
inline constexpr size_t kMaxTrace = 4000;    // trace records kept (the variable stays below 64 KB)
inline constexpr int kMaxImageBlocks = 255;  // the journal library takes the block count as a byte
inline constexpr size_t kAlarmImage = 16384;
inline constexpr uint16_t kFirstImageBlock = 16400;

using Field = float TMeasurement::*;

// Archive graph variables (versions 1) and graph record codes (version 2) per channel.
struct TArchiveChannel {
  uint16_t variable;
  uint16_t code;
  Field field;
  bool telemetry;  // measured by the submersible telemetry
};
inline constexpr TArchiveChannel kArchive[] = {
    {10356, 0x9001, &TMeasurement::uab, false},
    {10357, 0x9002, &TMeasurement::ubc, false},
    {10358, 0x9003, &TMeasurement::uca, false},
    {10353, 0x9005, &TMeasurement::ia, false},
    {10354, 0x9006, &TMeasurement::ib, false},
    {10355, 0x9007, &TMeasurement::ic, false},
    {10359, 0x9008, &TMeasurement::cos, false},
    {10362, 0x900A, &TMeasurement::resistance, false},
    {16301, 0x9000, &TMeasurement::load, false},
    {16302, 0x9004, &TMeasurement::uout, false},
    {16300, 0x9009, &TMeasurement::frequency, false},
    {10361, 0x900B, &TMeasurement::temperature, true},
    {10360, 0x900C, &TMeasurement::pressure, true},
    {16303, 0x900D, &TMeasurement::vibrationXY, false},
    {16304, 0x900E, &TMeasurement::vibrationZ, false},
};

class TEncoder {
 public:
  TEncoder(const TStory& story, const TEncodeOptions& options, TSessionFacts* facts)
      : story_(story), o_(options), f_(*facts) {}

  TSessionContent Run();

 private:
  void Add(uint16_t id, std::string data, TDateTime time = 0, uint32_t index = 0) {
    c_.values.push_back({id, index, 1, time == 0 ? story_.ReadoutTime() : time, std::move(data)});
  }
  void Header();
  void CountEvent(uint16_t code, TDateTime time);
  void CountChange(const TStoryEvent* event);
  // Bars and marks of the journal entries within [first, last].
  void GraphFacts(TDateTime first, TDateTime last, std::map<int, int>& bars, int& marks) const;
  void Journal0();
  void Journal1();
  void Journal2();
  void Counters();
  void FiveMinuteGraphs();
  void HourGraphs();
  void ArchiveGraphs();
  void StartGraphs();
  void AlarmLog();
  void Setups();
  void Slices();
  std::vector<TDateTime> GraphMoments() const;

  const TStory& story_;
  // The journal's entries: time and stop value.
  std::vector<std::pair<TDateTime, int>> journalStops_;
  TEncodeOptions o_;
  TSessionFacts& f_;
  TSessionContent c_;
};

}  // namespace kalmet::sessiongen
