/*
 * Opens one session file through the engine, copies its names and counters out of the shared
 * session context, merges stop counts by reason, and finds the journal's first and last keys,
 * closing the session before and after. Fields turns a TSummary into an ordered list of names,
 * each with CSV and JSON text. CsvHeader and SummaryLine both walk that list, so header columns
 * and row values share one order. CSV rows use commas, or semicolons for excel output; JSON lines
 * write one object per record. A file that failed to open keeps every field after kind empty, or
 * null in JSON, with error set.
 */
#include "summary_record.h"

#include <algorithm>

#include "cli_session.h"
#include "csv_writer.h"
#include "engine.h"
#include "graphs/pie_data.h"
#include "json_writer.h"
#include "session/date_time.h"
#include "session_files.h"

namespace kalmet::cli {
namespace {

// One field of a record as each format writes it.
struct TField {
  const char* name;
  std::string csv;
  std::string json;
};

// Puts the separator only between parts, never leading or trailing; an empty vector gives an empty
// string.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

// Every field in the documented order; a file that did not open has them all, empty.
std::vector<TField> Fields(const TSummary& s) {
  // Text fields pass through JsonString for JSON, while numbers are written as bare decimal digits
  // in both formats.
  auto text = [](const std::string& t) { return JsonString(t); };
  auto number = [](int64_t n) { return std::to_string(n); };
  auto both = [](const char* name, const std::string& csv, const std::string& json) {
    return TField{name, csv, json};
  };
  std::vector<TField> f;
  f.push_back(both("file", s.file, text(s.file)));
  f.push_back(both("kind", s.kind, text(s.kind)));
  if (s.opened) {
    const std::string version = std::to_string(s.major) + "." + std::to_string(s.minor);
    std::vector<std::string> reasons;
    std::string reasonsJson = "{";
    for (const auto& [name, count] : s.stops) {
      reasons.push_back(name + "=" + number(count));
      // A size above 1 means a pair already follows the opening brace, so every pair after the
      // first gets a comma; stops (A,2),(B,1) give "A=2; B=1" in CSV.
      reasonsJson += (reasonsJson.size() > 1 ? "," : "") + text(name) + ":" + number(count);
    }
    std::string warningsJson = "[";
    for (size_t i = 0; i < s.warnings.size(); ++i) {
      warningsJson += (i ? "," : "") + text(s.warnings[i]);
    }
    // An empty key becomes JSON null rather than an empty string; the CSV column stays empty.
    auto journalKey = [&](const std::string& key) { return key.empty() ? "null" : text(key); };
    f.push_back(both("protocol", number(s.protocol), number(s.protocol)));
    f.push_back(both("version", version, text(version)));
    f.push_back(both("software", s.software, text(s.software)));
    f.push_back(both("field", s.field, text(s.field)));
    f.push_back(both("cluster", s.cluster, text(s.cluster)));
    f.push_back(both("well", s.well, text(s.well)));
    f.push_back(both("session_time", s.sessionTime, text(s.sessionTime)));
    f.push_back(both("starts", number(s.starts), number(s.starts)));
    f.push_back(both("work_time", number(s.workTime), number(s.workTime)));
    f.push_back(both("idle_time", number(s.idleTime), number(s.idleTime)));
    f.push_back(both("stops", number(s.stopCount), number(s.stopCount)));
    f.push_back(both("stops_by_reason", Join(reasons, "; "), reasonsJson + "}"));
    f.push_back(both("first_journal", s.firstJournal, journalKey(s.firstJournal)));
    f.push_back(both("last_journal", s.lastJournal, journalKey(s.lastJournal)));
    f.push_back(both("journal_events", number(s.journalEvents), number(s.journalEvents)));
    f.push_back(both("graph_samples", number(s.graphSamples), number(s.graphSamples)));
    f.push_back(both("measurement_slices", number(s.slices), number(s.slices)));
    f.push_back(both("warnings", Join(s.warnings, " "), warningsJson + "]"));
  } else {
    // These names must match the opened branch in count and order, because CsvHeader takes its
    // column names from an unopened TSummary.
    for (const char* name :
         {"protocol", "version", "software", "field", "cluster", "well", "session_time", "starts",
          "work_time", "idle_time", "stops", "stops_by_reason", "first_journal", "last_journal",
          "journal_events", "graph_samples", "measurement_slices", "warnings"}) {
      f.push_back(both(name, "", "null"));
    }
  }
  // Set only when opening failed; its text is empty otherwise, which becomes null in JSON.
  f.push_back(both("error", s.error, s.error.empty() ? "null" : text(s.error)));
  return f;
}

char CsvSeparator(const TSummaryOutput& output) {
  return output.excel ? ';' : ',';
}

}  // namespace

std::string CsvHeader(const TSummaryOutput& output) {
  std::string row;
  // A default TSummary has opened false, so the names come from the unopened branch.
  for (const TField& f : Fields(TSummary{})) {
    if (!row.empty()) row += CsvSeparator(output);
    row += f.name;
  }
  return row + "\n";
}

std::string SummaryLine(const TSummary& s, const TSummaryOutput& output) {
  std::string out;
  for (const TField& f : Fields(s)) {
    if (output.format == TFormat::kCsv) {
      if (!out.empty()) out += CsvSeparator(output);
      out += CsvField(f.csv, CsvSeparator(output));
    } else {
      // The first field opens the object and each later one is prefixed by a comma; the brace is
      // closed when the line is finished.
      out += (out.empty() ? "{" : ",") + JsonString(f.name) + ":" + f.json;
    }
  }
  return out + (output.format == TFormat::kCsv ? "\n" : "}\n");
}

TSummary Summarize(TEngine& engine, const std::string& file) {
  TSummary s;
  s.file = file;
  s.kind = KindName(KindOfFile(file));
  SessionContext& ctx = engine.ctx;
  // The engine's context is shared between calls, so a session left open must not feed values into
  // this file's record.
  ctx.CloseSession();
  const OpenResult r = OpenSession(engine, file);
  if (!r.ok) {
    s.error = OpenErrorText(r, file);
    // Closed on failure too, so the next file starts from an empty context.
    ctx.CloseSession();
    return s;
  }
  s.opened = true;
  s.protocol = ctx.iProtocol;
  s.major = ctx.iVersionMajor;
  s.minor = ctx.iVersionMinor;
  s.software = ctx.sSoftwareVersion;
  s.field = ctx.sFieldName;
  s.cluster = ctx.sClusterName;
  s.well = ctx.sWellName;
  s.sessionTime = ctx.sReadoutTime;
  s.starts = ctx.Journal.StartCount;
  s.workTime = ctx.Journal.WorkTime;
  s.idleTime = ctx.Journal.IdleTime;
  s.journalEvents = ctx.Journal.Count();
  s.graphSamples = ctx.slGraph.Count();
  // Slices come from the open result, not from the context.
  s.slices = r.measurementSlices;
  s.warnings = ctx.Load.Warnings;
  // The pie's count: the dictionary's names, so that reasons add up across a fleet.
  for (const graphs::TStopCount& stop : graphs::StopsByReason(ctx, engine.dicts)) {
    auto same = std::find_if(s.stops.begin(), s.stops.end(),
                             [&](const auto& reason) { return reason.first == stop.Name; });
    // Equal names merge into their first occurrence, keeping first-seen order; (A,2),(B,1),(A,3)
    // give (A,5),(B,1), and stopCount becomes 6.
    if (same == s.stops.end()) {
      s.stops.emplace_back(stop.Name, stop.Count);
    } else {
      same->second += stop.Count;
    }
    s.stopCount += stop.Count;
  }
  // The journal is sorted by time: its ends are the first and last entries.
  for (int i = 0; i < ctx.Journal.Count(); ++i) {
    const TEventData* e = ctx.Journal.GetEvent(i);
    // Null events are skipped: the first key comes from the first non-null event, and the last key
    // is overwritten until the final non-null one.
    if (!e) continue;
    if (s.firstJournal.empty()) s.firstJournal = DateTimeKey(e->DateTime);
    s.lastJournal = DateTimeKey(e->DateTime);
  }
  // The record holds copies of every value it needs, so the session can be closed before
  // returning.
  ctx.CloseSession();
  return s;
}

}  // namespace kalmet::cli
