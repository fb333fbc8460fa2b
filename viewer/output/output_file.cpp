#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "session/delphi_text.h"
#include "session/file_error.h"

namespace kalmet {
namespace fs = std::filesystem;
namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary names of unfinished outputs, for the signal handler: a slot is claimed,
// filled, then marked ready; the handler removes only ready ones. Plain characters and
// lock-free atomics, so that the handler may read them.
struct TTempSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 ready
  char path[4096];
};
TTempSlot g_temps[16];
static_assert(std::atomic<int>::is_always_lock_free);

int Register(const std::string& path) {
  if (path.size() >= sizeof(TTempSlot::path)) return -1;
  for (int i = 0; i < static_cast<int>(std::size(g_temps)); ++i) {
    int expected = 0;
    if (!g_temps[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(g_temps[i].path, path.c_str(), path.size() + 1);
    g_temps[i].state.store(2);
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0) g_temps[slot].state.store(0);
}

extern "C" void RemoveTemporaries(int signal) {
  for (TTempSlot& s : g_temps) {
    if (s.state.load() == 2) ::unlink(s.path);
  }
  // The handler was reset to the default action on entry: raised again once this returns,
  // the signal ends the program as it would have without the handler.
  ::raise(signal);
}

// Terminating signals held back while a temporary file is created and registered, so
// that none can leave it behind unregistered.
class TSignalsHeld {
 public:
  TSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kTerminatingSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~TSignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The file a path names: a symbolic link in its last part is followed (to its end, also
// when that file does not exist yet), so that writing replaces the file and keeps the link.
fs::path FollowLinks(fs::path p, int* error) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  *error = ELOOP;
  return p;
}

// Permission bits for a new output: those of the file it replaces, else the ordinary ones
// of a new file (a temporary file is created private).
mode_t OutputMode(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ExportFailureText(const std::string& fileName, const std::string& cause) {
  std::string text = "Не удалось записать файл \"" + fileName + "\". " + cause;
  if (text.back() != '.') text += '.';
  return text;
}

std::string WriteErrorCause(int error) {
  switch (error) {
    case ENOSPC:
      return "Нет места на диске";
    case EDQUOT:
      return "Превышена дисковая квота";
    case EROFS:
      return "Диск доступен только для чтения";
    case EACCES:
    case EPERM:
      return "Нет доступа на запись";
    case ENOENT:
    case ENOTDIR:
      return "Папка не найдена";
    case EFBIG:
      return "Файл слишком велик";
    case EIO:
      return "Ошибка ввода-вывода при записи файла";
    case EBUSY:
    case ETXTBSY:
      return "Файл занят";
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return FileErrorCause(error);
    default:
      return Format("Ошибка записи файла (код %d)", error);
  }
}

std::string TOutputFile::InputRefusal(const std::string& input, const std::string& target) {
  struct stat in {
  }, out{};
  if (input.empty() || target.empty()) return {};
  // stat follows symbolic links; the same device and inode is the same file, whatever
  // the names.
  if (::stat(input.c_str(), &in) != 0 || ::stat(target.c_str(), &out) != 0) return {};
  if (in.st_dev != out.st_dev || in.st_ino != out.st_ino) return {};
  return "Нельзя записать в файл \"" + target + "\": это файл сеанса \"" + input + "\".";
}

TOutputFile::TOutputFile(std::string target) : target_(std::move(target)) {
  const fs::path given(target_);
  if (given.filename().empty()) Fail("Не указано имя файла");
  int error = 0;
  const fs::path file = FollowLinks(given, &error);
  if (error) Fail(FileErrorCause(error));
  std::error_code ec;
  if (fs::is_directory(file, ec)) Fail("Это папка, а не файл");
  resolved_ = file.string();
  // Beside the file it replaces, so that the rename stays on one disk.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const mode_t mode = OutputMode(file);
  {
    const TSignalsHeld held;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) Fail(WriteErrorCause(errno));
    ::fchmod(fd, mode);
    ::close(fd);
    tempName_ = pattern;
    slot_ = Register(tempName_);
  }
}

TOutputFile::~TOutputFile() {
  Discard();
}

void TOutputFile::Discard() {
  if (tempName_.empty()) return;
  ::unlink(tempName_.c_str());
  Unregister(slot_);
  slot_ = -1;
  tempName_.clear();
}

void TOutputFile::Fail(const std::string& cause) const {
  throw TExportError(ExportFailureText(target_, cause));
}

void TOutputFile::Commit() {
  // On disk before it takes the target's place: a failed write-back shows here, and a
  // crash right after the rename cannot leave an empty target.
  const int fd = ::open(tempName_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(WriteErrorCause(errno));
  const int synced = ::fsync(fd);
  const int syncError = errno;
  ::close(fd);
  if (synced != 0) Fail(WriteErrorCause(syncError));
  if (::rename(tempName_.c_str(), resolved_.c_str()) != 0) Fail(WriteErrorCause(errno));
  // The name is gone: the slot is freed after the rename, never before it.
  Unregister(slot_);
  slot_ = -1;
  tempName_.clear();
  const fs::path folder = fs::path(resolved_).parent_path();
  if (const int dir =
          ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::string TOutputFile::ProbeCause() const {
  const int fd = ::open(tempName_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return WriteErrorCause(errno);
  static const char kZeros[4096] = {};
  int error = 0;
  for (int i = 0; i < 16 && !error; ++i) {
    if (::write(fd, kZeros, sizeof kZeros) < 0) error = errno;
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  return error ? WriteErrorCause(error) : "Файл записан не полностью";
}

void TOutputFile::RemoveOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaries;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kTerminatingSignals) sigaddset(&action.sa_mask, s);
  for (int s : kTerminatingSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace kalmet
