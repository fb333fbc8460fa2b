// kalmet-cli graphs FILE --page five|archive|hour|start|common: what a graph page's charts
// hold right after the session pipeline filled it, as TAB-separated lines: the charts with
// their shown/hidden state, (start page) the record shown, every point of every data series,
// the start/stop and power bars and the event marks; with --format csv the points alone as
// CSV rows (chart, series, x, time, value).
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_command.h"
#include "cli_session.h"
#include "engine.h"
#include "exit_codes.h"
#include "graphs/chart_data.h"
#include "graphs/graph_pages.h"
#include "graphs/graph_store.h"
#include "graphs/page_table.h"
#include "journal_options.h"
#include "session/delphi_text.h"
#include "session/file_log.h"

namespace kalmet::cli {
namespace {

using graphs::TGraphPage;

// A graph page by its name in the page table.
std::optional<TGraphPage> PageOf(const std::string& name) {
  // An entry found by name that has no graph page yields nullopt, the same as a name the table
  // lacks, so only graph pages pass.
  const graphs::TPageInfo* page = graphs::PageNamed(name);
  return page ? page->Graph : std::nullopt;
}

// The names of the graph pages, as the usage lists them: "five, archive, ... или common".
std::string GraphPageNames(const char* separator, const char* last) {
  // Only table entries with both a graph page and a name are listed. For names a, b and c with ",
  // " and " или ", the text is "a, b или c"; a single name stands alone.
  std::vector<std::string> names;
  for (const graphs::TPageInfo& p : graphs::Pages())
    if (p.Graph && p.Name) names.push_back(p.Name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? last : separator) + names[i];
  return text;
}

const char* BarName(graphs::TBarKind kind) {
  switch (kind) {
    case graphs::TBarKind::Start:
      return "Start";
    case graphs::TBarKind::Stop:
      return "Stop";
    case graphs::TBarKind::On:
      return "On";
    case graphs::TBarKind::Off:
      return "Off";
  }
  // Reached only if kind holds none of the four enumerators.
  return "";
}

// Chart lines are written whatever the page state. The start line needs the Start page to apply,
// and the points, bars and marks are written only when the page applies. Series in a role other
// than Data are passed over.
void Print(const graphs::TPageModel& m, std::ostream& out) {
  std::string text;
  if (m.Page == TGraphPage::Start && m.Applies) {
    text += "start\t" + std::to_string(m.StartCurrent) + '\t' + std::to_string(m.StartCount) +
            '\t' + (m.StartCurrent > 0 ? FormatDateTime("dd.mm.yyyy hh:nn:ss", m.StartTime) : "") +
            '\n';
  }
  for (const graphs::TChart& c : m.Charts) {
    text += "chart\t" + graphs::ChartShortName(c.Name, m.Page) + '\t' +
            (c.Shown ? "shown" : "hidden") + '\n';
  }
  out << text;
  if (!m.Applies) return;
  for (const graphs::TChart& c : m.Charts) {
    for (const graphs::TSeries& s : c.Series) {
      if (s.Role != graphs::TSeriesRole::Data) continue;
      const std::string name = "point\t" + graphs::SeriesShortName(s.Name, m.Page) + '\t';
      text.clear();
      for (const graphs::TPoint& p : s.Points) {
        text += name + graphs::XText(p.X, m.XKind) + '\t' + graphs::YText(p.Y) + '\n';
        // Point lines go out in pieces once the buffer passes 65536 bytes, so a long series does
        // not build one huge string.
        if (text.size() > (1 << 16)) {
          out << text;
          text.clear();
        }
      }
      out << text;
    }
  }
  // The buffer is reused for the bars and marks, which are written in one piece.
  text.clear();
  for (const graphs::TBar& b : m.Bars)
    text += std::string("bar\t") + BarName(b.Kind) + '\t' + graphs::XText(b.X, m.XKind) + '\n';
  for (const graphs::TMark& k : m.Marks)
    text += "mark\t" + graphs::XText(k.X, m.XKind) + '\t' + std::to_string(k.Stop) + '\t' + k.Name +
            '\n';
  out << text;
}

// Whether the custom graph vocabulary lists a graph of that name.
bool HasCustomGraph(const TDictionaries& dicts, const std::string& name) {
  // Without a loaded custom graph vocabulary every name is refused. Otherwise the name must
  // exactly equal the text of an item that has a graph.
  if (!dicts.CustomGraphs) return false;
  for (const auto& item : dicts.CustomGraphs->Items()) {
    if (item.Graph && item.Text == name) return true;
  }
  return false;
}

// All options are checked before the engine starts, and each page-bound option is refused on a
// page that does not read it. A failed engine start exits as a read failure.
int Run(SessionContext&, const CommandArgs& args) {
  if (!args.Has("page")) return UsageError(args, "не указана страница (--page)");
  const std::optional<TGraphPage> page = PageOf(args.Option("page"));
  if (!page) return BadValue(args, "page", "ожидается " + GraphPageNames(", ", " или "));
  // An option that another page reads would be passed over in silence here.
  if (args.Has("start") && *page != TGraphPage::Start) {
    return UsageError(args, "параметр --start относится к --page start");
  }
  if (args.Has("custom") && *page != TGraphPage::Archive) {
    return UsageError(args, "параметр --custom относится к --page archive");
  }
  for (const char* bound : {"from", "to"}) {
    if (args.Has(bound) && *page != TGraphPage::Five && *page != TGraphPage::Archive) {
      return UsageError(
          args, std::string("параметр --") + bound + " относится к --page five или archive");
    }
  }
  const std::string format = args.Option("format", "text");
  if (format != "text" && format != "csv")
    return BadValue(args, "format", "ожидается text или csv");
  const bool csv = format == "csv";
  graphs::TPageFillOptions options;
  for (const char* bound : {"from", "to"}) {
    const std::string value = args.Option(bound);
    if (value.empty()) continue;
    // A bound given empty is skipped here and reaches the fill options as an empty string; any
    // other value must pass IsKeyBound.
    if (!IsKeyBound(value)) {
      return BadValue(args, bound,
                      "ожидается ключ: время гггг.мм.дд чч:мм:сс.ззз или его начало, либо $ и "
                      "номер записи в шестнадцатеричных цифрах");
    }
  }
  options.FragmentFrom = args.Option("from");
  options.FragmentTo = args.Option("to");
  options.CustomName = args.Option("custom");
  if (args.Has("start")) {
    // ParseInt yields nothing for text that is not an integer; otherwise the record number must
    // lie in 1 to 12.
    const auto n = ParseInt(args.Option("start"));
    if (!n || *n < 1 || *n > 12)
      return BadValue(args, "start", "ожидается номер записи от 1 до 12");
    options.StartRecord = *n;
  }
  std::optional<int32_t> debug;
  if (args.Has("debug")) {
    debug = ParseInt(args.Option("debug"));
    if (!debug) return BadValue(args, "debug", "ожидается целое число");
    options.Debug = *debug;
  }

  TEngine engine;
  if (!StartEngine(engine, args)) return kExitReadFailed;
  // This check reads engine.dicts, so it comes after the engine start.
  if (!options.CustomName.empty() && !HasCustomGraph(engine.dicts, options.CustomName)) {
    return BadValue(args, "custom", "нет такого графика в CustomGraph.xml");
  }
  // The Debug setting is read before a session is opened (it decides how the version-2
  // graph gaps are filled).
  if (debug) engine.ctx.iDebug = *debug;
  const OpenResult r = OpenSession(engine, args.positional[0]);
  if (!r.ok) return PrintFailure(r);
  SessionContext& ctx = engine.ctx;
  // A chosen start record is checked only when the Start page is shown for this session. A missing
  // store or a record not filled ends the run with a read failure before the page is filled.
  if (options.StartRecord != 0 && graphs::PageShown(ctx, *page) && *page == TGraphPage::Start) {
    const graphs::TGraphStore* store = graphs::FindGraphStore(ctx);
    const graphs::TStartRecord* rec = store ? store->Start.Record(options.StartRecord) : nullptr;
    if (!rec || !rec->Filled()) {
      std::cerr << args.positional[0] << ": запись графика пуска " << options.StartRecord
                << " не заполнена\n";
      return kExitReadFailed;
    }
  }
  const graphs::TPageModel model = graphs::FillGraphPage(ctx, engine.dicts, *page, options);
  // CSV goes through WriteChartCsv with a map from x values to times built from the session and
  // the model; text goes through Print.
  if (csv) {
    graphs::WriteChartCsv(model, graphs::TXTimeMap(ctx, model), {}, std::cout);
  } else {
    Print(model, std::cout);
  }
  // The note about an empty key range is given only for a page that applies, and it is checked
  // against the graph's keys.
  if (model.Applies)
    NoteEmptyRange(args, KeysOf(ctx.slGraph), options.FragmentFrom, options.FragmentTo);
  return kExitOk;
}

// The graph page name is the one required option; the others are refused on pages that do not read
// them.
const bool registered = RegisterCommand(
    {.name = "graphs",
     .synopsis = "graphs ФАЙЛ --page five|archive|hour|start|common [--start N] [--custom ИМЯ] "
                 "[--from КЛЮЧ] [--to КЛЮЧ] [--debug N] [--format text|csv]",
     .summary = "что показывают графики страницы сразу после заполнения: графики, точки рядов, "
                "полосы пусков/остановов и питания, метки событий (csv: точки рядов со временем)",
     .valueOptions = {"page", "start", "custom", "from", "to", "debug", "format"},
     .run = Run});

}  // namespace
}  // namespace kalmet::cli
