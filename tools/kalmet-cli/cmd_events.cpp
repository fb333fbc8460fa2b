// kalmet-cli events DIR-or-FILES… --format jsonl|csv [--jobs N]: one record per journal
// event of every session file, for loading a fleet's read-outs into a database. Sessions
// come in the order summary lists them, each session's events oldest first; a file that
// does not open, or whose worker dies on it, gives one record with its error and the run
// goes on. Worker processes read the files, as for summary (worker_pool.h).
#include <cstdint>
#include <cstdio>
#include <optional>

#include "cli_command.h"
#include "cli_session.h"
#include "csv_writer.h"
#include "engine.h"
#include "fleet_command.h"
#include "journal/journal_rows.h"
#include "json_writer.h"
#include "session/date_time.h"

namespace kalmet::cli {
namespace {

// Fields in the order the records write them.
const char* const kOrder[] = {"file", "field", "cluster", "well", "key",  "time",
                              "code", "name",  "stop",    "ex",   "error"};

// "YYYY-MM-DD HH:MM:SS.mmm"; empty for an event without a time (0).
std::string EventTime(double dateTime) {
  if (dateTime == 0) return {};
  const DateTimeParts p = DecodeDateTime(dateTime);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
                p.hour, p.minute, p.second, p.msec);
  return buf;
}

// Writes the records of one session file: what every record of the file begins with
// (file and names), then one line per event.
class TEventWriter {
 public:
  TEventWriter(TFormat format, const std::string& file) : format_(format), file_(file) {}

  void Session(const SessionContext& ctx) {
    if (format_ == TFormat::kCsv) {
      head_ = CsvField(file_) + ',' + CsvField(ctx.sFieldName) + ',' + CsvField(ctx.sClusterName) +
              ',' + CsvField(ctx.sWellName) + ',';
    } else {
      head_ = "{\"file\":" + JsonString(file_) + ",\"field\":" + JsonString(ctx.sFieldName) +
              ",\"cluster\":" + JsonString(ctx.sClusterName) +
              ",\"well\":" + JsonString(ctx.sWellName);
    }
  }

  // The event's values are those the journal view shows under it: the ones with a name
  // (a value without one only tells the decoder which variable changed).
  void Event(std::string& out, TEventKey key, const TEventData& e) const {
    const std::string time = EventTime(e.DateTime);
    const int count = e.ExData ? e.ExData->Count() : 0;
    out += head_;
    if (format_ == TFormat::kCsv) {
      std::string ex;
      for (int i = 0; i < count; ++i) {
        const TExData* x = e.ExData->Object(i);
        if (!x || x->Name.empty()) continue;
        if (!ex.empty()) ex += "; ";
        ex.append(x->Name).append("=").append(x->Text);
        if (!x->Ed.empty()) ex.append(" ").append(x->Ed);
      }
      out += CsvField(key.Text()) + ',' + time + ',' + std::to_string(e.Code) + ',' +
             CsvField(std::string(e.Name)) + ',' + std::to_string(e.Stop) + ',' + CsvField(ex) +
             ",\n";
      return;
    }
    out += ",\"key\":" + JsonString(key.Text()) +
           ",\"time\":" + (time.empty() ? std::string("null") : JsonString(time)) +
           ",\"code\":" + std::to_string(e.Code) + ",\"name\":" + JsonString(e.Name) +
           ",\"stop\":" + std::to_string(e.Stop) + ",\"ex\":[";
    bool first = true;
    for (int i = 0; i < count; ++i) {
      const TExData* x = e.ExData->Object(i);
      if (!x || x->Name.empty()) continue;
      out += std::string(first ? "" : ",") + "{\"name\":" + JsonString(x->Name) +
             ",\"text\":" + JsonString(x->Text) + ",\"ed\":" + JsonString(x->Ed) + "}";
      first = false;
    }
    out += "]}\n";
  }

  // The one record of a file that did not open: its name and the error, nothing else.
  std::string Failure(const std::string& error) const {
    if (format_ == TFormat::kCsv) return CsvField(file_) + ",,,,,,,,,," + CsvField(error) + "\n";
    std::string out = "{\"file\":" + JsonString(file_);
    for (const char* field : kOrder) {
      const std::string name = field;
      if (name != "file" && name != "error") out += ",\"" + name + "\":null";
    }
    return out + ",\"error\":" + JsonString(error) + "}\n";
  }

 private:
  TFormat format_;
  std::string file_;
  std::string head_;
};

// Opens one file and writes its events through emit in pieces; false when it did not open
// (its one record then says why).
bool WriteSessionEvents(TEngine& engine, const std::string& file, TFormat format,
                        const TWorkerPool::TEmit& emit) {
  TEventWriter writer(format, file);
  SessionContext& ctx = engine.ctx;
  ctx.CloseSession();
  const OpenResult r = OpenSession(engine, file);
  if (!r.ok) {
    const std::string error = OpenErrorText(r, file);
    ctx.CloseSession();
    emit(writer.Failure(error));
    return false;
  }
  writer.Session(ctx);
  // The merged list in key order, as `journal --order oldest` lists it, events only.
  std::string out;
  bool open = true;
  for (int i = 0; i < ctx.slJournal.Count() && open; ++i) {
    const TEventData* e = ctx.slJournal.Object(i);
    if (!e || e->GraphPoint > 0) continue;
    writer.Event(out, ctx.slJournal.Key(i), *e);
    if (out.size() >= (1u << 16)) {
      open = emit(out);
      out.clear();
    }
  }
  if (open && !out.empty()) emit(out);
  ctx.CloseSession();
  return true;
}

int Run(SessionContext&, const CommandArgs& args) {
  int exitCode = 0;
  const std::optional<TFormat> parsed = ParseFormat(args, exitCode);
  if (!parsed) return exitCode;
  const TFormat format = *parsed;
  const std::optional<int> jobs = ParseJobs(args, exitCode);
  if (!jobs) return exitCode;

  TFleetRun run;
  run.options = {format, *jobs};
  if (format == TFormat::kCsv) {
    for (const char* field : kOrder) run.head += std::string(run.head.empty() ? "" : ",") + field;
    run.head += "\n";
  }
  run.folderRecord = [&](const TFolderError& folder) {
    return TEventWriter(format, folder.path).Failure(folder.error);
  };
  run.work = [&](TEngine& engine, const std::string& file, const TWorkerPool::TEmit& emit) {
    return WriteSessionEvents(engine, file, format, emit);
  };
  run.lostRecord = [&](const std::string& file, const std::string& error) {
    return TEventWriter(format, file).Failure(error);
  };
  // A file's records wait whole in this process until the file is done: the bound is
  // that of the largest journal a session can hold, not of a summary's one line. The
  // window keeps the records that wait for a slow file to a few files' worth, however
  // many files follow it.
  run.maxFileBytes = size_t{1} << 30;
  run.maxAhead = 2 * static_cast<size_t>(*jobs);
  return RunFleet(args, run);
}

const bool registered = RegisterCommand(
    {.name = "events",
     .synopsis = "events ПАПКА|ФАЙЛ… --format jsonl|csv [--jobs N]",
     .summary = "по записи на событие журнала каждого сеанса: файл, имена, ключ, время, код, "
                "событие, останов, значения",
     .files = -1,
     .valueOptions = {"format", "jobs"},
     .run = Run});

}  // namespace
}  // namespace kalmet::cli
