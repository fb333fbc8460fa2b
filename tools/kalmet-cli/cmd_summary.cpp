// kalmet-cli summary DIR-or-FILES… --format jsonl|csv [--excel] [--jobs N]: one record
// per session file, for loading a folder of read-outs into a table. The files are read by
// a pool of worker processes (worker_pool.h); each worker keeps the engine started once
// and closes every session before the next, so memory stays flat however many files
// there are. A damaged file, or a worker that dies on one, gives a record with its error
// and the run goes on.

#include <optional>

#include "cli_command.h"
#include "fleet_command.h"
#include "summary_record.h"

namespace kalmet::cli {
namespace {

int Run(SessionContext&, const CommandArgs& args) {
  int exitCode = 0;
  const std::optional<TFormat> format = ParseFormat(args, exitCode);
  if (!format) return exitCode;
  TSummaryOutput output;
  output.format = *format;
  output.excel = args.Has("excel");
  if (output.excel && output.format != TFormat::kCsv) {
    return UsageError(args, "параметр --excel только для --format csv");
  }
  const std::optional<int> jobs = ParseJobs(args, exitCode);
  if (!jobs) return exitCode;

  TFleetRun run;
  run.options = {*format, *jobs};
  if (output.format == TFormat::kCsv) {
    if (output.excel) run.head += "\xEF\xBB\xBF";  // the BOM tells a spreadsheet the text is UTF-8
    run.head += CsvHeader(output);
  }
  run.folderRecord = [&](const TFolderError& folder) {
    TSummary s;
    s.file = folder.path;
    s.kind = "folder";
    s.error = folder.error;
    return SummaryLine(s, output);
  };
  run.work = [&](TEngine& engine, const std::string& file, const TWorkerPool::TEmit& emit) {
    const TSummary s = Summarize(engine, file);
    emit(SummaryLine(s, output));
    return s.error.empty();
  };
  run.lostRecord = [&](const std::string& file, const std::string& error) {
    TSummary s;
    s.file = file;
    s.kind = KindName(KindOfFile(s.file));
    s.error = error;
    return SummaryLine(s, output);
  };
  return RunFleet(args, run);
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
