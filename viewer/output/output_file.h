// An output file (workbook, PDF) written whole or not at all: the writer fills a temporary
// file beside the target, and only a complete file is flushed to disk and renamed over the
// target. A failure, a stop asked by the user or a terminating signal leaves the target
// and its folder as they were. A symbolic link given as the target is written through:
// the file it names is replaced and the link kept.
#pragma once

#include <stdexcept>
#include <string>

namespace kalmet {

// The output could not be written; the text names the file and the cause, in Russian.
class TExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output was stopped through its progress callback; nothing was written.
class TOutputCancelled : public std::runtime_error {
 public:
  TOutputCancelled() : std::runtime_error("Запись прервана.") {}
};

class TOutputFile {
 public:
  // The one line that refuses `target` when it is the session file `input` itself: the
  // same path, a hard link to it (same device and inode) or a symbolic link to it. Empty
  // when the target may be written. Every output asks this before it writes anything.
  static std::string InputRefusal(const std::string& input, const std::string& target);

  // Creates the temporary file beside the file the target names. Throws TExportError
  // (the target is a folder, its folder is missing, read-only or full, ...).
  explicit TOutputFile(std::string target);
  // Without Commit the temporary file is removed.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // The target as given (messages name it).
  const std::string& Target() const { return target_; }
  // Where the writer writes.
  const std::string& TempName() const { return tempName_; }

  // Flushes the temporary file to disk and renames it over the target. Throws
  // TExportError; the target is then left as it was.
  void Commit();
  // Removes the temporary file now (the target stays as it was).
  void Discard();

  // Throws TExportError: "Не удалось записать файл "<target>". <cause>."
  [[noreturn]] void Fail(const std::string& cause) const;
  // Why writing the temporary file failed when the writer could not say (a PDF found
  // incomplete): a probe write at its end tells a full disk, a quota or an I/O error.
  std::string ProbeCause() const;

  // On SIGINT, SIGTERM and SIGHUP the temporary files of unfinished outputs are removed
  // and the program ends by that signal. Called once at start by each program.
  static void RemoveOnSignals();

 private:
  std::string target_;
  std::string resolved_;  // the file the target names, symbolic links followed
  std::string tempName_;
  int slot_ = -1;  // the temporary name's slot in the table the signal handler reads
};

// "Не удалось записать файл "name". cause."
std::string ExportFailureText(const std::string& fileName, const std::string& cause);
// The Russian cause of a failed write or file creation by its errno value ("Нет места на
// диске", "Диск защищён от записи", ...), without a final full stop.
std::string WriteErrorCause(int error);

}  // namespace kalmet
