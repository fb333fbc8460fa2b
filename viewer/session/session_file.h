// The first part of opening a session: the reader is chosen by the file's extension.
#pragma once

#include <string>

#include "session/session_context.h"
#include "session/stream_session.h"

namespace kalmet {

enum class TSessionKind { kXml, kZ4K, kZ5K, kUnknown };

// ".xml", ".Z4K", ".Z5K", compared without regard to case.
TSessionKind KindOfFile(const std::string& fileName);
const char* KindName(TSessionKind kind);

// The one check of a session file before it is read, for every path that opens one (the
// window, every subcommand, the summary, printing): why the file cannot be opened as a
// session, in this order: it does not exist or cannot be read, it is a folder or no
// regular file, its extension is none of ".xml", ".Z4K", ".Z5K". Empty when it can be
// read. The cause is a Russian sentence without the file name and the final full stop.
std::string SessionFileCause(const std::string& fileName);
// The same as the text the user reads (OpenFailureText), or empty.
std::string SessionFileProblem(const std::string& fileName);

// Reads the file with the reader of its kind and sets bZ5K; true when the session was
// loaded (the value table, the globals and the title; the parsers are the caller's next
// step). known: the variables the dictionary describes, for the binary readers' test of
// bytes that are no session. Every failure raises TSessionError with the text for the user's error
// box (OpenFailureText: the file and the cause, in Russian), logged: SessionFileCause, a file from
// which not one variable could be read or whose records are no session (not taken for an empty
// session), a damaged container or Quorvo's failure. A file cut short loads what it holds;
// ctx.Load.Warnings then tells the user (logged too). TFatalError (a missing library; the program
// ends) passes through. slices (optional) receives the number of measurement slices read.
bool ReadSessionFile(SessionContext& ctx, const std::string& fileName, int* slices = nullptr,
                     const TKnownVariable& known = {});

// "Не удалось открыть файл сеанса "<file>". <cause>."
std::string OpenFailureText(const std::string& fileName, const std::string& cause);
// The window title of an open session: the reader's title (ctx.sTitle), " — " and the
// file's name without its folder.
std::string WindowTitle(const std::string& sessionTitle, const std::string& fileName);
// The warnings of a file cut short: the value records and the measurement slices read.
std::string ValuesCutText(const std::string& fileName, int records);
std::string SlicesCutText(const std::string& fileName, int slices);

}  // namespace kalmet
