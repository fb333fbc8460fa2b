// What the fleet commands (summary, events) share: the --format and --jobs options, and the
// run that collects the session files, reads them in worker processes and writes their
// records to standard output in file order.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli_session.h"
#include "session_files.h"
#include "worker_pool.h"

namespace kalmet {
class TEngine;
}

namespace kalmet::cli {

struct CommandArgs;

enum class TFormat { kJsonl, kCsv };

struct TFleetOptions {
  TFormat format = TFormat::kJsonl;
  int jobs = 1;
};

// Read --format (jsonl or csv, required) and --jobs (1 to 256, default the number of
// processors). On a wrong value they print the usage error and return nothing; exitCode
// then holds the code to return. Apart, so that a command checks its own options in
// between, in the order its usage names them.
std::optional<TFormat> ParseFormat(const CommandArgs& args, int& exitCode);
std::optional<int> ParseJobs(const CommandArgs& args, int& exitCode);

// The error text of a file that did not open: its log lines, or that it was not read.
std::string OpenErrorText(const OpenResult& result, const std::string& file);

// What a fleet command writes; every callback but work runs in the parent.
struct TFleetRun {
  TFleetOptions options;
  // Written before every record (the CSV header; may be empty).
  std::string head;
  // The record of a folder that could not be listed.
  std::function<std::string(const TFolderError& folder)> folderRecord;
  // In a worker: reads the file and writes its records through emit; false when it did not
  // open (its records say why).
  std::function<bool(TEngine& engine, const std::string& file, const TWorkerPool::TEmit& emit)>
      work;
  // The record of a file whose reading was cut short; error names the cause.
  std::function<std::string(const std::string& file, const std::string& error)> lostRecord;
  // The most bytes one file's records may take, and how far ahead of the first file not yet
  // written files are handed out (0: no bound).
  size_t maxFileBytes = size_t{1} << 20;
  size_t maxAhead = 0;
};

// Collects the files the command names, starts the engine once (the workers inherit it),
// reads the files and writes the records; the exit code: read failure when a file or
// folder could not be read or a worker died, else 0.
int RunFleet(const CommandArgs& args, const TFleetRun& run);

}  // namespace kalmet::cli
