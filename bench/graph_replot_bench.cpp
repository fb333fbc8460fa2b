// The archive graph page with a million points on the offscreen platform: the first paint
// after the fill, the replot after a page step, a zoom and a scroll, and a move of the
// tracker, each beside the replot of the same page with its charts empty (the floor). The
// page is made in code and filled by the engine from a simulator session
// (kalmet-sessiongen, protocol 1, 15 channels of 66 667 archive moments).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "chart_view.h"
#include "engine.h"
#include "graph_page_view.h"
#include "graphs/graph_pages.h"

using namespace kalmet::graphs;

namespace {

constexpr double kDay = 45000.0;
constexpr int kPoints = 1'000'000;

// Ten channel charts with fifteen series between them, a million points in all, one sample
// a minute with a gap in every thousand.
TPageModel ArchivePage(bool empty) {
  TPageModel m;
  m.Page = TGraphPage::Archive;
  m.XKind = TXKind::Time;
  m.Applies = true;
  const std::pair<const char*, int> charts[] = {{"ChartArchiveU", 3},    {"ChartArchiveI", 3},
                                                {"ChartArchiveCos", 1},  {"ChartArchiveFreq", 1},
                                                {"ChartArchiveT", 1},    {"ChartArchiveP", 1},
                                                {"ChartArchiveR", 1},    {"ChartArchiveZagr", 1},
                                                {"ChartArchiveUout", 1}, {"ChartArchiveVibra", 2}};
  const int perSeries = kPoints / 15;
  for (const auto& [name, series] : charts) {
    TChart c;
    c.Name = name;
    c.Shown = true;
    for (int s = 0; s < series; ++s) {
      TSeries d;
      d.Name = std::string(name) + std::to_string(s);
      d.Title = d.Name;
      d.Color = s == 0 ? 0xFF0000 : (s == 1 ? 0x008000 : 0x0000FF);
      if (!empty) {
        d.Points.reserve(perSeries);
        for (int i = 0; i < perSeries; ++i) {
          const double y = i % 1000 == 999 ? kGap : 380 + 20 * std::sin(i * 0.001 + s) + (i % 7);
          d.Points.push_back({kDay + i / 1440.0, y});
        }
      }
      c.Series.push_back(std::move(d));
    }
    for (TSeriesRole r : {TSeriesRole::Start, TSeriesRole::Stop, TSeriesRole::On, TSeriesRole::Off,
                          TSeriesRole::Points}) {
      TSeries a;
      a.Role = r;
      c.Series.push_back(a);
    }
    m.Charts.push_back(std::move(c));
  }
  return m;
}

void ReplotAll(TGraphPageView& view) {
  for (QCustomPlot* c : view.VisibleCharts()) c->replot(QCustomPlot::rpQueuedRefresh);
}

std::unique_ptr<TGraphPageView> MakeView(bool empty) {
  auto view = std::make_unique<TGraphPageView>(TGraphPage::Archive);
  view->resize(1280, 900);
  view->show();
  QApplication::processEvents();
  view->SetModel(ArchivePage(empty));
  ReplotAll(*view);
  return view;
}

void BM_EmptyPageReplot(benchmark::State& state) {
  auto view = MakeView(true);
  for (auto _ : state) ReplotAll(*view);
}
BENCHMARK(BM_EmptyPageReplot)->Unit(benchmark::kMillisecond);

// The page takes the filled model: every series copied whole into its chart.
void BM_TakeFilledPage(benchmark::State& state) {
  const TPageModel model = ArchivePage(false);
  auto view = MakeView(true);
  for (auto _ : state) {
    state.PauseTiming();
    TPageModel copy = model;
    state.ResumeTiming();
    view->SetModel(std::move(copy));
  }
  state.counters["points"] = kPoints;
}
BENCHMARK(BM_TakeFilledPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstPaintAfterFill(benchmark::State& state) {
  const TPageModel model = ArchivePage(false);
  auto view = MakeView(true);
  for (auto _ : state) {
    state.PauseTiming();
    view->SetModel(model);
    state.ResumeTiming();
    ReplotAll(*view);
  }
}
BENCHMARK(BM_FirstPaintAfterFill)->Unit(benchmark::kMillisecond)->Iterations(5);

// The timed operations, shared by the synthetic page and the simulator session's page.
void PageSteps(benchmark::State& state, TGraphPageView& view) {
  view.Period(1440);
  int n = 0;
  for (auto _ : state) {
    if (++n % 20 == 0)
      view.First();
    else
      view.Next();
    ReplotAll(view);
  }
}

void ZoomSteps(benchmark::State& state, TGraphPageView& view) {
  const TXRange full = view.Window();
  int n = 0;
  for (auto _ : state) {
    const double from = full.Min + full.Width() * (n++ % 10) / 20.0;
    view.Zoom(view.BottomChart(), {from, from + full.Width() / 4});
    ReplotAll(view);
  }
}

void WholeRangeSteps(benchmark::State& state, TGraphPageView& view) {
  for (auto _ : state) {
    view.UndoZoom();
    ReplotAll(view);
  }
}

void BM_ReplotAfterPageStep(benchmark::State& state) {
  PageSteps(state, *MakeView(false));
}
BENCHMARK(BM_ReplotAfterPageStep)->Unit(benchmark::kMillisecond);

void BM_ReplotAfterZoom(benchmark::State& state) {
  ZoomSteps(state, *MakeView(false));
}
BENCHMARK(BM_ReplotAfterZoom)->Unit(benchmark::kMillisecond);

void BM_ReplotWholeRange(benchmark::State& state) {
  WholeRangeSteps(state, *MakeView(false));
}
BENCHMARK(BM_ReplotWholeRange)->Unit(benchmark::kMillisecond);

void BM_ReplotAfterScroll(benchmark::State& state) {
  auto view = MakeView(false);
  view->Period(2880);
  int n = 0;
  for (auto _ : state) {
    view->ScrollBar()->setValue((n++ * 997) % 10000);
    ReplotAll(*view);
  }
}
BENCHMARK(BM_ReplotAfterScroll)->Unit(benchmark::kMillisecond);

// The tracker moved across the bottom chart with the whole million points shown: every chart
// reads its series' nearest points there and redraws its tracker layer only.
void BM_TrackerMove(benchmark::State& state) {
  auto view = MakeView(false);
  TChartView* bottom = view->BottomChart();
  const QRect plot = bottom->axisRect()->rect();
  int n = 0;
  for (auto _ : state) {
    const QPoint at(plot.left() + 4 + (n++ * 37) % (plot.width() - 8), plot.center().y());
    if (!view->Track(bottom, at)) return state.SkipWithError("the tracker was not drawn");
  }
}
BENCHMARK(BM_TrackerMove)->Unit(benchmark::kMillisecond);

// The archive page of a simulator session, filled by the engine once.
const TPageModel& SimulatorPage() {
  static const TPageModel model = [] {
    const std::string path =
        (std::filesystem::temp_directory_path() / "kalmet-bench-replot-1m.Z4K").string();
    const std::string command = std::string(KALMET_PROGRAM_DIR) +
                                "kalmet-sessiongen --protocol 1 --kind z4k --seed 49 "
                                "--graph-points 66667 --events 2000 -o " +
                                path;
    TPageModel m;
    if (std::system(command.c_str()) != 0) return m;
    kalmet::TEngine engine;
    if (engine.Start(KALMET_PROGRAM_DIR) && engine.Open(path)) {
      m = FillGraphPage(engine.ctx, engine.dicts, TGraphPage::Archive, {});
    }
    std::filesystem::remove(path);
    return m;
  }();
  return model;
}

std::unique_ptr<TGraphPageView> SimulatorView() {
  auto view = std::make_unique<TGraphPageView>(TGraphPage::Archive);
  view->resize(1280, 900);
  view->show();
  QApplication::processEvents();
  view->SetModel(SimulatorPage());
  ReplotAll(*view);
  return view;
}

void BM_SimulatorFirstPaint(benchmark::State& state) {
  if (SimulatorPage().Charts.empty()) return state.SkipWithError("no simulator session");
  auto view = SimulatorView();
  for (auto _ : state) {
    state.PauseTiming();
    view->SetModel(SimulatorPage());
    state.ResumeTiming();
    ReplotAll(*view);
  }
  size_t points = 0;
  for (const TChart& c : SimulatorPage().Charts)
    for (const TSeries& s : c.Series) points += s.Points.size();
  state.counters["points"] = double(points);
}
BENCHMARK(BM_SimulatorFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SimulatorPageStep(benchmark::State& state) {
  if (SimulatorPage().Charts.empty()) return state.SkipWithError("no simulator session");
  PageSteps(state, *SimulatorView());
}
BENCHMARK(BM_SimulatorPageStep)->Unit(benchmark::kMillisecond);

void BM_SimulatorZoom(benchmark::State& state) {
  if (SimulatorPage().Charts.empty()) return state.SkipWithError("no simulator session");
  ZoomSteps(state, *SimulatorView());
}
BENCHMARK(BM_SimulatorZoom)->Unit(benchmark::kMillisecond);

void BM_SimulatorWholeRange(benchmark::State& state) {
  if (SimulatorPage().Charts.empty()) return state.SkipWithError("no simulator session");
  WholeRangeSteps(state, *SimulatorView());
}
BENCHMARK(BM_SimulatorWholeRange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
