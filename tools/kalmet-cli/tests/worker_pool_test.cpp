// The worker pool: every file's records exactly once and in file order, whatever its
// workers do: fail a file, die on one (by a signal or an exit), die between two files,
// or send more than they may.
#include "worker_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kalmet::cli {
namespace {

std::string Record(size_t index) {
  return "record " + std::to_string(index) + "\n";
}

std::string Lost(size_t index, const std::string& cause) {
  return "lost " + std::to_string(index) + ": " + cause + "\n";
}

struct PoolRun {
  std::vector<size_t> order;
  std::vector<std::string> records;
  std::vector<std::pair<std::string, std::optional<size_t>>> deaths;
  TWorkerPool::TResult result;
};

// Runs count files through a pool whose workers do what work says.
PoolRun RunPool(size_t count, int jobs, std::function<bool(size_t, const TWorkerPool::TEmit&)> work,
                size_t maxFileBytes = size_t{1} << 20) {
  PoolRun run;
  TWorkerPool::TCallbacks callbacks;
  callbacks.work = std::move(work);
  callbacks.lost = Lost;
  callbacks.deliver = [&](size_t index, std::string_view records) {
    run.order.push_back(index);
    run.records.emplace_back(records);
  };
  callbacks.workerDied = [&](const std::string& cause, std::optional<size_t> file) {
    run.deaths.emplace_back(cause, file);
  };
  TWorkerPool pool({.jobs = jobs, .maxFileBytes = maxFileBytes}, std::move(callbacks));
  run.result = pool.Run(count);
  return run;
}

std::vector<size_t> Indexes(size_t count) {
  std::vector<size_t> all(count);
  for (size_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

TEST(WorkerPool, EveryFileOnceInFileOrderWithFailuresAndLongRecords) {
  // Files of uneven cost finish out of order; file 9's records span several messages.
  const std::string longRecord(3 * TWorkerPool::kMaxPiece + 17, 'x');
  const PoolRun run = RunPool(40, 3, [&](size_t i, const TWorkerPool::TEmit& emit) {
    if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (i == 9) emit(longRecord);
    emit(Record(i));
    return i % 7 != 0;
  });
  ASSERT_EQ(run.order, Indexes(40));
  for (size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(run.records[i], (i == 9 ? longRecord : "") + Record(i)) << i;
  }
  EXPECT_EQ(run.result.failures, 6);  // 0, 7, 14, 21, 28, 35
  EXPECT_EQ(run.result.deaths, 0);
  EXPECT_TRUE(run.deaths.empty());
  EXPECT_EQ(RunPool(0, 2, nullptr).order.size(), 0u);
}

TEST(WorkerPool, AWorkerThatDiesOnAFileCostsThatFileOnlyAndIsReplaced) {
  struct Case {
    const char* name;
    int jobs;
    std::function<void()> die;
    const char* cause;
  };
  auto bySignal = [](int signal) {
    return [signal] {
      ::signal(signal, SIG_DFL);  // a sanitizer's handler would turn it into an exit
      raise(signal);
    };
  };
  const Case cases[] = {
      {"SIGKILL", 2, bySignal(SIGKILL), "принудительное завершение (SIGKILL)"},
      {"SIGSEGV", 2, bySignal(SIGSEGV), "нарушение доступа к памяти (SIGSEGV)"},
      {"SIGTERM", 3, bySignal(SIGTERM), "запрос завершения (SIGTERM)"},
      {"SIGABRT, the only worker", 1, bySignal(SIGABRT), "аварийная остановка (SIGABRT)"},
      {"exit code", 2, [] { _exit(3); }, "процесс завершился с кодом 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PoolRun run = RunPool(12, c.jobs, [&](size_t i, const TWorkerPool::TEmit& emit) {
      if (i == 5) {
        emit("part of the records, never delivered\n");
        c.die();
      }
      emit(Record(i));
      return true;
    });
    ASSERT_EQ(run.order, Indexes(12));
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(run.records[i], i == 5 ? Lost(5, c.cause) : Record(i)) << i;
    }
    EXPECT_EQ(run.result.failures, 1);
    EXPECT_EQ(run.result.deaths, 1);
    ASSERT_EQ(run.deaths.size(), 1u);
    EXPECT_EQ(run.deaths[0].first, c.cause);
    EXPECT_EQ(run.deaths[0].second, std::optional<size_t>(5));
  }
}

TEST(WorkerPool, AWorkerThatDiesBetweenFilesCostsNoRecordButIsTold) {
  // File 0's worker is idle when its timer kills it; file 1 is held back until that
  // worker is gone, so the death falls between two files.
  int pidPipe[2];
  ASSERT_EQ(pipe(pidPipe), 0);
  const PoolRun run = RunPool(2, 2, [&](size_t i, const TWorkerPool::TEmit& emit) {
    if (i == 0) {
      const pid_t self = getpid();
      if (write(pidPipe[1], &self, sizeof self) != sizeof self) return false;
      itimerval timer{};
      timer.it_value.tv_usec = 500 * 1000;
      setitimer(ITIMER_REAL, &timer, nullptr);  // SIGALRM ends the process
    } else {
      pid_t other = 0;
      if (read(pidPipe[0], &other, sizeof other) != sizeof other) return false;
      for (int waited = 0; kill(other, 0) == 0 || errno != ESRCH; ++waited) {
        if (waited > 2000) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    emit(Record(i));
    return true;
  });
  close(pidPipe[0]);
  close(pidPipe[1]);
  ASSERT_EQ(run.order, Indexes(2));
  EXPECT_EQ(run.records[0], Record(0));
  EXPECT_EQ(run.records[1], Record(1));
  EXPECT_EQ(run.result.failures, 0);
  EXPECT_EQ(run.result.deaths, 1);
  ASSERT_EQ(run.deaths.size(), 1u);
  EXPECT_EQ(run.deaths[0].first, "сигнал таймера (SIGALRM)");
  EXPECT_EQ(run.deaths[0].second, std::nullopt);
}

TEST(WorkerPool, AWorkerThatSendsMoreThanAFileMayIsStopped) {
  const PoolRun run = RunPool(
      6, 2,
      [&](size_t i, const TWorkerPool::TEmit& emit) {
        // File 3 keeps sending: the parent must stop it rather than gather it all.
        if (i == 3) {
          while (emit(std::string(4096, 'y'))) {
          }
          return true;
        }
        emit(Record(i));
        return true;
      },
      1000);
  ASSERT_EQ(run.order, Indexes(6));
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(run.records[i], i == 3 ? Lost(3, "процесс чтения нарушил обмен данными") : Record(i))
        << i;
  }
  EXPECT_EQ(run.result.failures, 1);
  EXPECT_EQ(run.result.deaths, 1);
}

TEST(WorkerPool, TheWindowHoldsFilesBackWhileASlowFileIsRead) {
  // Each worker notes when it begins and ends a file in a shared log (appends of one
  // line are whole). File 0 is slow: no file four or more past it may begin before it
  // is done, however fast the others go, and those within the window go on meanwhile.
  char path[] = "/tmp/worker_pool_window_XXXXXX";
  const int log = mkstemp(path);
  ASSERT_GE(log, 0);
  unlink(path);
  auto note = [&](const char* what, size_t i) {
    const std::string line = std::string(what) + " " + std::to_string(i) + "\n";
    EXPECT_EQ(write(log, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  std::vector<size_t> order;
  TWorkerPool::TCallbacks callbacks;
  callbacks.work = [&](size_t i, const TWorkerPool::TEmit& emit) {
    note("begin", i);
    // File 0 ends once file 3 has (or after 20 s): the files within the window go on.
    for (int wait = 0; i == 0 && wait < 2000; ++wait) {
      std::string text(4096, '\0');
      text.resize(static_cast<size_t>(std::max<ssize_t>(0, pread(log, text.data(), 4096, 0))));
      if (text.find("end 3\n") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    note("end", i);
    return emit(Record(i));
  };
  callbacks.lost = Lost;
  callbacks.deliver = [&](size_t index, std::string_view) { order.push_back(index); };
  TWorkerPool pool({.jobs = 3, .maxAhead = 4}, std::move(callbacks));
  const TWorkerPool::TResult result = pool.Run(30);
  EXPECT_EQ(order, Indexes(30));
  EXPECT_EQ(result.failures, 0);

  std::string text(4096, '\0');
  text.resize(static_cast<size_t>(pread(log, text.data(), text.size(), 0)));
  close(log);
  const size_t slowDone = text.find("end 0\n");
  ASSERT_NE(slowDone, std::string::npos);
  for (size_t i = 4; i < 30; ++i) {
    const size_t begin = text.find("begin " + std::to_string(i) + "\n");
    ASSERT_NE(begin, std::string::npos) << i;
    EXPECT_GT(begin, slowDone) << "file " << i << " began while file 0 was read";
  }
  // Within the window the other workers went on.
  EXPECT_LT(text.find("end 3\n"), slowDone);
}

}  // namespace
}  // namespace kalmet::cli
