/*
 * RunFleet expands the arguments with CollectSessionFiles and starts one engine. It then lets a
 * TWorkerPool hand out file indices, and its callbacks forward each index to the command's
 * TFleetRun. Records for folders that could not be listed go into the buffer first. Worker records
 * are appended as the pool delivers them and written to stdout in 64 KiB batches. Folder failures,
 * file failures and worker deaths together decide the exit code.
 */
#include "fleet_command.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "cli_command.h"
#include "engine.h"
#include "exit_codes.h"

namespace kalmet::cli {

std::optional<TFormat> ParseFormat(const CommandArgs& args, int& exitCode) {
  const std::string name = args.Option("format");
  if (name == "jsonl") return TFormat::kJsonl;
  if (name == "csv") return TFormat::kCsv;
  exitCode = name.empty() ? UsageError(args, "не указан --format (jsonl или csv)")
                          : BadValue(args, "format", "jsonl или csv");
  return std::nullopt;
}

std::optional<int> ParseJobs(const CommandArgs& args, int& exitCode) {
  // hardware_concurrency may return 0, which max turns into 1.
  if (!args.Has("jobs")) return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string text = args.Option("jobs");
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Rejects text with no digits, trailing characters such as "4x", and values outside 1..256. For
  // example, "0" fails n < 1.
  if (end == text.c_str() || *end != '\0' || n < 1 || n > 256) {
    exitCode = BadValue(args, "jobs", "целое число от 1 до 256");
    return std::nullopt;
  }
  return static_cast<int>(n);
}

std::string OpenErrorText(const OpenResult& result, const std::string& file) {
  std::string error;
  // The log lines are joined with single spaces, so the error stays on one line.
  for (const std::string& line : result.log) error += (error.empty() ? "" : " ") + line;
  if (error.empty()) error = "Файл \"" + file + "\" не прочитан";
  return error;
}

int RunFleet(const CommandArgs& args, const TFleetRun& run) {
  std::vector<std::string> files;
  const std::vector<TFolderError> unreadable = CollectSessionFiles(args.positional, files);
  if (files.empty() && unreadable.empty()) {
    std::cerr << "kalmet-cli " << args.command
              << ": файлов сеансов (.xml, .Z4K, .Z5K) не найдено\n";
    return kExitReadFailed;
  }
  // Started once here; the workers inherit the started engine.
  TEngine engine;
  // The engine is started before the pool exists, so a startup failure ends the run before any
  // file is handed out.
  if (!StartEngine(engine, args)) return kExitReadFailed;

  std::string out = run.head;
  auto flush = [&](bool force) {
    if (force || out.size() > (1u << 16)) {
      std::cout << out;
      std::cout.flush();
      out.clear();
    }
  };
  // Unlistable folders count as failures toward the exit code, not only toward the output.
  const int failures = static_cast<int>(unreadable.size());
  for (const TFolderError& folder : unreadable) out += run.folderRecord(folder);

  TWorkerPool::TCallbacks callbacks;
  callbacks.work = [&](size_t index, const TWorkerPool::TEmit& emit) {
    return run.work(engine, files[index], emit);
  };
  callbacks.lost = [&](size_t index, const std::string& cause) {
    return run.lostRecord(files[index], "Обработка файла прервана: " + cause);
  };
  callbacks.deliver = [&](size_t, std::string_view records) {
    out += records;
    flush(false);
  };
  callbacks.workerDied = [&](const std::string& cause, std::optional<size_t> file) {
    // Records delivered so far are written before the stderr message, so the message follows them.
    flush(true);
    std::cerr << "kalmet-cli " << args.command << ": процесс чтения завершился аварийно (" << cause
              << ")"
              << (file ? " на файле \"" + files[*file] + "\"" : std::string(" между файлами"))
              << "\n";
  };
  TWorkerPool pool(
      {.jobs = run.options.jobs, .maxFileBytes = run.maxFileBytes, .maxAhead = run.maxAhead},
      std::move(callbacks));
  const TWorkerPool::TResult result = pool.Run(files.size());
  flush(true);
  // Parsed as (failures + result.failures > 0) || result.deaths > 0.
  return failures + result.failures > 0 || result.deaths > 0 ? kExitReadFailed : kExitOk;
}

}  // namespace kalmet::cli
