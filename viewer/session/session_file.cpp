/*
 * Picks and runs the session reader for a file and turns each way it can fail into one text for
 * the user. ReadSessionFile resets ctx.Load, checks the file with SessionFileCause, dispatches on
 * KindOfFile to the XML, Z4K or Z5K loader, and then judges ctx.Load. A false result or no values
 * ends in Fail, while a cut only adds a warning. Fail logs and throws TSessionError with
 * OpenFailureText, so its wording matches SessionFileProblem.
 */
#include "session/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "session/binary_session.h"
#include "session/delphi_text.h"
#include "session/file_error.h"
#include "session/file_log.h"
#include "session/session_error.h"
#include "session/xml_session.h"

namespace kalmet {
namespace {

// Why the file cannot be read at all, or empty when it can be opened for reading.
std::string FileCause(const std::string& fileName) {
  // stat follows symbolic links, so a link to a regular file passes as a regular file.
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return FileErrorCause(errno);
  if (S_ISDIR(st.st_mode)) return "Это папка, а не файл сеанса";
  // A device or a pipe could be endless or block the window.
  if (!S_ISREG(st.st_mode)) return "Это не обычный файл";
  // Opening and closing at once shows an unreadable regular file here, with errno's cause, instead
  // of as a failure inside a reader.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileErrorCause(errno);
  ::close(fd);
  return {};
}

// Every rejection passes through here, so the logged line and the thrown text are identical.
[[noreturn]] void Fail(const std::string& fileName, const std::string& cause) {
  const std::string text = OpenFailureText(fileName, cause);
  WriteLog("[ReadSessionFile] " + text);
  throw TSessionError(text);
}

// A warning is logged and kept for the user, and the load goes on.
void Warn(SessionContext& ctx, std::string text) {
  WriteLog("[ReadSessionFile] " + text);
  ctx.Load.Warnings.push_back(std::move(text));
}

}  // namespace

TSessionKind KindOfFile(const std::string& fileName) {
  // extension() keeps the dot and only the last suffix: "a.tar.Z5K" gives ".Z5K", and a name with
  // no dot gives an empty string, which is kUnknown.
  const std::string ext = std::filesystem::path(fileName).extension().string();
  if (SameText(ext, ".xml")) return TSessionKind::kXml;
  if (SameText(ext, ".Z4K")) return TSessionKind::kZ4K;
  if (SameText(ext, ".Z5K")) return TSessionKind::kZ5K;
  return TSessionKind::kUnknown;
}

const char* KindName(TSessionKind kind) {
  switch (kind) {
    case TSessionKind::kXml:
      return "xml";
    case TSessionKind::kZ4K:
      return "z4k";
    case TSessionKind::kZ5K:
      return "z5k";
    case TSessionKind::kUnknown:
      break;
  }
  return "unknown";
}

std::string OpenFailureText(const std::string& fileName, const std::string& cause) {
  std::string text = "Не удалось открыть файл сеанса \"" + fileName + "\". " + cause;
  // OpenFailureText always produces a non-empty text, so back() is valid; a cause that already
  // ends in '.' gets no second full stop.
  if (text.back() != '.') text += '.';
  return text;
}

std::string WindowTitle(const std::string& sessionTitle, const std::string& fileName) {
  // "/data/s1.xml" contributes only "s1.xml".
  return sessionTitle + " — " + std::filesystem::path(fileName).filename().string();
}

std::string ValuesCutText(const std::string& fileName, int records) {
  return Format("Файл \"%s\" обрезан: прочитано записей: %d, остальное не загружено.",
                fileName.c_str(), records);
}

std::string SlicesCutText(const std::string& fileName, int slices) {
  return Format(
      "Журнал измерений файла \"%s\" обрезан: прочитано срезов: %d, остальное не "
      "загружено.",
      fileName.c_str(), slices);
}

std::string SessionFileCause(const std::string& fileName) {
  // What the file is comes first: a missing file or a folder is no "unknown type".
  if (std::string cause = FileCause(fileName); !cause.empty()) return cause;
  if (KindOfFile(fileName) == TSessionKind::kUnknown) {
    const std::string ext = std::filesystem::path(fileName).extension().string();
    // Example: "s.txt" gives "Неизвестный тип файла «.txt»: ожидается ...", and a name without an
    // extension drops the «» part.
    return (ext.empty() ? std::string("Неизвестный тип файла")
                        : "Неизвестный тип файла «" + ext + "»") +
           ": ожидается .xml, .Z4K или .Z5K";
  }
  return {};
}

std::string SessionFileProblem(const std::string& fileName) {
  const std::string cause = SessionFileCause(fileName);
  // An empty cause stays empty, which means the file can be read.
  return cause.empty() ? cause : OpenFailureText(fileName, cause);
}

bool ReadSessionFile(SessionContext& ctx, const std::string& fileName, int* slices,
                     const TKnownVariable& known) {
  // Counts, cuts and warnings from the previous load must not carry over.
  ctx.Load = {};
  if (slices) *slices = 0;
  // Fail throws, so nothing below runs for a rejected file.
  if (const std::string cause = SessionFileCause(fileName); !cause.empty()) Fail(fileName, cause);
  const TSessionKind kind = KindOfFile(fileName);

  bool ok = false;
  try {
    switch (kind) {
      case TSessionKind::kXml:
        ok = LoadXmlSession(ctx, fileName);
        // Only the XML branch sets bZ5K here; the binary branches leave it as their loader sets
        // it.
        ctx.bZ5K = false;
        break;
      case TSessionKind::kZ4K:
        ok = LoadZ4KSession(ctx, fileName, known);
        break;
      case TSessionKind::kZ5K:
        ok = LoadZ5KSession(ctx, fileName, nullptr, known);
        break;
      case TSessionKind::kUnknown:
        break;
    }
  } catch (const TSessionError& e) {
    // A damaged container or Quorvo's failure: the reader's text, with the file named.
    Fail(fileName, e.what());
  }
  // Set before the failure check, so slices is filled even when the load is then rejected.
  if (slices) *slices = ctx.Load.Slices;
  // A true result with ValuesRead 0 also fails, with the default text when the reader gave no
  // Cause.
  if (!ok || ctx.Load.ValuesRead == 0) {
    Fail(fileName, ctx.Load.Cause.empty()
                       ? std::string("Это не файл сеанса: не прочитано ни одной переменной")
                       : ctx.Load.Cause);
  }
  // The two cuts are independent, so both warnings can appear, values first.
  if (ctx.Load.ValuesCut) Warn(ctx, ValuesCutText(fileName, ctx.Load.ValuesRead));
  if (ctx.Load.SlicesCut) Warn(ctx, SlicesCutText(fileName, ctx.Load.Slices));
  // The reader's title says what the session is; which file it is comes after it.
  ctx.Host.Title(WindowTitle(ctx.sTitle, fileName));
  // This function only ever returns true, because every failure throws instead.
  return true;
}

}  // namespace kalmet
