/*
 * Serialises TSessionFacts as a JSON object with its fields in a fixed order. Helpers quote
 * strings and write maps as JSON objects; integer keys are turned into quoted strings because JSON
 * keys must be strings. The journal-event and trace totals are not stored but are summed from
 * their per-code maps whenever they are asked for.
 */
#include "session_facts.h"

#include <cstdio>
#include <type_traits>

namespace kalmet::sessiongen {
namespace {

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

template <class Key>
std::string Counts(const std::map<Key, int>& counts) {
  std::string out = "{";
  for (const auto& [key, n] : counts) {
    if (out.size() > 1) out += ", ";
    if constexpr (std::is_same_v<Key, std::string>) {
      out += Quote(key);
    } else {
      out += Quote(std::to_string(key));
    }
    out += ": " + std::to_string(n);
  }
  return out + "}";
}

// Each variable maps to an array of [old, new] pairs, e.g. 5 with (10,20),(20,30) becomes "5":
// [[10, 20], [20, 30]].
std::string Changes(const std::map<int, std::vector<std::pair<uint32_t, uint32_t>>>& changes) {
  std::string out = "{";
  for (const auto& [id, list] : changes) {
    if (out.size() > 1) out += ", ";
    out += Quote(std::to_string(id)) + ": [";
    for (size_t i = 0; i < list.size(); ++i) {
      out += (i ? ", [" : "[") + std::to_string(list[i].first) + ", " +
             std::to_string(list[i].second) + "]";
    }
    out += "]";
  }
  return out + "}";
}

// Totals the per-code counts as an int; an empty map gives 0.
int Sum(const std::map<int, int>& counts) {
  int n = 0;
  for (const auto& [code, count] : counts) n += count;
  return n;
}

}  // namespace

int TSessionFacts::JournalEvents() const {
  return Sum(eventsByCode);
}

int TSessionFacts::TraceRecords() const {
  return Sum(traceByCode);
}

std::string TSessionFacts::Json() const {
  std::string s = "{\n";
  // A comma follows every field except the one marked last, so setups must stay the final field
  // for the JSON to remain valid.
  const auto field = [&](const char* name, const std::string& value, bool last = false) {
    s += "  " + Quote(name) + ": " + value + (last ? "\n" : ",\n");
  };
  const auto number = [](auto v) { return std::to_string(v); };
  field("protocol", number(protocol));
  field("kind", Quote(kind));
  field("seed", number(seed));
  field("software", Quote(software));
  field("version", Quote(std::to_string(major) + "." + std::to_string(minor)));
  field("cluster", Quote(cluster));
  field("well", Quote(well));
  field("field", Quote(this->field));
  field("variables", number(variables));
  field("image-blocks", number(imageBlocks));
  field("image-records", number(imageRecords));
  field("journal-events", number(JournalEvents()));
  field("events-by-code", Counts(eventsByCode));
  field("stops", number(stops));
  field("stops-by-code", Counts(stopsByCode));
  field("starts", number(starts));
  field("power-off", number(powerOff));
  field("power-on", number(powerOn));
  field("stop-reasons", Counts(stopReasons));
  field("trace-records", number(TraceRecords()));
  field("trace-by-code", Counts(traceByCode));
  field("setting-changes", Changes(settingChanges));
  field("work-time", number(workTime));
  field("idle-time", number(idleTime));
  field("start-count", number(startCount));
  field("graph-samples", number(graphSamples));
  field("hour-samples", number(hourSamples));
  field("start-graphs", number(startGraphs));
  // A time of 0 means the range was never set and is written as an empty string instead of a date.
  const auto time = [](TDateTime t) { return Quote(t == 0 ? std::string() : DateTimeKey(t)); };
  field("graph-range", "[" + time(graphFirst) + ", " + time(graphLast) + "]");
  field("graph-bars", Counts(graphBars));
  field("graph-marks", number(graphMarks));
  field("hour-range", "[" + time(hourFirst) + ", " + time(hourLast) + "]");
  field("hour-bars", Counts(hourBars));
  field("hour-marks", number(hourMarks));
  std::string shown = "[";
  for (const std::string& name : archiveShown)
    shown += (shown.size() > 1 ? ", " : "") + Quote(name);
  field("archive-shown", shown + "]");
  field("start-time", Quote(startTime));
  field("start-points", number(startPoints));
  field("alarms", number(alarms));
  field("newest-alarm", Quote(newestAlarm));
  field("measurement-slices", number(slices));
  // Each setup row starts on its own indented line; with no setups the result is "[" followed by a
  // newline and "  ]".
  std::string rows = "[";
  for (const TSetupFact& f : setups) {
    if (rows.size() > 1) rows += ",";
    rows += "\n    {\"id\": " + number(f.id) + ", \"name\": " + Quote(f.name) +
            ", \"value\": " + Quote(f.value) + "}";
  }
  field("setups", rows + "\n  ]", true);
  return s + "}\n";
}

}  // namespace kalmet::sessiongen
