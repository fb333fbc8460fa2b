// kalmet-cli pie FILE [--kind work|stops]: the pie as the window shows it after an open:
// its title, then one line per slice in order.
#include <cmath>
#include <iostream>

#include "cli_command.h"
#include "cli_session.h"
#include "engine.h"
#include "exit_codes.h"
#include "graphs/pie_data.h"

namespace kalmet::cli {
namespace {

int Run(SessionContext&, const CommandArgs& args) {
  const std::string kind = args.Option("kind", "work");
  if (kind != "work" && kind != "stops") return BadValue(args, "kind", "work или stops");
  const graphs::TPieKind pieKind =
      kind == "stops" ? graphs::TPieKind::Stops : graphs::TPieKind::Work;
  return WithSession(args, [pieKind](TEngine& engine, const OpenResult&) {
    const graphs::TPieData pie = graphs::FillPie(pieKind, engine.ctx, engine.dicts);
    std::cout << "title\t" << pie.Title << '\n';
    for (const graphs::TPieSlice& s : pie.Slices) {
      std::cout << "slice\t" << s.Name << '\t' << std::llround(s.Value) << '\n';
    }
    return kExitOk;
  });
}

const bool registered =
    RegisterCommand({.name = "pie",
                     .synopsis = "pie ФАЙЛ [--kind work|stops]",
                     .summary = "диаграмма: заголовок, затем доли (имя<TAB>значение)",
                     .valueOptions = {"kind"},
                     .run = Run});

}  // namespace
}  // namespace kalmet::cli
