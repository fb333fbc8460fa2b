// The custom graph over a journal of one million events (one in a thousand a change of the
// underload setting, read through a tested rule) and 100 000 archive samples, at Debug 0
// (completed over every sample) and Debug 1 (event points only). Floor: one plain pass
// over the journal reading each record's code, as often as the graph's rules scan it.
#include <benchmark/benchmark.h>

#include <bit>
#include <memory>
#include <pugixml.hpp>

#include "dictionaries/dictionaries.h"
#include "graphs/custom_graph_data.h"
#include "session/session_context.h"

namespace {

constexpr int kEvents = 1000000;
constexpr int kSamples = 100000;
constexpr int kEvery = 1000;  // one change event in this many
const double kStart = 45000.0;

// The shipped graph "Уставка защиты от недогруза" with its protocol-1 variant: three rules.
const char* const kGraph =
    R"(<Graph Name="Недогруз" ShortName="%"><Variant Num="1" VarID="10001" SubID="0">)"
    R"(<Event Num="96" Select="1" SelectValue="10001" ExData="3" BeginExData="2"/>)"
    R"(<Event Num="97" Select="1" SelectValue="10001" ExData="3" BeginExData="2"/>)"
    R"(<Event Num="98" Select="1" SelectValue="10001" ExData="3" BeginExData="2"/>)"
    R"(</Variant></Graph>)";
constexpr int kRules = 3;

struct Session {
  kalmet::SessionContext ctx;
  kalmet::TDictionaries dicts;
  pugi::xml_document doc;
  std::unique_ptr<kalmet::TCustomGraph> graph;

  Session() {
    ctx.SetProgramFolder(KALMET_PROGRAM_DIR);
    kalmet::LoadDictionaries(ctx, dicts);
    ctx.iProtocol = 1;
    ctx.Journal.Reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
      auto e = std::make_unique<kalmet::TEventData>(0.0f);
      e->DateTime = kStart + i / 8640.0;  // every 10 s
      e->Key = kalmet::TEventKey::Time(e->DateTime);
      if (i % kEvery == 0) {
        e->Code = 96;
        e->ExData.Create();
        const uint32_t v = 20 + (i / kEvery) % 30;
        e->ExData.Add(
            kalmet::TExData("", "", std::bit_cast<std::array<uint8_t, 4>>(10001u), "", 1));
        e->ExData.Add(kalmet::TExData("", "", std::bit_cast<std::array<uint8_t, 4>>(v), "", 2));
        e->ExData.Add(kalmet::TExData("", "", std::bit_cast<std::array<uint8_t, 4>>(v + 1), "", 3));
      } else {
        e->Code = 1 + i % 40;
      }
      const kalmet::TEventKey key = e->Key;
      ctx.Journal.Add(key, std::move(e));
    }
    ctx.slGraph.Reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      auto s = std::make_unique<kalmet::TEventData>(0.0f);
      s->DateTime = kStart + i / 864.0;  // every 100 s, over the same span
      s->Key = kalmet::TEventKey::Time(s->DateTime);
      const kalmet::TEventKey key = s->Key;
      ctx.slGraph.Add(key, std::move(s));
    }
    doc.load_string(kGraph);
    graph = std::make_unique<kalmet::TCustomGraph>(doc.child("Graph"));
    // The window pumps its messages on every record.
    ctx.Host.ProcessMessages = [] {};
  }
};

Session& Shared() {
  static Session session;
  return session;
}

void BM_CustomGraphShow(benchmark::State& state) {
  Session& s = Shared();
  kalmet::graphs::TCustomGraphData data(s.ctx, s.dicts);
  data.Debug = static_cast<int>(state.range(0));
  int64_t reports = 0;
  data.Progress = [&reports](int64_t, int64_t) { ++reports; };
  kalmet::graphs::TCustomSeries series;
  for (auto _ : state) {
    data.Show(s.graph.get(), series);
    benchmark::DoNotOptimize(series.Points.data());
  }
  state.counters["points"] = static_cast<double>(series.Points.size());
}
BENCHMARK(BM_CustomGraphShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: the journal read once per rule, each record's code compared.
void BM_ScanJournalCodes(benchmark::State& state) {
  Session& s = Shared();
  for (auto _ : state) {
    int64_t found = 0;
    for (int r = 0; r < kRules; ++r) {
      const uint32_t code = 96 + r;
      for (int i = 0; i < s.ctx.Journal.Count(); ++i) {
        found += s.ctx.Journal.GetEvent(i)->Code == code;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ScanJournalCodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
