// The journal merge and the row building of the view on one million entries
// (half events with two extended values, half graph samples).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "journal/journal_rows.h"
#include "session/conversions.h"
#include "session/session_context.h"

namespace {

constexpr int kEntries = 1000000;

void Fill(kalmet::SessionContext& ctx) {
  ctx.iProtocol = 2;
  for (int i = 0; i < kEntries; ++i) {
    auto e = std::make_unique<kalmet::TEventData>();
    e->Key = kalmet::TEventKey::Record(static_cast<uint64_t>(i));
    e->DateTime = 45000 + i / 86400.0;
    if (i % 2) {
      e->GraphPoint = 1;
      e->SetValue(1, 380.0f + static_cast<float>(i % 7));
      const kalmet::TEventKey key = e->Key;
      ctx.slGraph.Add(std::move(key), std::move(e));
    } else {
      e->Name = "Пуск двигателя";
      e->Color = (i % 10 == 0) ? kalmet::kStopColor : 0x8000;
      e->ExData.Add(kalmet::TExData("Источник", "Пульт", {}, "", 1));
      e->ExData.Add(kalmet::TExData("Ток", "25,1", {}, "А", 2));
      const kalmet::TEventKey key = e->Key;
      ctx.Journal.Add(std::move(key), std::move(e));
    }
  }
}

void BM_MergeJournal(benchmark::State& state) {
  kalmet::SessionContext ctx;
  Fill(ctx);
  for (auto _ : state) {
    kalmet::BuildJournal(ctx);
    benchmark::DoNotOptimize(ctx.slJournal.Count());
  }
}

void BM_BuildRows(benchmark::State& state) {
  kalmet::SessionContext ctx;
  Fill(ctx);
  kalmet::BuildJournal(ctx);
  kalmet::TJournalRows rows;
  const auto mode = static_cast<kalmet::TJournalMode>(state.range(0));
  for (auto _ : state) {
    rows.Build(ctx, mode, kalmet::TJournalOrder::kNewestFirst, "", "");
    benchmark::DoNotOptimize(rows.Count());
  }
  state.counters["rows"] = rows.Count();
}

// The session's rows of the "all" mode, newest first.
void FillAllRows(kalmet::SessionContext& ctx, kalmet::TJournalRows& rows) {
  Fill(ctx);
  kalmet::BuildJournal(ctx);
  rows.Build(ctx, kalmet::TJournalMode::kAll, kalmet::TJournalOrder::kNewestFirst, "", "");
}

// The search of the journal page: one pass over every row of the "all" mode for a text
// found nowhere (every name, value line and sample cell folded and searched).
void BM_SearchRows(benchmark::State& state) {
  kalmet::SessionContext ctx;
  kalmet::TJournalRows rows;
  FillAllRows(ctx, rows);
  const std::string needle = kalmet::FoldText("ПЕРЕГРУЗ");
  std::vector<int> found;
  for (auto _ : state) {
    found.clear();
    rows.MatchRows(needle, 0, rows.BuiltCount(), found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["rows"] = rows.BuiltCount();
}

// Its floor: the same texts made and searched as they are, without folding.
void BM_SearchRowsFloor(benchmark::State& state) {
  kalmet::SessionContext ctx;
  kalmet::TJournalRows rows;
  FillAllRows(ctx, rows);
  const std::string needle = "ПЕРЕГРУЗ";
  const int columns = static_cast<int>(rows.Columns().size());
  for (auto _ : state) {
    int found = 0;
    for (int row = 0; row < rows.Count(); ++row) {
      if (rows.IsSample(row)) {
        for (int c = 1; c < columns; ++c) {
          found += rows.Cell(row, c).find(needle) != std::string::npos;
        }
      } else {
        found += rows.Record(row)->Name.find(needle) != std::string::npos;
        for (int v = 0; v < rows.ChildCount(row); ++v) {
          found += rows.ChildText(row, v).find(needle) != std::string::npos;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_SearchRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRowsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
