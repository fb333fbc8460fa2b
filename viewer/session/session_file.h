// Step 7 of opening a session: the reader is chosen by the file's extension.
#pragma once

#include <string>

#include "session/session_context.h"

namespace kalmet {

enum class TSessionKind { kXml, kZ4K, kZ5K, kUnknown };

// ".xml", ".Z4K", ".Z5K", compared without regard to case.
TSessionKind KindOfFile(const std::string& fileName);
const char* KindName(TSessionKind kind);

// Reads the file with the reader of its kind and sets bZ5K; true when the session was
// loaded. Every failure raises TSessionError with the text for the user's error box
// (OpenFailureText: the file and the cause, in Russian), logged: an unknown extension,
// a file that cannot be read, a file from which not one variable could be read (not
// taken for an empty session), a damaged container or Quorvo's failure. A file cut
// short loads what it holds; ctx.Load.Warnings then tells the user (logged too).
// TFatalError (a missing library; the program ends) passes through. slices (optional)
// receives the number of measurement slices read.
bool ReadSessionFile(SessionContext& ctx, const std::string& fileName, int* slices = nullptr);

// "Не удалось открыть файл сеанса "<file>". <cause>."
std::string OpenFailureText(const std::string& fileName, const std::string& cause);
// The warnings of a file cut short: the value records and the measurement slices read.
std::string ValuesCutText(const std::string& fileName, int records);
std::string SlicesCutText(const std::string& fileName, int slices);

}  // namespace kalmet
