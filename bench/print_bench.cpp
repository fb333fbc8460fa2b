// The journal report's first page in the preview for a 100,000-row journal view (the
// report set up over every row and page 1 drawn), against its floor: the same for a
// journal that fills one page.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "journal/journal_rows.h"
#include "journal_report.h"
#include "output/journal_sheet.h"
#include "print_preview.h"
#include "report_journal_fixture.h"
#include "session/conversions.h"
#include "session/session_context.h"

namespace {

void FirstPage(benchmark::State& state) {
  kalmet::SessionContext ctx;
  kalmet::bench::FillReportJournal(ctx, static_cast<int>(state.range(0)));
  kalmet::TJournalRows rows;
  rows.Build(ctx, kalmet::TJournalMode::kAll, kalmet::TJournalOrder::kNewestFirst, "", "");
  const kalmet::TJournalRowsSheet sheet(rows);
  int pages = 0;
  for (auto _ : state) {
    kalmet::output::TJournalReport report(sheet, {{"Южное", "12", "1043"}, ""});
    pages = report.PageCount();
    const QImage page = kalmet::output::TPrintPreview::RenderPage(report, 0, 1600);
    benchmark::DoNotOptimize(page.constBits());
  }
  state.counters["rows"] = rows.Count();
  state.counters["pages"] = pages;
}

// 100,000 rows, and the floor: 30 rows (one page, about as many lines).
BENCHMARK(FirstPage)->Name("BM_JournalReportFirstPage")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPage)
    ->Name("BM_JournalReportFirstPageFloor")
    ->Arg(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
