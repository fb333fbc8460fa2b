// kalmet-cli diff A B [--all]: the setups of two sessions compared page by page, as
// `setups` lists them. Exit codes as diff and cmp: 0 the same, 1 different, 2 trouble.
#include <algorithm>
#include <iostream>
#include <string>

#include "cli_command.h"
#include "cli_session.h"
#include "dictionaries/setup_comparison.h"
#include "engine.h"
#include "exit_codes.h"

namespace kalmet::cli {
namespace {

constexpr int kExitDifferent = 1;

// The lines of one page: A's entries in A's order ("~", "-", with all "=" too), then the
// entries only B has in B's order ("+").
std::string PageLines(const TSetupComparePage& page, bool all) {
  std::string out;
  std::vector<const TSetupCompareRow*> onlyB;
  for (const TSetupCompareRow& r : page.Rows) {
    switch (r.Mark) {
      case TSetupMark::kHeading:
        break;
      case TSetupMark::kEqual:
        if (all) out += "=\t" + r.Name + '\t' + r.ValueA + '\n';
        break;
      case TSetupMark::kChanged:
        out += "~\t" + r.Name + '\t' + r.ValueA + '\t' + r.ValueB + '\n';
        break;
      case TSetupMark::kOnlyA:
        out += "-\t" + r.Name + '\t' + r.ValueA + '\n';
        break;
      case TSetupMark::kOnlyB:
        onlyB.push_back(&r);
        break;
    }
  }
  std::stable_sort(
      onlyB.begin(), onlyB.end(),
      [](const TSetupCompareRow* x, const TSetupCompareRow* y) { return x->RowB < y->RowB; });
  for (const TSetupCompareRow* r : onlyB) out += "+\t" + r->Name + '\t' + r->ValueB + '\n';
  return out;
}

int Run(SessionContext&, const CommandArgs& args) {
  TEngine engine;
  if (!StartEngine(engine, args)) return kExitUsage;
  TSetupGrids grids[2];
  for (size_t i = 0; i < 2; ++i) {
    // Nothing of the first session's setups may stand in for the second's.
    engine.dicts.Setups->ClearValues();
    const OpenResult r = OpenSession(engine, args.positional[i]);
    if (!r.ok) {
      PrintFailure(r);
      return kExitUsage;
    }
    // The open filled the grids; the next open refills them.
    grids[i] = CopySetupGrids(*engine.dicts.Setups);
    engine.ctx.CloseSession();
  }
  const TSetupComparison comparison(grids[0], grids[1]);
  const bool all = args.Has("all");
  std::string out;
  for (const TSetupComparePage& page : comparison.Pages()) {
    if (all || page.Differs()) out += "== " + page.Title + '\n' + PageLines(page, all);
  }
  std::cout << out;
  std::cout.flush();
  return comparison.Differs() ? kExitDifferent : kExitOk;
}

const bool registered =
    RegisterCommand({.name = "diff",
                     .synopsis = "diff ФАЙЛ_А ФАЙЛ_Б [--all]",
                     .summary = "различия уставок двух сеансов: ~ изменено, - нет в Б, + нет в А, "
                                "= равно (--all); код выхода 1: есть различия, 2: ошибка",
                     .files = 2,
                     .flagOptions = {"all"},
                     .run = Run});

}  // namespace
}  // namespace kalmet::cli
