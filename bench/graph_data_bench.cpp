// The archive graph page of a protocol-1 session with a million archive points (15
// channels of 66 667 moments, written by kalmet-sessiongen): opening the session through
// the engine (reader, parsers with the graph loaders, journal merge) and filling the page,
// beside the floor of reading the same file's value table and its archive records into a
// plain array. Also the page model's bytes per point.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "graphs/graph_pages.h"
#include "session/binary_session.h"
#include "session/conversions.h"
#include "session/session_context.h"

namespace {

constexpr int kMoments = 66667;

struct SessionFile {
  SessionFile() {
    path = (std::filesystem::temp_directory_path() / "kalmet-bench-archive-1m.Z4K").string();
    const std::string command = std::string(KALMET_PROGRAM_DIR) +
                                "kalmet-sessiongen --protocol 1 --kind z4k --seed 49 "
                                "--graph-points " +
                                std::to_string(kMoments) + " --events 2000 -o " + path;
    ok = std::system(command.c_str()) == 0;
  }
  ~SessionFile() { std::filesystem::remove(path); }
  std::string path;
  bool ok = false;
};

const SessionFile& File() {
  static SessionFile file;
  return file;
}

// The archive variables of protocol 1.
bool IsArchive(int32_t id) {
  return (id >= 10353 && id <= 10362) || (id >= 16300 && id <= 16304);
}

struct TPlainPoint {
  double time;
  float value;
};

// Floor: the value table read from the file, and every archive record of it (a single
// and six clock bytes) into one plain array.
void BM_ArchiveRecordsIntoArray(benchmark::State& state) {
  if (!File().ok) return state.SkipWithError("kalmet-sessiongen failed");
  size_t points = 0;
  for (auto _ : state) {
    auto ctx = std::make_unique<kalmet::SessionContext>();
    ctx->SetProgramFolder(KALMET_PROGRAM_DIR);
    kalmet::LoadZ4KSession(*ctx, File().path);
    // The array is sized once from the values' lengths.
    size_t records = 0;
    for (int i = 0; i < ctx->slInputData.Count(); ++i) {
      const kalmet::TInputRef r = ctx->slInputData.Object(i);
      if (r && IsArchive(r->Id)) records += r->Data.size() / 10;
    }
    std::vector<TPlainPoint> array;
    array.reserve(records);
    for (int i = 0; i < ctx->slInputData.Count(); ++i) {
      const kalmet::TInputRef r = ctx->slInputData.Object(i);
      if (!r || !IsArchive(r->Id)) continue;
      const auto data = r->Data.Span();
      for (size_t pos = 0; pos + 10 <= data.size(); pos += 10) {
        const uint16_t clock[6] = {data[pos + 4], data[pos + 5], data[pos + 6],
                                   data[pos + 7], data[pos + 8], data[pos + 9]};
        uint32_t bits = 0;
        for (int k = 3; k >= 0; --k) bits = bits << 8 | data[pos + size_t(k)];
        array.push_back(
            {kalmet::DecDateTime(std::span<const uint16_t>(clock), 5), std::bit_cast<float>(bits)});
      }
    }
    points = array.size();
    benchmark::DoNotOptimize(array.data());
    state.PauseTiming();
    ctx.reset();
    state.ResumeTiming();
  }
  state.counters["points"] = double(points);
}

// Bytes the page model holds for its points: the point arrays (as allocated) and the
// series, charts, bars and marks around them.
size_t ModelBytes(const kalmet::graphs::TPageModel& m, size_t& points) {
  size_t bytes = sizeof m;
  points = 0;
  for (const auto& c : m.Charts) {
    bytes += sizeof c + c.Name.capacity() + c.MarkY.capacity() * sizeof(double);
    for (const auto& s : c.Series) {
      bytes += sizeof s + s.Name.capacity() + s.Title.capacity() +
               s.Points.capacity() * sizeof(kalmet::graphs::TPoint);
      if (s.Role == kalmet::graphs::TSeriesRole::Data) points += s.Points.size();
    }
  }
  bytes += m.Bars.capacity() * sizeof(kalmet::graphs::TBar);
  for (const auto& k : m.Marks) bytes += sizeof k + k.Name.capacity() + k.Label.capacity();
  return bytes;
}

void BM_ArchiveLoadAndFill(benchmark::State& state) {
  if (!File().ok) return state.SkipWithError("kalmet-sessiongen failed");
  size_t points = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<kalmet::TEngine>();
    if (!engine->Start(KALMET_PROGRAM_DIR)) return state.SkipWithError("engine start failed");
    state.ResumeTiming();
    if (!engine->Open(File().path)) return state.SkipWithError("open failed");
    const kalmet::graphs::TPageModel m = kalmet::graphs::FillGraphPage(
        engine->ctx, engine->dicts, kalmet::graphs::TGraphPage::Archive, {});
    state.PauseTiming();
    bytes = ModelBytes(m, points);
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["points"] = double(points);
  state.counters["bytes_per_point"] = points ? double(bytes) / double(points) : 0;
}

BENCHMARK(BM_ArchiveRecordsIntoArray)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ArchiveLoadAndFill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
