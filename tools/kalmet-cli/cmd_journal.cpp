// kalmet-cli journal FILE: the journal rows as the view shows them, or (--json) every
// entry of the merged list.
#include <cstdio>
#include <iostream>

#include "cli_command.h"
#include "cli_session.h"
#include "common/little_endian.h"
#include "engine.h"
#include "exit_codes.h"
#include "journal/journal_rows.h"
#include "journal_options.h"
#include "json_writer.h"
#include "session/date_time.h"
#include "session/delphi_text.h"

namespace kalmet::cli {
namespace {

// Gathers output in a string and writes it to stdout only when it passes 1 MiB (1u << 20 = 1048576
// bytes) or when force is set. Every loop must end with a forced call, or the last part of the
// text is never written.
void Flush(std::string& out, bool force) {
  if (force || out.size() > (1u << 20)) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}

// Sample rows print every column, separated by tabs. Other rows print only columns 0 and 1. Each
// child line follows its row, indented by one tab. The buffer is checked once per row, so a row
// with many children can push it past the bound before it is written.
void PrintRows(const TJournalRows& rows) {
  std::string out;
  const int columns = static_cast<int>(rows.Columns().size());
  for (int r = 0; r < rows.Count(); ++r) {
    out += rows.Cell(r, 0);
    if (rows.IsSample(r)) {
      for (int c = 1; c < columns; ++c) {
        out += '\t';
        out += rows.Cell(r, c);
      }
    } else {
      out += '\t';
      out += rows.Cell(r, 1);
    }
    out += '\n';
    for (int k = 0; k < rows.ChildCount(r); ++k) {
      out += '\t';
      out += rows.ChildText(r, k);
      out += '\n';
    }
    Flush(out, false);
  }
  Flush(out, true);
}

// Builds one JSON object per line. "graph" is 1 exactly when GraphPoint is positive. That flag
// also tells a reader whether a "values" array follows.
std::string RecordJson(TEventKey key, const TEventData& e) {
  std::string s = "{\"key\":" + JsonString(key.Text()) +
                  ",\"time\":" + JsonString(DateTimeKey(e.DateTime)) +
                  ",\"code\":" + std::to_string(e.Code) + ",\"name\":" + JsonString(e.Name) +
                  ",\"stop\":" + std::to_string(e.Stop) + ",\"color\":" + std::to_string(e.Color) +
                  ",\"graph\":" + (e.GraphPoint > 0 ? "1" : "0");
  if (e.ExData && e.ExData->Count() > 0) {
    s += ",\"ex\":[";
    for (int i = 0; i < e.ExData->Count(); ++i) {
      const TExData* ex = e.ExData->Object(i);
      if (!ex) continue;
      // Reads the first four bytes of Raw as a little-endian unsigned value. For example, bytes 01
      // 00 00 00 print as 1.
      const uint32_t raw = LittleEndian<uint32_t>(ex->Raw, 0);
      // Placement depends on the last character rather than on i, so skipped null entries leave no
      // stray comma. If entry 0 is null, entry 1 is written without a leading comma.
      if (s.back() != '[') s += ',';
      s += "{\"key\":" + JsonString(e.ExData->Key(i)) + ",\"name\":" + JsonString(ex->Name) +
           ",\"text\":" + JsonString(ex->Text) + ",\"ed\":" + JsonString(ex->Ed) +
           ",\"raw\":" + std::to_string(raw) + "}";
    }
    s += "]";
  }
  if (e.GraphPoint > 0) {
    s += ",\"values\":[";
    // Values are indexed from 1 through ValueCount inclusive.
    for (int i = 1; i <= e.ValueCount(); ++i) {
      if (i > 1) s += ',';
      s += JsonNumber(e.GetValue(i));
    }
    s += "]";
  }
  s += "}\n";
  return s;
}

int Run(SessionContext&, const CommandArgs& args) {
  TJournalView view;
  // The options are checked before the session opens, so a bad --mode, --order or bound returns
  // the usage code without reading the file.
  if (const int rc = ParseJournalView(args, view); rc != 0) return rc;

  return WithSession(args, [&](TEngine& engine, const OpenResult&) {
    const SessionContext& ctx = engine.ctx;

    // --json ignores mode, order and the bounds. It writes every non-null entry of slJournal in
    // list order.
    if (args.Has("json")) {
      std::string out;
      for (int i = 0; i < ctx.slJournal.Count(); ++i) {
        if (const TEventData* e = ctx.slJournal.Object(i))
          out += RecordJson(ctx.slJournal.Key(i), *e);
        Flush(out, false);
      }
      Flush(out, true);
      return kExitOk;
    }
    TJournalRows rows;
    rows.Build(ctx, view.mode, view.order, view.from, view.to);
    PrintRows(rows);
    // Runs after the rows are printed and writes only to standard error, so the exit code stays
    // kExitOk even for an empty range.
    NoteEmptyRange(args, KeysOf(ctx.slJournal), view.from, view.to);
    return kExitOk;
  });
}

// Initializing this constant calls RegisterCommand during static initialization, before main
// searches Commands().
const bool registered = RegisterCommand(
    {.name = "journal",
     .synopsis = "journal ФАЙЛ [--mode all|events|stops] [--order newest|oldest] [--from КЛЮЧ] "
                 "[--to КЛЮЧ] [--json]",
     .summary = "строки журнала, как их показывает окно, или (--json) все записи общего списка",
     .valueOptions = {"mode", "order", "from", "to"},
     .flagOptions = {"json"},
     .run = Run});

}  // namespace
}  // namespace kalmet::cli
