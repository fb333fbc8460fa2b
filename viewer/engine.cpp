#include "engine.h"

#include "dictionaries/setup_collection.h"
#include "graphs/graph_store.h"
#include "graphs/start_graphs.h"
#include "journal/journal_rows.h"
#include "journal/parser_ver2.h"
#include "journal/trelbo_binding.h"
#include "parsers/parser_choice.h"
#include "parsers/parser_ver0.h"
#include "parsers/parser_ver1.h"
#include "session/date_time.h"
#include "session/session_file.h"

namespace kalmet {

TEngine::TEngine() : trelbo_(std::make_unique<TTrelbo>()) {}

TEngine::~TEngine() = default;

bool TEngine::Start(const std::string& programFolder) {
  ctx.SetProgramFolder(programFolder);
  std::string error;
  if (!trelbo_->Load(ctx.sAppPath + "libtrelbo.so", error)) {
    ctx.Host.Report(error, "Ошибка!");
    return false;
  }
  const bool ok = LoadDictionaries(ctx, dicts);
  AttachDictionaries(ctx, dicts);
  parser0_ = std::make_unique<TParserVer0>(dicts);
  parser1_ = std::make_unique<TParserVer1>(dicts);
  parser2_ = std::make_unique<TParserVer2>(dicts, *trelbo_);
  return ok;
}

bool TEngine::Open(const std::string& fileName, const TOpenViews& views, int* slices) {
  open_ = false;
  sessionFile = fileName;
  const THost& host = ctx.Host;
  // The status text of a step, a message pass, then the view of the step.
  const auto step = [&host](const char* status, const std::function<void()>& view) {
    if (status) {
      host.Status(status);
      host.Pump();
    }
    if (view) view();
  };
  // Read, parse, merge; then the views show the pages.
  const TDictionaries& d = dicts;
  const auto known = [&d](int32_t id) { return d.KnownVariable(id); };
  if (!ReadSessionFile(ctx, fileName, slices, known)) return false;
  // The unpacked records serve only the diagnostic pages, shown with Debug = 1.
  if (parser2_) parser2_->KeepUnpacked(ctx.iDebug == 1);
  ParseSession(ctx, dicts, {parser0_.get(), parser1_.get(), parser2_.get()});
  BuildJournal(ctx);
  step("Формирование журнала", views.Journal);
  step("Формирование диаграмм", views.Pie);
  // Which graph pages the session shows is the page table's rule; the front end fills them.
  step(nullptr, views.Graphs);
  const graphs::TGraphStore* store = graphs::FindGraphStore(ctx);
  if (store && store->Start.Count() > 0) {
    host.Status("Формирование графиков пуска");
    host.Pump();
    const graphs::TStartRecord* current = store->Start.Record(store->Start.Current());
    if (current && current->Filled()) ctx.sStartGraphTime = DateTimeToStr(current->StartTime);
    if (views.StartGraphs) views.StartGraphs();
  }
  host.Status("Формирование уставок");
  host.Pump();
  if (dicts.Setups) dicts.Setups->FillGrids(ctx.sSoftwareVersion);
  step(nullptr, views.Setups);
  host.Status({});
  open_ = true;
  return true;
}

}  // namespace kalmet
