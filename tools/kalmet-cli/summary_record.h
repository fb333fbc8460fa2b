// The record of the summary command: one session file's names, counters, stops by reason
// and read errors, and how the JSON-lines and CSV outputs write it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fleet_command.h"

namespace kalmet {
class TEngine;
}

namespace kalmet::cli {

struct TSummaryOutput {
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

// Opens the file through the engine and takes its record; the session is closed again.
TSummary Summarize(TEngine& engine, const std::string& file);

// The CSV header row: the field names, in the records' order.
std::string CsvHeader(const TSummaryOutput& output);

// One record as a line of the output.
std::string SummaryLine(const TSummary& s, const TSummaryOutput& output);

}  // namespace kalmet::cli
