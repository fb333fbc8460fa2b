// kalmet-cli summary DIR-or-FILES… [--jobs N] --format jsonl|csv: one record per session
// file, for loading a folder of read-outs into a table. Worker processes read the files:
// the journal library and the readers keep process-wide state, so threads would share
// it. Each worker keeps the engine started once and closes every session before the
// next, so memory stays flat however many files there are. A damaged file, or a worker
// that dies on one, gives a record with its error and the run goes on.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "cli_command.h"
#include "cli_session.h"
#include "engine.h"
#include "exit_codes.h"
#include "json_writer.h"
#include "session/date_time.h"
#include "session/file_error.h"

namespace kalmet::cli {
namespace {

namespace fs = std::filesystem;

enum class TFormat { kJsonl, kCsv };

// One record; the fields after the error stay empty when the file did not open.
struct TSummary {
  std::string file, kind, error;
  bool opened = false;
  int protocol = -1, major = -1, minor = -1;
  std::string software, field, cluster, well, sessionTime;
  uint32_t starts = 0, workTime = 0, idleTime = 0;
  std::map<std::string, int> stops;  // by reason (StopReason)
  int stopCount = 0;
  std::string firstJournal, lastJournal;
  int journalEvents = 0, graphSamples = 0, slices = 0;
  std::vector<std::string> warnings;
};

const char* const kColumns[] = {"file",
                                "kind",
                                "protocol",
                                "version",
                                "software",
                                "field",
                                "cluster",
                                "well",
                                "session_time",
                                "starts",
                                "work_time",
                                "idle_time",
                                "stops",
                                "stops_by_reason",
                                "first_journal",
                                "last_journal",
                                "journal_events",
                                "graph_samples",
                                "measurement_slices",
                                "warnings",
                                "error"};

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The cells in the order of kColumns; numbers as text, empty when the file did not open.
std::vector<std::string> Cells(const TSummary& s) {
  std::vector<std::string> c = {s.file, s.kind};
  if (s.opened) {
    std::vector<std::string> reasons;
    for (const auto& [name, count] : s.stops) reasons.push_back(name + "=" + std::to_string(count));
    c.insert(c.end(),
             {std::to_string(s.protocol), std::to_string(s.major) + "." + std::to_string(s.minor),
              s.software, s.field, s.cluster, s.well, s.sessionTime, std::to_string(s.starts),
              std::to_string(s.workTime), std::to_string(s.idleTime), std::to_string(s.stopCount),
              Join(reasons, "; "), s.firstJournal, s.lastJournal, std::to_string(s.journalEvents),
              std::to_string(s.graphSamples), std::to_string(s.slices), Join(s.warnings, " ")});
  } else {
    c.resize(std::size(kColumns) - 1);
  }
  c.push_back(s.error);
  return c;
}

std::string Format(const TSummary& s, TFormat format) {
  if (format == TFormat::kCsv) {
    std::vector<std::string> cells = Cells(s);
    for (std::string& cell : cells) cell = CsvField(cell);
    return Join(cells, ",") + "\n";
  }
  auto str = [](const std::string& t) { return JsonString(t); };
  std::string out = "{\"file\":" + str(s.file) + ",\"kind\":" + str(s.kind);
  if (s.opened) {
    out += ",\"protocol\":" + std::to_string(s.protocol) +
           ",\"version\":" + str(std::to_string(s.major) + "." + std::to_string(s.minor)) +
           ",\"software\":" + str(s.software) + ",\"field\":" + str(s.field) +
           ",\"cluster\":" + str(s.cluster) + ",\"well\":" + str(s.well) +
           ",\"session_time\":" + str(s.sessionTime) + ",\"starts\":" + std::to_string(s.starts) +
           ",\"work_time\":" + std::to_string(s.workTime) +
           ",\"idle_time\":" + std::to_string(s.idleTime) +
           ",\"stops\":" + std::to_string(s.stopCount) + ",\"stops_by_reason\":{";
    bool first = true;
    for (const auto& [name, count] : s.stops) {
      out += (first ? "" : ",") + str(name) + ":" + std::to_string(count);
      first = false;
    }
    out += "},\"first_journal\":" + (s.firstJournal.empty() ? "null" : str(s.firstJournal)) +
           ",\"last_journal\":" + (s.lastJournal.empty() ? "null" : str(s.lastJournal)) +
           ",\"journal_events\":" + std::to_string(s.journalEvents) +
           ",\"graph_samples\":" + std::to_string(s.graphSamples) +
           ",\"measurement_slices\":" + std::to_string(s.slices) + ",\"warnings\":[";
    for (size_t i = 0; i < s.warnings.size(); ++i) out += (i ? "," : "") + str(s.warnings[i]);
    out += "]";
  }
  out += ",\"error\":" + (s.error.empty() ? std::string("null") : str(s.error)) + "}\n";
  return out;
}

// A stop's reason: its event name without the measured value that ends it
// ("Перегрев двигателя:[Превышена температура двигателя]   117.00").
std::string StopReason(const std::string& name) {
  size_t end = name.find_last_not_of(' ');
  if (end == std::string::npos) return name;
  const size_t start = name.find_last_of(' ', end);
  if (start == std::string::npos) return name;
  const std::string last = name.substr(start + 1, end - start);
  if (last.find_first_not_of("0123456789.,-+") != std::string::npos ||
      last.find_first_of("0123456789") == std::string::npos) {
    return name.substr(0, end + 1);
  }
  end = name.find_last_not_of(' ', start);
  return end == std::string::npos ? name : name.substr(0, end + 1);
}

TSummary Summarize(TEngine& engine, const std::string& file) {
  TSummary s;
  s.file = file;
  s.kind = KindName(KindOfFile(file));
  SessionContext& ctx = engine.ctx;
  ctx.CloseSession();
  const OpenResult r = OpenSession(engine, file);
  if (!r.ok) {
    std::vector<std::string> lines(r.log.begin(), r.log.end());
    s.error = Join(lines, " ");
    if (s.error.empty()) s.error = "Файл \"" + file + "\" не прочитан";
    ctx.CloseSession();
    return s;
  }
  s.opened = true;
  s.protocol = ctx.iProtocol;
  s.major = ctx.iVersionMajor;
  s.minor = ctx.iVersionMinor;
  s.software = ctx.sSoftwareVersion;
  s.field = ctx.sFieldName;
  s.cluster = ctx.sClusterName;
  s.well = ctx.sWellName;
  s.sessionTime = ctx.sSessionTime;
  s.starts = ctx.Journal.StartCount;
  s.workTime = ctx.Journal.WorkTime;
  s.idleTime = ctx.Journal.IdleTime;
  s.journalEvents = ctx.Journal.Count();
  s.graphSamples = ctx.slGraph.Count();
  s.slices = r.measurementSlices;
  s.warnings = ctx.Load.Warnings;
  // The journal is sorted by time: its ends are the first and last entries.
  for (int i = 0; i < ctx.Journal.Count(); ++i) {
    const TEventData* e = ctx.Journal.GetEvent(i);
    if (!e) continue;
    if (s.firstJournal.empty()) s.firstJournal = DateTimeKey(e->DateTime);
    s.lastJournal = DateTimeKey(e->DateTime);
    if (e->Stop == 1) {  // a motor stop (2 start, 3 power off, 4 power on)
      ++s.stops[StopReason(std::string(e->Name))];
      ++s.stopCount;
    }
  }
  ctx.CloseSession();
  return s;
}

// The session files named: files as given, folders searched recursively for ".xml",
// ".Z4K" and ".Z5K" files (sorted). A folder that cannot be listed gives an error record.
std::vector<TSummary> Collect(const std::vector<std::string>& paths,
                              std::vector<std::string>& files) {
  std::vector<TSummary> unreadable;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
      files.push_back(p);
      continue;
    }
    std::vector<std::string> found;
    try {
      for (const auto& entry :
           fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied)) {
        if (entry.is_regular_file(ec) &&
            KindOfFile(entry.path().string()) != TSessionKind::kUnknown) {
          found.push_back(entry.path().string());
        }
      }
    } catch (const fs::filesystem_error& e) {
      TSummary s;
      s.file = p;
      s.kind = "folder";
      s.error = "Папка \"" + p + "\" не прочитана: " + FileErrorCause(e.code().value());
      unreadable.push_back(s);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return unreadable;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A worker process: reads file indexes from its command pipe and answers each with the
// index, whether it was read without error, the record's length and the record.
struct TWorker {
  pid_t pid = -1;
  int commands = -1;  // parent writes
  int results = -1;   // parent reads
  int current = -1;   // the file index it works on, -1 when idle
  std::string buffer;
};

[[noreturn]] void WorkerMain(TEngine& engine, const std::vector<std::string>& files, TFormat format,
                             int commands, int results) {
  uint32_t index = 0;
  while (ReadAll(commands, &index, sizeof index)) {
    if (index >= files.size()) break;
    const TSummary summary = Summarize(engine, files[index]);
    const std::string record = Format(summary, format);
    const uint32_t header[3] = {index, summary.error.empty() ? 1u : 0u,
                                static_cast<uint32_t>(record.size())};
    if (!WriteAll(results, header, sizeof header) ||
        !WriteAll(results, record.data(), record.size())) {
      break;
    }
  }
  std::cout.flush();
  std::cerr.flush();
  _exit(0);
}

class TPool {
 public:
  TPool(TEngine& engine, const std::vector<std::string>& files, TFormat format, int jobs)
      : engine_(engine), files_(files), format_(format), workers_(static_cast<size_t>(jobs)) {}

  // Runs every file through the workers and hands the records to out in file order.
  // False when a worker could not be started.
  bool Run(const std::function<void(const std::string&)>& out, int& failures) {
    std::vector<std::string> done(files_.size());
    std::vector<bool> ready(files_.size(), false);
    size_t nextOut = 0;
    size_t nextFile = 0;
    auto deliver = [&](size_t index, std::string record) {
      done[index] = std::move(record);
      ready[index] = true;
      while (nextOut < files_.size() && ready[nextOut]) {
        out(done[nextOut]);
        std::string().swap(done[nextOut]);
        ++nextOut;
      }
    };
    auto assign = [&](TWorker& w) {
      // A worker whose pipe broke is replaced once; the file then goes to the next try.
      for (int attempt = 0; attempt < 2 && nextFile < files_.size(); ++attempt) {
        if (w.pid < 0 && !Start(w)) return;
        const uint32_t index = static_cast<uint32_t>(nextFile);
        if (WriteAll(w.commands, &index, sizeof index)) {
          w.current = static_cast<int>(nextFile++);
          return;
        }
        Stop(w);
      }
    };
    for (TWorker& w : workers_) assign(w);
    while (nextOut < files_.size()) {
      std::vector<pollfd> fds;
      std::vector<TWorker*> owners;
      for (TWorker& w : workers_) {
        if (w.current >= 0) {
          fds.push_back({w.results, POLLIN, 0});
          owners.push_back(&w);
        }
      }
      if (fds.empty()) return false;  // no worker could be started
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        TWorker& w = *owners[i];
        char chunk[65536];
        const ssize_t n = read(w.results, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
          w.buffer.append(chunk, static_cast<size_t>(n));
          uint32_t header[3];  // index, read without error, length
          while (w.buffer.size() >= sizeof header) {
            std::memcpy(header, w.buffer.data(), sizeof header);
            if (w.buffer.size() < sizeof header + header[2]) break;
            if (header[0] < files_.size()) {
              if (header[1] == 0) ++failures;
              deliver(header[0], w.buffer.substr(sizeof header, header[2]));
            }
            w.buffer.erase(0, sizeof header + header[2]);
            w.current = -1;
            assign(w);
          }
          continue;
        }
        // The worker died on its file: that file gets a record saying so, and a new
        // worker takes the rest.
        const int signal = Stop(w);
        TSummary s;
        s.file = files_[static_cast<size_t>(w.current)];
        s.kind = KindName(KindOfFile(s.file));
        s.error = "Файл \"" + s.file + "\" не прочитан: чтение завершилось аварийно" +
                  (signal > 0 ? " (сигнал " + std::to_string(signal) + ")" : std::string());
        ++failures;
        const size_t index = static_cast<size_t>(w.current);
        w.current = -1;
        deliver(index, Format(s, format_));
        assign(w);
      }
    }
    for (TWorker& w : workers_) Stop(w);
    return true;
  }

 private:
  bool Start(TWorker& w) {
    int commands[2], results[2];
    if (pipe(commands) != 0) return false;
    if (pipe(results) != 0) {
      close(commands[0]);
      close(commands[1]);
      return false;
    }
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) {
      for (int fd : {commands[0], commands[1], results[0], results[1]}) close(fd);
      return false;
    }
    if (pid == 0) {
      // Only its own pipe ends: a sibling's ends held here would hide its death.
      for (TWorker& other : workers_) {
        if (other.commands >= 0) close(other.commands);
        if (other.results >= 0) close(other.results);
      }
      close(commands[1]);
      close(results[0]);
      WorkerMain(engine_, files_, format_, commands[0], results[1]);
    }
    close(commands[0]);
    close(results[1]);
    w.pid = pid;
    w.commands = commands[1];
    w.results = results[0];
    w.buffer.clear();
    return true;
  }

  // Closes the worker's pipes and waits for it; the signal that ended it, or 0.
  int Stop(TWorker& w) {
    if (w.pid < 0) return 0;
    close(w.commands);
    close(w.results);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    w = TWorker{};
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  TEngine& engine_;
  const std::vector<std::string>& files_;
  TFormat format_;
  std::vector<TWorker> workers_;
};

int Run(SessionContext&, const CommandArgs& args) {
  TFormat format;
  const std::string name = args.Option("format");
  if (name == "jsonl") {
    format = TFormat::kJsonl;
  } else if (name == "csv") {
    format = TFormat::kCsv;
  } else if (name.empty()) {
    return UsageError(args, "не указан --format (jsonl или csv)");
  } else {
    return BadValue(args, "format", "jsonl или csv");
  }
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (args.Has("jobs")) {
    const std::string text = args.Option("jobs");
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < 1 || n > 256) {
      return BadValue(args, "jobs", "целое число от 1 до 256");
    }
    jobs = static_cast<int>(n);
  }

  std::vector<std::string> files;
  std::vector<TSummary> unreadable = Collect(args.positional, files);
  if (files.empty() && unreadable.empty()) {
    std::cerr << "kalmet-cli summary: файлов сеансов (.xml, .Z4K, .Z5K) не найдено\n";
    return kExitReadFailed;
  }
  // Started once here; the workers inherit the started engine.
  TEngine engine;
  if (!StartEngine(engine, args)) return kExitReadFailed;

  std::string out;
  auto flush = [&](bool force) {
    if (force || out.size() > (1u << 16)) {
      std::cout << out;
      std::cout.flush();
      out.clear();
    }
  };
  if (format == TFormat::kCsv) {
    out += Join(std::vector<std::string>(std::begin(kColumns), std::end(kColumns)), ",") + "\n";
  }
  int failures = static_cast<int>(unreadable.size());
  for (const TSummary& s : unreadable) out += Format(s, format);

  // A worker that dies must not take the run with it through a write to its pipe.
  signal(SIGPIPE, SIG_IGN);
  TPool pool(engine, files, format, std::min<int>(jobs, static_cast<int>(files.size())));
  const bool ran = files.empty() || pool.Run(
                                        [&](const std::string& record) {
                                          out += record;
                                          flush(false);
                                        },
                                        failures);
  flush(true);
  if (!ran) {
    std::cerr << "kalmet-cli summary: не удалось запустить процессы чтения: "
              << std::strerror(errno) << "\n";
    return kExitReadFailed;
  }
  return failures > 0 ? kExitReadFailed : kExitOk;
}

const bool registered = RegisterCommand(
    {.name = "summary",
     .synopsis = "summary ПАПКА|ФАЙЛ… --format jsonl|csv [--jobs N]",
     .summary = "по записи на сеанс: имена, счётчики, остановы по причинам, ошибки чтения",
     .files = -1,
     .valueOptions = {"format", "jobs"},
     .run = Run});

}  // namespace
}  // namespace kalmet::cli
