#include "worker_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define KALMET_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALMET_LEAK_CHECK 1
#endif
#endif
#ifdef KALMET_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace kalmet::cli {
namespace {

// A message from a worker: this header, then length bytes of payload.
struct THeader {
  uint32_t index;
  uint32_t type;
  uint32_t length;
};

enum TMessage : uint32_t {
  kStarted = 1,  // began the file it was given (no payload)
  kPiece = 2,    // records of the file (1 to kMaxPiece bytes)
  kDone = 3,     // the file is read (no payload)
  kFailed = 4,   // the file could not be read; its records say why (no payload)
};

// A worker exits with this code when the leak checker of a sanitizer build found leaks.
constexpr int kLeakExitCode = 23;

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

bool Send(int fd, uint32_t index, TMessage type, std::string_view payload = {}) {
  const THeader header{index, type, static_cast<uint32_t>(payload.size())};
  return WriteAll(fd, &header, sizeof header) && WriteAll(fd, payload.data(), payload.size());
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGKILL:
      return "принудительное завершение (SIGKILL)";
    case SIGSEGV:
      return "нарушение доступа к памяти (SIGSEGV)";
    case SIGTERM:
      return "запрос завершения (SIGTERM)";
    case SIGABRT:
      return "аварийная остановка (SIGABRT)";
    case SIGBUS:
      return "ошибка шины (SIGBUS)";
    case SIGFPE:
      return "арифметическая ошибка (SIGFPE)";
    case SIGILL:
      return "недопустимая инструкция (SIGILL)";
    case SIGINT:
      return "прерывание с клавиатуры (SIGINT)";
    case SIGQUIT:
      return "выход с клавиатуры (SIGQUIT)";
    case SIGHUP:
      return "обрыв связи с терминалом (SIGHUP)";
    case SIGPIPE:
      return "запись в закрытый канал (SIGPIPE)";
    case SIGALRM:
      return "сигнал таймера (SIGALRM)";
    case SIGXCPU:
      return "превышен предел времени процессора (SIGXCPU)";
    case SIGXFSZ:
      return "превышен предел размера файла (SIGXFSZ)";
    case SIGSYS:
      return "недопустимый системный вызов (SIGSYS)";
    case SIGUSR1:
      return "пользовательский сигнал 1 (SIGUSR1)";
    case SIGUSR2:
      return "пользовательский сигнал 2 (SIGUSR2)";
    default:
      return nullptr;
  }
}

}  // namespace

TWorkerPool::TWorkerPool(TOptions options, TCallbacks callbacks)
    : options_(options), callbacks_(std::move(callbacks)) {}

TWorkerPool::~TWorkerPool() {
  for (TWorker& w : workers_) Reap(w, true);
}

std::string TWorkerPool::EndText(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (const char* name = SignalName(signal)) return name;
    return "сигнал " + std::to_string(signal);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kLeakExitCode) {
    return "найдены утечки памяти (код выхода " + std::to_string(kLeakExitCode) + ")";
  }
  if (WIFEXITED(status)) return "процесс завершился с кодом " + std::to_string(WEXITSTATUS(status));
  return "процесс завершился";
}

TWorkerPool::TResult TWorkerPool::Run(size_t count) {
  count_ = count;
  pending_.clear();
  for (size_t i = count; i > 0; --i) pending_.push_back(i - 1);
  handOuts_.assign(count, 0);
  done_.assign(count, {});
  ready_.assign(count, false);
  nextOut_ = 0;
  result_ = {};
  if (count == 0) return result_;

  // A worker that dies must not take the parent with it through a write to its pipe.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);

  const size_t jobs = std::min(static_cast<size_t>(std::max(options_.jobs, 1)), count);
  workers_.assign(jobs, TWorker{});
  for (TWorker& w : workers_) {
    if (Start(w)) Assign(w);
  }
  std::vector<pollfd> fds;
  std::vector<TWorker*> owners;
  while (nextOut_ < count_) {
    fds.clear();
    owners.clear();
    // Idle workers are watched too: one that dies between two files is told.
    for (TWorker& w : workers_) {
      if (w.pid > 0) {
        fds.push_back({w.results, POLLIN, 0});
        owners.push_back(&w);
      }
    }
    if (fds.empty()) {
      // No worker runs: the remaining files need a new one.
      if (!pending_.empty() && Start(workers_.front())) {
        Assign(workers_.front());
        continue;
      }
      LoseRemaining(std::string("не удалось запустить процесс чтения: ") + std::strerror(errno));
      break;
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      // Nothing more can be heard from the workers: their files are lost with the rest.
      const std::string cause =
          std::string("ошибка ожидания процессов чтения: ") + std::strerror(errno);
      for (TWorker& w : workers_) {
        const ptrdiff_t current = w.current;
        Reap(w, true);
        if (current >= 0) pending_.push_back(static_cast<size_t>(current));
      }
      LoseRemaining(cause);
      break;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents != 0 && owners[i]->pid > 0) Receive(*owners[i]);
    }
  }

  // Every file is delivered: idle workers are told to stop by the end of their pipe.
  for (TWorker& w : workers_) {
    if (w.pid < 0) continue;
    const int status = Reap(w, false);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      ++result_.deaths;
      if (callbacks_.workerDied) callbacks_.workerDied(EndText(status), std::nullopt);
    }
  }
  workers_.clear();
  sigaction(SIGPIPE, &previous, nullptr);
  return result_;
}

bool TWorkerPool::Start(TWorker& w) {
  int commands[2], results[2];
  if (pipe(commands) != 0) return false;
  if (pipe(results) != 0) {
    const int error = errno;
    close(commands[0]);
    close(commands[1]);
    errno = error;
    return false;
  }
  // Output buffered now would be written twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    for (int fd : {commands[0], commands[1], results[0], results[1]}) close(fd);
    errno = error;
    return false;
  }
  if (pid == 0) {
    // Only its own pipe ends: a sibling's ends held here would hide the sibling's death.
    for (TWorker& other : workers_) {
      if (other.commands >= 0) close(other.commands);
      if (other.results >= 0) close(other.results);
    }
    close(commands[1]);
    close(results[0]);
    WorkerMain(commands[0], results[1]);
  }
  close(commands[0]);
  close(results[1]);
  w = TWorker{};
  w.pid = pid;
  w.commands = commands[1];
  w.results = results[0];
  return true;
}

void TWorkerPool::WorkerMain(int commands, int results) {
  uint32_t index = 0;
  int code = 0;
  while (ReadAll(commands, &index, sizeof index)) {
    if (index >= count_ || !Send(results, index, kStarted)) {
      code = 1;
      break;
    }
    const TEmit emit = [&](std::string_view piece) {
      while (!piece.empty()) {
        const std::string_view part = piece.substr(0, kMaxPiece);
        if (!Send(results, index, kPiece, part)) return false;
        piece.remove_prefix(part.size());
      }
      return true;
    };
    const bool ok = callbacks_.work(index, emit);
    if (!Send(results, index, ok ? kDone : kFailed)) {
      code = 1;
      break;
    }
  }
#ifdef KALMET_LEAK_CHECK
  // _exit skips the sanitizer's check at exit; the worker's files are checked here.
  if (code == 0 && __lsan_do_recoverable_leak_check() != 0) code = kLeakExitCode;
#endif
  std::cout.flush();
  std::cerr.flush();
  _exit(code);
}

void TWorkerPool::Assign(TWorker& w) {
  if (w.pid < 0 || w.current >= 0 || pending_.empty()) return;
  const size_t index = pending_.back();
  if (options_.maxAhead > 0 && index >= nextOut_ + options_.maxAhead &&
      std::any_of(workers_.begin(), workers_.end(),
                  [](const TWorker& other) { return other.current >= 0; })) {
    return;  // a busy worker's file, once delivered, lets this one go on
  }
  pending_.pop_back();
  w.current = static_cast<ptrdiff_t>(index);
  w.started = false;
  w.records.clear();
  // A failed write means the worker is gone; the end of its pipe says so next, and the
  // file, never begun, goes to another worker.
  const uint32_t number = static_cast<uint32_t>(index);
  WriteAll(w.commands, &number, sizeof number);
}

void TWorkerPool::Receive(TWorker& w) {
  char chunk[65536];
  const ssize_t n = read(w.results, chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n > 0) {
    w.in.append(chunk, static_cast<size_t>(n));
    if (!ParseMessages(w)) Ended(w, "процесс чтения нарушил обмен данными");
    return;
  }
  Ended(w, nullptr);
}

bool TWorkerPool::ParseMessages(TWorker& w) {
  size_t pos = 0;
  while (w.in.size() - pos >= sizeof(THeader)) {
    THeader h;
    std::memcpy(&h, w.in.data() + pos, sizeof h);
    if (w.current < 0 || h.index != static_cast<size_t>(w.current)) return false;
    const size_t body = w.in.size() - pos - sizeof h;
    if (h.type == kStarted) {
      if (w.started || h.length != 0) return false;
      w.started = true;
    } else if (h.type == kPiece) {
      if (!w.started || h.length == 0 || h.length > kMaxPiece ||
          w.records.size() + h.length > options_.maxFileBytes) {
        return false;
      }
      if (body < h.length) break;  // the rest of the piece is still on its way
      w.records.append(w.in, pos + sizeof h, h.length);
    } else if (h.type == kDone || h.type == kFailed) {
      if (!w.started || h.length != 0) return false;
      const size_t index = static_cast<size_t>(w.current);
      w.current = -1;
      w.started = false;
      Complete(index, std::move(w.records), h.type == kDone);
      w.records.clear();
      Assign(w);
    } else {
      return false;
    }
    pos += sizeof h + h.length;
  }
  w.in.erase(0, pos);
  return true;
}

void TWorkerPool::Complete(size_t index, std::string records, bool ok) {
  if (!ok) ++result_.failures;
  done_[index] = std::move(records);
  ready_[index] = true;
  while (nextOut_ < count_ && ready_[nextOut_]) {
    callbacks_.deliver(nextOut_, done_[nextOut_]);
    std::string().swap(done_[nextOut_]);
    ++nextOut_;
  }
  // Workers held back by the window go on.
  if (options_.maxAhead > 0) {
    for (TWorker& idle : workers_) Assign(idle);
  }
}

void TWorkerPool::Ended(TWorker& w, const char* breach) {
  const ptrdiff_t current = w.current;
  const bool started = w.started;
  const int status = Reap(w, breach != nullptr);
  const std::string cause = breach ? std::string(breach) : EndText(status);
  ++result_.deaths;
  std::optional<size_t> file;
  if (current >= 0) {
    const size_t index = static_cast<size_t>(current);
    if (started || ++handOuts_[index] >= kMaxHandOuts) {
      file = index;
      Complete(index, callbacks_.lost(index, cause), false);
    } else {
      pending_.push_back(index);  // never begun: the next worker takes it first
    }
  }
  if (callbacks_.workerDied) callbacks_.workerDied(cause, file);
  if (!pending_.empty() && Start(w)) Assign(w);
}

int TWorkerPool::Reap(TWorker& w, bool kill) {
  if (w.pid < 0) return 0;
  if (kill) ::kill(w.pid, SIGKILL);
  close(w.commands);
  close(w.results);
  int status = 0;
  while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  w = TWorker{};
  return status;
}

void TWorkerPool::LoseRemaining(const std::string& cause) {
  while (!pending_.empty()) {
    const size_t index = pending_.back();
    pending_.pop_back();
    Complete(index, callbacks_.lost(index, cause), false);
  }
}

}  // namespace kalmet::cli
