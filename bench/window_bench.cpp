// The window on bench/run's protocol-2 session beside `kalmet-cli info` on the same file,
// both as whole processes started afresh for each run (no heap or cache state carried
// from one measurement to the next):
//   BM_CliInfo          kalmet-cli info FILE, start to exit
//   BM_WindowJournal    the window started with the file (offscreen), start until the
//                       journal page has been painted; then, in the open window, a jump
//                       of the scroll bar, a mode switch, a header click and the first
//                       show of the trace page (counters in milliseconds)
// Each reports user and system processor time, wall time, minor page faults and the
// process's peak memory per journal event; the window's run also gives its ratios to the
// CLI's run just before it. Every paint is real: the window is rendered into an image of
// its size (the offscreen platform has no paint engine behind a plain repaint()).
// The session comes from bench/run (KALMET_BENCH_SESSIONS names its folder). The window's
// side runs in a child of this program: `window_bench --paint FILE START_NS [SHOT_FOLDER]`,
// which bench/window also runs under xvfb-run to save screenshots.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_journal.h"
#include "frame_trace.h"
#include "main_window.h"
#include "qt_translations.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kalmet::TJournalMode;

std::string SessionPath() {
  const char* folder = std::getenv("KALMET_BENCH_SESSIONS");
  return (fs::path(folder ? folder : ".") / "journal.Z4K").string();
}

// The journal events of the session, as its generator counted them.
double JournalEvents() {
  QFile facts(QString::fromStdString(SessionPath() + ".facts.json"));
  if (!facts.open(QIODevice::ReadOnly)) return 0;
  return QJsonDocument::fromJson(facts.readAll()).object()["journal-events"].toDouble();
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The peak resident size of this process so far, in bytes.
double PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  }
  return 0;
}

struct Run {
  double wall = 0;    // seconds
  double user = 0;    // seconds, all threads
  double system = 0;  // seconds, all threads
  double peak = 0;    // bytes
  double faults = 0;  // minor page faults
  double Cpu() const { return user + system; }
};

// Runs argv with standard output into a pipe; out receives what it printed.
bool Spawn(const std::vector<std::string>& args, Run* run, std::string* out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    out->append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run->wall = std::chrono::duration<double>(Clock::now() - start).count();
  run->user = Seconds(usage.ru_utime);
  run->system = Seconds(usage.ru_stime);
  run->peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
  run->faults = static_cast<double>(usage.ru_minflt);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Figures {
  Run mean;
  int runs = 0;
  void Add(const Run& r) {
    mean.wall += r.wall;
    mean.user += r.user;
    mean.system += r.system;
    mean.faults += r.faults;
    mean.peak = std::max(mean.peak, r.peak);
    ++runs;
  }
  double Mean(double sum) const { return runs ? sum / runs : 0; }
  double Wall() const { return Mean(mean.wall); }
  double Cpu() const { return Mean(mean.Cpu()); }
};

Figures cliFigures;

void Report(benchmark::State& state, const Figures& f) {
  const double events = JournalEvents();
  state.counters["user_ms"] = f.Mean(f.mean.user) * 1e3;
  state.counters["sys_ms"] = f.Mean(f.mean.system) * 1e3;
  state.counters["cpu_ms"] = f.Cpu() * 1e3;
  state.counters["minor_faults"] = f.Mean(f.mean.faults);
  state.counters["peak_MB"] = f.mean.peak / 1e6;
  if (events > 0) {
    state.counters["events"] = events;
    state.counters["peak_bytes_per_event"] = f.mean.peak / events;
  }
}

void BM_CliInfo(benchmark::State& state) {
  const std::string file = SessionPath();
  if (!fs::exists(file)) return state.SkipWithError("run bench/run first");
  const std::string cli = KALMET_PROGRAM_DIR "kalmet-cli";
  Figures f;
  for (auto _ : state) {
    Run run;
    std::string out;
    if (!Spawn({cli, "info", file}, &run, &out)) return state.SkipWithError("kalmet-cli failed");
    state.SetIterationTime(run.wall);
    f.Add(run);
  }
  cliFigures = f;
  Report(state, f);
}
BENCHMARK(BM_CliInfo)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WindowJournal(benchmark::State& state) {
  const std::string file = SessionPath();
  if (!fs::exists(file)) return state.SkipWithError("run bench/run first");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  Figures f;
  double views[4] = {};
  double viewSums[4] = {};
  for (auto _ : state) {
    // The child reports its wall and processor time and peak memory at the moment of the
    // paint, then the times of the views' operations.
    const int64_t startNs = Clock::now().time_since_epoch().count();
    Run run;
    std::string out;
    if (!Spawn({self, "--paint", file, std::to_string(startNs)}, &run, &out)) {
      return state.SkipWithError("the window's run failed");
    }
    if (std::sscanf(out.c_str(), "painted %lf %lf %lf %lf %lf views %lf %lf %lf %lf", &run.wall,
                    &run.user, &run.system, &run.peak, &run.faults, &views[0], &views[1], &views[2],
                    &views[3]) != 9) {
      return state.SkipWithError("the window did not report its paint");
    }
    for (int i = 0; i < 4; ++i) viewSums[i] += views[i];
    state.SetIterationTime(run.wall);
    f.Add(run);
  }
  Report(state, f);
  const char* const kViews[] = {"scroll_jump_ms", "mode_switch_ms", "header_click_ms",
                                "trace_first_show_ms"};
  for (int i = 0; i < 4; ++i) state.counters[kViews[i]] = viewSums[i] / std::max(f.runs, 1);
  if (cliFigures.runs > 0) {
    state.counters["cpu_ratio_to_cli"] = f.Cpu() / cliFigures.Cpu();
    state.counters["wall_ratio_to_cli"] = f.Wall() / cliFigures.Wall();
  }
}
BENCHMARK(BM_WindowJournal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Paints the whole window into an image of its size, as the screen would get it.
void Paint(QWidget& window) {
  static QImage image;
  if (image.size() != window.size()) image = QImage(window.size(), QImage::Format_RGB32);
  window.render(&image);
}

// Saves the window as the screen shows it (a real grab under xvfb-run).
void Shot(QWidget& window, const QString& folder, const char* name) {
  if (folder.isEmpty()) return;
  QCoreApplication::processEvents();
  QPixmap image = window.screen()->grabWindow(window.winId());
  if (image.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
    image = window.grab();
  }
  image.save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

// The child: the program's window with the file, as `kalmet FILE` opens it, until the
// journal page is on screen; then the views' own operations on the opened session.
// Prints "painted WALL USER SYSTEM PEAK FAULTS" (wall from startNs, the parent's steady clock at
// the spawn) and "views SCROLL MODES ORDER TRACE" (milliseconds: one jump of the scroll bar with
// its paint, one mode switch, one header click, the first show of the trace page), then leaves
// without teardown. With a folder, saves screenshots there along the way.
int PaintSession(int argc, char** argv, const QString& file, int64_t startNs,
                 const QString& shots) {
  QApplication app(argc, argv);
  kalmet::shell::InstallQtTranslations(QStringLiteral(KALMET_PROGRAM_DIR));
  kalmet::shell::TMainWindow window;
  window.SetMessageBox(
      [](const QString& text, const QString&) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
  if (!window.Start(QStringLiteral(KALMET_PROGRAM_DIR))) return 1;
  window.resize(1280, 800);
  window.show();
  QCoreApplication::processEvents();
  window.OpenSession(file);
  kalmet::shell::TFrameJournal& journal = *window.FrameJournal();
  QTreeView* tree = journal.Tree();
  if (tree->model()->rowCount() == 0) return 1;
  QCoreApplication::processEvents();
  Paint(window);
  const double wall = static_cast<double>(Clock::now().time_since_epoch().count() - startNs) * 1e-9;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("painted %.6f %.6f %.6f %.0f %ld\n", wall, Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), PeakResident(), usage.ru_minflt);
  std::fflush(stdout);
  Shot(window, shots, "journal_top");

  // Jumps over the whole journal, each painted.
  QScrollBar* bar = tree->verticalScrollBar();
  constexpr int kJumps = 50;
  auto start = Clock::now();
  for (int i = 1; i <= kJumps; ++i) {
    bar->setValue(
        static_cast<int>(static_cast<int64_t>(bar->maximum()) * ((i * 37) % kJumps) / kJumps));
    Paint(window);
  }
  const double scroll = MsSince(start) / kJumps;
  bar->setValue(bar->maximum() / 2);
  Shot(window, shots, "journal_middle");

  start = Clock::now();
  for (TJournalMode mode : {TJournalMode::kEvents, TJournalMode::kStops, TJournalMode::kAll}) {
    journal.SetMode(mode);
    Paint(window);
  }
  const double modes = MsSince(start) / 3;
  journal.SetMode(TJournalMode::kEvents);
  Shot(window, shots, "journal_events");
  journal.SetMode(TJournalMode::kAll);

  start = Clock::now();
  for (int i = 0; i < 2; ++i) {
    journal.ToggleOrder();
    Paint(window);
  }
  const double order = MsSince(start) / 2;

  QTabWidget* pages = window.PageControl();
  start = Clock::now();
  pages->setTabVisible(kalmet::kPageTrace, true);
  pages->setCurrentIndex(kalmet::kPageTrace);
  Paint(window);
  const double trace = MsSince(start);
  Shot(window, shots, "trace");

  std::printf("views %.3f %.3f %.3f %.3f\n", scroll, modes, order, trace);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // window_bench --paint FILE START_NS [SHOT_FOLDER]
  if (argc >= 4 && std::strcmp(argv[1], "--paint") == 0) {
    return PaintSession(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]),
                        argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString());
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
