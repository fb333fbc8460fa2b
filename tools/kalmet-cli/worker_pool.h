// Worker processes for commands that read many session files. The journal library and the
// readers keep process-wide state, so files are read in forked processes rather than
// threads; a worker reads one file after another with the engine its parent started.
//
// The parent trusts nothing a worker sends: every message is checked against the file the
// worker was given and every length against a bound, and a worker that dies, or breaks
// the exchange, is replaced. Each file gets exactly one record stream, handed on in file
// order: the worker's own, or the one the parent makes for a file whose reading was cut
// short. A worker that dies between two files costs no record; the file it had been given
// but not begun goes to another worker.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmet::cli {

class TWorkerPool {
 public:
  // Hands one piece of a file's records to the parent; false when the parent is gone.
  using TEmit = std::function<bool(std::string_view piece)>;

  struct TCallbacks {
    // In a worker: reads file number index and writes its records through emit (in any
    // number of pieces); false when the file could not be read (its records say why).
    std::function<bool(size_t index, const TEmit& emit)> work;
    // In the parent: the records of a file whose reading was cut short; cause is a
    // Russian text such as "принудительное завершение (SIGKILL)".
    std::function<std::string(size_t index, const std::string& cause)> lost;
    // In the parent: the records of each file, once, in file order.
    std::function<void(size_t index, std::string_view records)> deliver;
    // In the parent: a worker ended abnormally, while reading file (when it had begun
    // one) or between two files.
    std::function<void(const std::string& cause, std::optional<size_t> file)> workerDied;
  };

  struct TOptions {
    int jobs = 1;
    // The most bytes a file's records may take; a worker that sends more is stopped and
    // the file gets the lost record.
    size_t maxFileBytes = size_t{1} << 20;
    // When not 0, no file is handed out this many files or more past the first file not
    // yet delivered while another worker is busy: the records that wait for a slow file
    // are bounded by the window, not by the number of files.
    size_t maxAhead = 0;
  };

  struct TResult {
    // Files that were not read without error: failed in the worker, or cut short.
    int failures = 0;
    // Workers that ended abnormally, on a file or between two files.
    int deaths = 0;
  };

  TWorkerPool(TOptions options, TCallbacks callbacks);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Reads files 0 to count-1; returns when every file's records have been delivered.
  TResult Run(size_t count);

  // Why a process ended, from its wait status: the signal's Russian name with its
  // symbol ("нарушение доступа к памяти (SIGSEGV)"), or the exit code.
  static std::string EndText(int status);

  // The bound of one message's payload; longer pieces are split.
  static constexpr size_t kMaxPiece = 64 * 1024;
  // A file handed out this many times to workers that died before beginning it gets the
  // lost record instead of another try.
  static constexpr int kMaxHandOuts = 3;

 private:
  struct TWorker {
    pid_t pid = -1;
    int commands = -1;       // the parent writes file numbers
    int results = -1;        // the parent reads messages
    ptrdiff_t current = -1;  // the file handed to it, -1 when idle
    bool started = false;    // it said it began the current file
    std::string in;          // bytes of messages not yet complete
    std::string records;     // the current file's records so far
  };

  bool Start(TWorker& w);
  [[noreturn]] void WorkerMain(int commands, int results);
  void Assign(TWorker& w);
  void Receive(TWorker& w);
  bool ParseMessages(TWorker& w);
  void Complete(size_t index, std::string records, bool ok);
  // The worker ended (breach: the parent stops it for breaking the exchange): its file
  // gets the lost record or goes to another worker, and a new worker takes its place.
  void Ended(TWorker& w, const char* breach);
  // Closes the worker's pipes and waits for it (killing it first when asked); the status.
  int Reap(TWorker& w, bool kill);
  void LoseRemaining(const std::string& cause);

  TOptions options_;
  TCallbacks callbacks_;
  size_t count_ = 0;
  std::vector<TWorker> workers_;
  std::vector<size_t> pending_;    // files not yet handed out, the next one last
  std::vector<int> handOuts_;      // per file: workers that died before beginning it
  std::vector<std::string> done_;  // records waiting for an earlier file
  std::vector<bool> ready_;
  size_t nextOut_ = 0;
  TResult result_;
};

}  // namespace kalmet::cli
