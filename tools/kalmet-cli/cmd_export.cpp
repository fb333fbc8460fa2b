// kalmet-cli export FILE --journal|--setups N -o OUT.xlsx: the workbook the window's
// "в Excel" writes, for the journal view in the state the options give (the layout's
// columns shown) or for setup page N.
#include <filesystem>
#include <iostream>

#include "cli_command.h"
#include "cli_session.h"
#include "engine.h"
#include "exit_codes.h"
#include "journal_options.h"
#include "output/workbook_export.h"
#include "output/workbook_writer.h"
#include "session/delphi_text.h"

namespace kalmet::cli {
namespace {

// Every option is checked before any session is opened, so a wrong command line costs no file
// read; only then does WithSession start the engine and open the one positional file.
int Run(SessionContext&, const CommandArgs& args) {
  const bool journal = args.Has("journal");
  const bool setups = args.Has("setups");
  // Equal flags mean both are missing or both are given; either way the command is refused.
  if (journal == setups) return UsageError(args, "укажите одно из двух: --journal или --setups N");
  if (!args.Has("output")) return UsageError(args, "не указан файл книги: -o ФАЙЛ.xlsx");
  TJournalView view;
  int page = 0;
  if (journal) {
    if (const int rc = ParseJournalView(args, view); rc != 0) return rc;
  } else {
    // The journal's shaping options are read only on the --journal path, so with --setups they are
    // refused rather than ignored.
    for (const char* option : {"mode", "order", "from", "to"}) {
      if (args.Has(option)) {
        return UsageError(args, std::string("параметр --") + option + " относится к --journal");
      }
    }
    const std::string text = args.Option("setups");
    size_t used = 0;
    try {
      // The page number must be the whole text. "3x" stops with used 1 against length 2, and "0"
      // gives page 0. Text stoi cannot parse throws and leaves used at 0. All of these end in
      // BadValue.
      page = std::stoi(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != text.size() || page < 1) {
      return BadValue(args, "setups", "ожидается номер страницы уставок, начиная с 1");
    }
  }
  const std::string output = args.Option("output");
  // The file is a workbook whatever its name says; another extension would mislead.
  if (!SameText(std::filesystem::path(output).extension().string(), ".xlsx")) {
    return BadValue(args, "output", "ожидается файл книги с расширением .xlsx");
  }

  return WithSession(args, [&](TEngine& engine, const OpenResult&) {
    const SessionContext& ctx = engine.ctx;
    const TSessionNames names{ctx.sFieldName, ctx.sClusterName, ctx.sWellName};
    try {
      TExportResult result;
      if (journal) {
        TJournalRows rows;
        rows.Build(ctx, view.mode, view.order, view.from, view.to);
        NoteEmptyRange(args, KeysOf(ctx.slJournal), view.from, view.to);
        result = TWorkbookExport::Journal(TJournalRowsSheet(rows), names, output);
      } else {
        // The open filled the grids.
        const TSetupCollection& collection = *engine.dicts.Setups;
        // The user counts pages from 1 and Page counts from 0, so --setups 2 asks for Page(1). A
        // null result means the session has fewer pages, and the message gives their count.
        const TSetup* setup = collection.Page(page - 1);
        if (!setup) {
          return UsageError(args,
                            "в сеансе страниц уставок: " + std::to_string(collection.PageCount()) +
                                ", страницы " + std::to_string(page) + " нет");
        }
        result = TWorkbookExport::Grid(TSetupGridSheet(*setup), names, output);
      }
      // A warning does not change the exit code; only a TExportError turns the run into a read
      // failure.
      if (!result.warning.empty()) std::cerr << result.warning << '\n';
      return kExitOk;
    } catch (const TExportError& e) {
      std::cerr << e.what() << '\n';
      return kExitReadFailed;
    }
  });
}

// With files left at its default, the command takes one session file, and "-o" is accepted as a
// spelling of --output.
const bool registered = RegisterCommand(
    {.name = "export",
     .synopsis = "export ФАЙЛ --journal [--mode all|events|stops] [--order newest|oldest] "
                 "[--from КЛЮЧ] [--to КЛЮЧ] -o КНИГА.xlsx | export ФАЙЛ --setups N -o КНИГА.xlsx",
     .summary = "книга .xlsx, как её пишет «в Excel»: журнал в заданном виде или страница "
                "уставок N (с 1)",
     .valueOptions = {"mode", "order", "from", "to", "setups", "output"},
     .flagOptions = {"journal"},
     .shortOptions = {{"o", "output"}},
     .run = Run});

}  // namespace
}  // namespace kalmet::cli
