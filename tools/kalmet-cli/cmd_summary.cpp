// kalmet-cli summary DIR-or-FILES… --format jsonl|csv [--excel] [--jobs N]: one record
// per session file, for loading a folder of read-outs into a table. The files are read by
// a pool of worker processes (worker_pool.h); each worker keeps the engine started once
// and closes every session before the next, so memory stays flat however many files
// there are. A damaged file, or a worker that dies on one, gives a record with its error
// and the run goes on.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <thread>

#include "cli_command.h"
#include "cli_session.h"
#include "csv_writer.h"
#include "engine.h"
#include "exit_codes.h"
#include "graphs/pie_data.h"
#include "json_writer.h"
#include "session/date_time.h"
#include "session_files.h"
#include "worker_pool.h"

namespace kalmet::cli {
namespace {

enum class TFormat { kJsonl, kCsv };

struct TOutput {
  TFormat format = TFormat::kJsonl;
  // CSV for a spreadsheet under Russian settings: semicolons and a UTF-8 BOM.
  bool excel = false;
};

// One record; the fields after the kind stay empty when the file did not open.
struct TSummary {
  std::string file, kind, error;
  bool opened = false;
  int protocol = -1, major = -1, minor = -1;
  std::string software, field, cluster, well, sessionTime;
  uint32_t starts = 0, workTime = 0, idleTime = 0;
  // By reason, in the dictionary's order (equal names added up).
  std::vector<std::pair<std::string, int64_t>> stops;
  int64_t stopCount = 0;
  std::string firstJournal, lastJournal;
  int journalEvents = 0, graphSamples = 0, slices = 0;
  std::vector<std::string> warnings;
};

// One field of a record as each format writes it.
struct TField {
  const char* name;
  std::string csv;
  std::string json;
};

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
      reasonsJson += (reasonsJson.size() > 1 ? "," : "") + text(name) + ":" + number(count);
    }
    std::string warningsJson = "[";
    for (size_t i = 0; i < s.warnings.size(); ++i) {
      warningsJson += (i ? "," : "") + text(s.warnings[i]);
    }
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
    for (const char* name :
         {"protocol", "version", "software", "field", "cluster", "well", "session_time", "starts",
          "work_time", "idle_time", "stops", "stops_by_reason", "first_journal", "last_journal",
          "journal_events", "graph_samples", "measurement_slices", "warnings"}) {
      f.push_back(both(name, "", "null"));
    }
  }
  f.push_back(both("error", s.error, s.error.empty() ? "null" : text(s.error)));
  return f;
}

char CsvSeparator(const TOutput& output) {
  return output.excel ? ';' : ',';
}

// The CSV header row: the field names, in the records' order.
std::string CsvHeader(const TOutput& output) {
  std::string row;
  for (const TField& f : Fields(TSummary{})) {
    if (!row.empty()) row += CsvSeparator(output);
    row += f.name;
  }
  return row + "\n";
}

std::string Format(const TSummary& s, const TOutput& output) {
  std::string out;
  for (const TField& f : Fields(s)) {
    if (output.format == TFormat::kCsv) {
      if (!out.empty()) out += CsvSeparator(output);
      out += CsvField(f.csv, CsvSeparator(output));
    } else {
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
  ctx.CloseSession();
  const OpenResult r = OpenSession(engine, file);
  if (!r.ok) {
    std::vector<std::string> lines(r.log.begin(), r.log.end());
    s.error = Join(lines, " ");
    if (s.error.empty()) s.error = "Файл \"" + file + "\" не прочитан";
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
  s.slices = r.measurementSlices;
  s.warnings = ctx.Load.Warnings;
  // The pie's count: the dictionary's names, so that reasons add up across a fleet.
  for (const graphs::TStopCount& stop : graphs::StopsByReason(ctx, engine.dicts)) {
    auto same = std::find_if(s.stops.begin(), s.stops.end(),
                             [&](const auto& reason) { return reason.first == stop.Name; });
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
    if (!e) continue;
    if (s.firstJournal.empty()) s.firstJournal = DateTimeKey(e->DateTime);
    s.lastJournal = DateTimeKey(e->DateTime);
  }
  ctx.CloseSession();
  return s;
}

int Run(SessionContext&, const CommandArgs& args) {
  TOutput output;
  const std::string name = args.Option("format");
  if (name == "jsonl") {
    output.format = TFormat::kJsonl;
  } else if (name == "csv") {
    output.format = TFormat::kCsv;
  } else if (name.empty()) {
    return UsageError(args, "не указан --format (jsonl или csv)");
  } else {
    return BadValue(args, "format", "jsonl или csv");
  }
  output.excel = args.Has("excel");
  if (output.excel && output.format != TFormat::kCsv) {
    return UsageError(args, "параметр --excel только для --format csv");
  }
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (args.Has("jobs")) {
    const std::string text = args.Option("jobs");
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < 1 || n > 256) {
      return BadValue(args, "jobs", "целое число от 1 до 256");
    }
    jobs = static_cast<int>(n);
  }

  std::vector<std::string> files;
  std::vector<TSummary> unreadable;
  for (const TFolderError& folder : CollectSessionFiles(args.positional, files)) {
    TSummary& s = unreadable.emplace_back();
    s.file = folder.path;
    s.kind = "folder";
    s.error = folder.error;
  }
  if (files.empty() && unreadable.empty()) {
    std::cerr << "kalmet-cli summary: файлов сеансов (.xml, .Z4K, .Z5K) не найдено\n";
    return kExitReadFailed;
  }
  // Started once here; the workers inherit the started engine.
  TEngine engine;
  if (!StartEngine(engine, args)) return kExitReadFailed;

  std::string out;
  auto flush = [&](bool force) {
    if (force || out.size() > (1u << 16)) {
      std::cout << out;
      std::cout.flush();
      out.clear();
    }
  };
  if (output.format == TFormat::kCsv) {
    if (output.excel) out += "\xEF\xBB\xBF";  // the BOM tells a spreadsheet the text is UTF-8
    out += CsvHeader(output);
  }
  int failures = static_cast<int>(unreadable.size());
  for (const TSummary& s : unreadable) out += Format(s, output);

  TWorkerPool::TCallbacks callbacks;
  callbacks.work = [&](size_t index, const TWorkerPool::TEmit& emit) {
    const TSummary s = Summarize(engine, files[index]);
    emit(Format(s, output));
    return s.error.empty();
  };
  callbacks.lost = [&](size_t index, const std::string& cause) {
    TSummary s;
    s.file = files[index];
    s.kind = KindName(KindOfFile(s.file));
    s.error = "Обработка файла прервана: " + cause;
    return Format(s, output);
  };
  callbacks.deliver = [&](size_t, std::string_view records) {
    out += records;
    flush(false);
  };
  callbacks.workerDied = [&](const std::string& cause, std::optional<size_t> file) {
    flush(true);
    std::cerr << "kalmet-cli summary: процесс чтения завершился аварийно (" << cause << ")"
              << (file ? " на файле \"" + files[*file] + "\"" : std::string(" между файлами"))
              << "\n";
  };
  TWorkerPool pool({.jobs = jobs}, std::move(callbacks));
  const TWorkerPool::TResult result = pool.Run(files.size());
  flush(true);
  return failures + result.failures > 0 || result.deaths > 0 ? kExitReadFailed : kExitOk;
}

const bool registered = RegisterCommand(
    {.name = "summary",
     .synopsis = "summary ПАПКА|ФАЙЛ… --format jsonl|csv [--excel] [--jobs N]",
     .summary = "по записи на сеанс: имена, счётчики, остановы по причинам, ошибки чтения",
     .files = -1,
     .valueOptions = {"format", "jobs"},
     .flagOptions = {"excel"},
     .run = Run});

}  // namespace
}  // namespace kalmet::cli
