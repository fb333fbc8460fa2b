// Decoding a loaded session: the protocol parsers its controller's version and protocol
// call for, run in order on the value table the reader filled.
#pragma once

#include <vector>

namespace kalmet {

class SessionContext;
class TParserVer0;
class TParserVer1;
class TParserVer2;
struct TDictionaries;

enum class TParserKind { Ver0, Ver1, Ver2 };

// Sets iProtocol from the controller's version and variable 16370 and gives the parsers
// that decode the session, in the order they run: a version-0 controller, protocol 0 and
// its parser alone; protocol 2, the version-2 parser and then the version-1 router for
// the rest of the table; any other protocol is taken as 1, with the version-1 router alone.
std::vector<TParserKind> ChooseParsers(SessionContext& ctx);

// The parser objects ParseSession runs; a null one is skipped (a test may run one alone).
struct TSessionParsers {
  TParserVer0* Ver0 = nullptr;
  TParserVer1* Ver1 = nullptr;
  TParserVer2* Ver2 = nullptr;
};

// Decodes the session the reader loaded: the setup dictionary for the controller's
// version, the status "Загрузка журнала КСУ", then the parsers ChooseParsers names.
void ParseSession(SessionContext& ctx, TDictionaries& dicts, const TSessionParsers& parsers);

}  // namespace kalmet
