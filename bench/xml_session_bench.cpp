// Loading a large XML session into the value table, beside a default pugixml parse of
// the same file as the floor. Every run is a child process of its own and the figure is
// its processor time, so neither side profits from the heap the other left behind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "child_process.h"
#include "session/session_context.h"
#include "session/xml_session.h"

namespace {

// About 50 MB: 500 000 value elements of 1 to 8 bytes, as a read-out would hold.
const std::string& SessionFile() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "kalmet-bench-session-50m-cp1251.xml";
    std::mt19937 rng(1);
    std::string s;
    s.reserve(60 << 20);
    s += "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
    // Names in Windows-1251 ("Куст 12", "Скв. 345"), as read-outs carry them.
    s += "<SessionReadedData WellClusterName=\"\xCA\xF3\xF1\xF2 12\" "
         "OilWellName=\"\xD1\xEA\xE2. 345\" "
         "SessionTime=\"2010.03.15 12:30:00\" CSCSoftwareVersion=\"2.13.4\">\r\n";
    char buf[160];
    for (int i = 0; i < 500000; ++i) {
      std::snprintf(buf, sizeof buf,
                    "<V VariableId=\"%d\" VariableValueArrayIndex=\"%d\" "
                    "VariableValueQuality=\"1\" VariableValueTime=\"18 48 %d 21 3 16\">",
                    1 + static_cast<int>(rng() % 20000), i % 64, static_cast<int>(rng() % 0x59));
      s += buf;
      const int n = 1 + static_cast<int>(rng() % 8);
      for (int k = 0; k < n; ++k) {
        std::snprintf(buf, sizeof buf, k ? " %X" : "%X", static_cast<unsigned>(rng() % 256));
        s += buf;
      }
      s += "</V>\r\n";
    }
    s += "</SessionReadedData>\r\n";
    std::ofstream(p, std::ios::binary) << s;
    return p.string();
  }();
  return path;
}

// Times each run in its own process.
void RunInChild(benchmark::State& state, const std::function<bool()>& work) {
  const std::string& file = SessionFile();
  for (auto _ : state) {
    const double seconds = kalmet::bench::ChildCpuSeconds(work);
    if (seconds < 0) {
      state.SkipWithError("the run failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}

void BM_LoadXmlSession(benchmark::State& state) {
  RunInChild(state, [] {
    kalmet::SessionContext ctx;
    if (!kalmet::LoadXmlSession(ctx, SessionFile())) return false;
    return ctx.slInputData.Object(0) != nullptr;  // settles the table order
  });
}

void BM_BarePugixmlParse(benchmark::State& state) {
  RunInChild(state, [] {
    pugi::xml_document doc;
    return static_cast<bool>(doc.load_file(SessionFile().c_str()));
  });
}

// The time shown is each child's processor time.
BENCHMARK(BM_BarePugixmlParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_LoadXmlSession)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
