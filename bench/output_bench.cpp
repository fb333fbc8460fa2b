// The journal export of a 100,000-row journal view to .xlsx (events with two value lines,
// graph samples with 15 values), against its floor: the same cells written straight
// through libxlsxwriter's constant-memory mode, without styles, merges, conversion or
// widths.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "journal/journal_rows.h"
#include "output/workbook_export.h"
#include "report_journal_fixture.h"
#include "session/conversions.h"
#include "session/session_context.h"

namespace {

constexpr int kRows = 100000;

std::string OutFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string(name) + std::to_string(::getpid()) + ".xlsx"))
      .string();
}

// Argument 1: as the window exports, with a progress callback asked before every row and
// the library's final write on a thread of its own while the callback is asked.
void BM_ExportJournal(benchmark::State& state) {
  kalmet::SessionContext ctx;
  kalmet::bench::FillReportJournal(ctx, kRows);
  kalmet::TJournalRows rows;
  rows.Build(ctx, kalmet::TJournalMode::kAll, kalmet::TJournalOrder::kNewestFirst, "", "");
  const std::string file = OutFile("kalmet_export_bench");
  int steps = 0;
  kalmet::TOutputProgress progress;
  if (state.range(0) == 1) {
    progress = [&steps](int, int) {
      ++steps;
      return true;
    };
  }
  for (auto _ : state) {
    const auto r = kalmet::TWorkbookExport::Journal(kalmet::TJournalRowsSheet(rows),
                                                    {"Южное", "12", "1043"}, file, progress);
    benchmark::DoNotOptimize(r.rows);
  }
  benchmark::DoNotOptimize(steps);
  state.counters["rows"] = rows.Count();
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::remove(file.c_str());
}

// The floor: the same texts and numbers, one plain cell each.
void BM_ExportJournalFloor(benchmark::State& state) {
  kalmet::SessionContext ctx;
  kalmet::bench::FillReportJournal(ctx, kRows);
  kalmet::TJournalRows rows;
  rows.Build(ctx, kalmet::TJournalMode::kAll, kalmet::TJournalOrder::kNewestFirst, "", "");
  const std::string file = OutFile("kalmet_export_floor");
  const int columns = static_cast<int>(rows.Columns().size());
  for (auto _ : state) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_row_t r = 2;
    for (int i = 0; i < rows.Count(); ++i, ++r) {
      worksheet_write_string(ws, r, 0, rows.Cell(i, 0).c_str(), nullptr);
      if (rows.IsSample(i)) {
        for (int c = 1; c < columns; ++c) {
          worksheet_write_number(ws, r, c, rows.Record(i)->GetValue(c), nullptr);
        }
      } else {
        worksheet_write_string(ws, r, 1, std::string(rows.Record(i)->Name).c_str(), nullptr);
        for (int k = 0; k < rows.ChildCount(i); ++k) {
          worksheet_write_string(ws, ++r, 1, rows.ChildText(i, k).c_str(), nullptr);
        }
      }
    }
    workbook_close(wb);
  }
  std::remove(file.c_str());
}

BENCHMARK(BM_ExportJournal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportJournalFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
