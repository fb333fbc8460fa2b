/*
 * Picks the parsers a loaded session needs from its controller's major version and its protocol
 * variable, then runs them in that order on the one shared context. ParseSession sets the setup
 * dictionary's version before any parser runs, so setup rows are decoded for this controller.
 */
#include "parsers/parser_choice.h"

#include "dictionaries/dictionaries.h"
#include "journal/parser_ver2.h"
#include "parsers/parser_ver0.h"
#include "parsers/parser_ver1.h"
#include "session/session_context.h"

namespace kalmet {

std::vector<TParserKind> ChooseParsers(SessionContext& ctx) {
  // Read before the version test so that a value of 2 can be kept; a version-0 controller then
  // overwrites it with 0, whatever 16370 held.
  ctx.iProtocol = ctx.slInputData.GetValueWord(16370);
  if (ctx.iVersionMajor == 0) {
    ctx.iProtocol = 0;
    return {TParserKind::Ver0};
  }
  if (ctx.iProtocol == 2) return {TParserKind::Ver2, TParserKind::Ver1};
  // Every value other than 2 becomes 1; the tests expect 1 for 7 and for a session without 16370.
  ctx.iProtocol = 1;
  return {TParserKind::Ver1};
}

void ParseSession(SessionContext& ctx, TDictionaries& dicts, const TSessionParsers& parsers) {
  if (dicts.Setups) dicts.Setups->SetVersion(ctx.iVersionMajor, ctx.iVersionMinor);
  const std::vector<TParserKind> kinds = ChooseParsers(ctx);
  ctx.Host.Status("Загрузка журнала КСУ");
  for (const TParserKind kind : kinds) {
    switch (kind) {
      case TParserKind::Ver0:
        if (parsers.Ver0) parsers.Ver0->Parsing(ctx);
        break;
      case TParserKind::Ver1:
        if (parsers.Ver1) parsers.Ver1->Parsing(ctx);
        break;
      case TParserKind::Ver2:
        if (parsers.Ver2) parsers.Ver2->Parsing(ctx);
        break;
    }
  }
}

}  // namespace kalmet
