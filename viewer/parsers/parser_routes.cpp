/*
 * Maps variable numbers to loaders for protocols 0 and 1 through two constant tables, searched one
 * row at a time; a number with no row goes to the setup collection. Each parser handles its own
 * journal loaders and passes every other route to RouteShared, which calls the graph, trace,
 * field-name or setup loaders. WalkTable drives a parser's route callback over the session's value
 * table, logs each failed variable, and runs the parser's closing step only after a walk that
 * raised nothing. LoaderName gives each loader the text the log uses.
 */
#include "parsers/parser_routes.h"

#include "dictionaries/dictionaries.h"
#include "graphs/graph_loaders.h"
#include "graphs/graph_store.h"
#include "journal/jrn_trasser.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

using L = TLoader;

// The start-graph rows pass phases 1 to 6, voltages AB, BC and CA as 1 to 3 and currents A, B and
// C as 4 to 6. The trace and field-name rows have no status, so the status panel keeps its last
// text. Here the trace's Kind, its code width, is 1.
constexpr TParserRoute kRoutesVer0[] = {
    {1014, "Загрузка журнала событий", L::Journal0Event, 0},
    {1015, "Загрузка журнала остановов", L::Journal0Stop, 0},
    {1016, "Загрузка журнала работы", L::Journal0Work, 0},
    {1024, nullptr, L::Trasser, 1},
    {9900, "Загрузка графика пуска тока А", L::LoadStartGraph0, 4},
    {9901, "Загрузка графика пуска тока B", L::LoadStartGraph0, 5},
    {9902, "Загрузка графика пуска тока C", L::LoadStartGraph0, 6},
    {9903, "Загрузка графика пуска напр. AB", L::LoadStartGraph0, 1},
    {9904, "Загрузка графика пуска напр. BC", L::LoadStartGraph0, 2},
    {9905, "Загрузка графика пуска напр. CA", L::LoadStartGraph0, 3},
    {9906, "Загрузка 5-мин. графика I", L::Graphic5, 2},
    {9908, "Загрузка 5-мин. графика U", L::Graphic5, 1},
    {9910, "Загрузка 5-мин. графика Cos", L::Graphic5, 3},
    {9920, "Загрузка часового графика T", L::GraphHour, 0},
    {9922, "Загрузка часового графика P", L::GraphHour, 1},
    {9976, "Загрузка 5-мин. графика T", L::Graphic5, 4},
    {9978, "Загрузка 5-мин. графика P", L::Graphic5, 5},
    {10304, nullptr, L::FieldName, 0},
};

// The work counters pass Kind 0 (work time), 1 (idle time) and 2 (start count). The trace is read
// with width 2 here. Row 10363's Kind is never passed on, because RouteShared calls LoadStartTime1
// without it.
constexpr TParserRoute kRoutesVer1[] = {
    {9991, "Счетчик пусков двигателя", L::Journal1Work, 2},
    {9995, "Полное время работы двигателя", L::Journal1Work, 0},
    {9996, "Общий простой двигателя", L::Journal1Work, 1},
    {10304, nullptr, L::FieldName, 0},
    {10353, "Загрузка графика тока фазы А", L::ParsingGraphicArchive, 4},
    {10354, "Загрузка графика тока фазы B", L::ParsingGraphicArchive, 5},
    {10355, "Загрузка графика тока фазы C", L::ParsingGraphicArchive, 6},
    {10356, "Загрузка графика напряжения AB", L::ParsingGraphicArchive, 1},
    {10357, "Загрузка графика напряжения BC", L::ParsingGraphicArchive, 2},
    {10358, "Загрузка графика напряжения CA", L::ParsingGraphicArchive, 3},
    {10359, "Загрузка графика COS", L::ParsingGraphicArchive, 7},
    {10360, "Загрузка графика давления", L::ParsingGraphicArchive, 13},
    {10361, "Загрузка графика температуры", L::ParsingGraphicArchive, 12},
    {10362, "Загрузка графика сопротивления", L::ParsingGraphicArchive, 8},
    {10363, "Загрузка времени графика пуска", L::LoadStartTime1, 0},
    {10364, "Загрузка графика пуска тока А", L::LoadStartCurve1, 4},
    {10365, "Загрузка графика пуска тока B", L::LoadStartCurve1, 5},
    {10366, "Загрузка графика пуска тока C", L::LoadStartCurve1, 6},
    {10367, "Загрузка графика пуска напр. AB", L::LoadStartCurve1, 1},
    {10368, "Загрузка графика пуска напр. BC", L::LoadStartCurve1, 2},
    {10369, "Загрузка графика пуска напр. CA", L::LoadStartCurve1, 3},
    {10370, "Загрузка журнала событий", L::Journal1Event, 0},
    {10371, nullptr, L::Trasser, 2},
    {10432, "Загрузка архива пусковых графиков тока фазы А", L::ParsingGraphStartMulty, 4},
    {10433, "Загрузка архива пусковых графиков тока фазы B", L::ParsingGraphStartMulty, 5},
    {10434, "Загрузка архива пусковых графиков тока фазы C", L::ParsingGraphStartMulty, 6},
    {10435, "Загрузка архива пусковых графиков напряжения AB", L::ParsingGraphStartMulty, 1},
    {10436, "Загрузка архива пусковых графиков напряжения BC", L::ParsingGraphStartMulty, 2},
    {10437, "Загрузка архива пусковых графиков напряжения CA", L::ParsingGraphStartMulty, 3},
    {15620, "Загрузка журнала аварий", L::AlarmLog, 0},
    {16300, "Загрузка графика Выходной частоты", L::ParsingGraphicArchive, 11},
    {16301, "Загрузка графика Загрузки ПЭД", L::ParsingGraphicArchive, 9},
    {16302, "Загрузка графика Выходного напряжения", L::ParsingGraphicArchive, 10},
    {16303, "Загрузка графика Вибраций XY", L::ParsingGraphicArchive, 14},
    {16304, "Загрузка графика Вибраций Z", L::ParsingGraphicArchive, 15},
};

// Returns the first row with the number, so a later row with the same number would never be
// reached. A miss returns a row with the requested number, no status, the Setups loader and Kind
// 0; for example, RouteVer1(1014) misses because 1014 is only in the version-0 table.
TParserRoute FindRoute(std::span<const TParserRoute> routes, int32_t id) {
  for (const TParserRoute& r : routes) {
    if (r.Id == id) return r;
  }
  return TParserRoute{id, nullptr, TLoader::Setups, 0};
}

}  // namespace

// Both spans refer to the static arrays, so they stay valid for the whole run.
std::span<const TParserRoute> RoutesVer0() {
  return kRoutesVer0;
}

std::span<const TParserRoute> RoutesVer1() {
  return kRoutesVer1;
}

TParserRoute RouteVer0(int32_t id) {
  return FindRoute(kRoutesVer0, id);
}

TParserRoute RouteVer1(int32_t id) {
  return FindRoute(kRoutesVer1, id);
}

// Nothing here is used for routing; these are the names that log lines and tests compare against.
// The empty string is returned only for a value outside the enum.
const char* LoaderName(TLoader loader) {
  switch (loader) {
    case L::Setups:
      return "TSetupCollection.Parsing";
    case L::FieldName:
      return "sFieldName";
    case L::Journal0Event:
      return "TJournal0.ParsingEvent";
    case L::Journal0Stop:
      return "TJournal0.ParsingStop";
    case L::Journal0Work:
      return "TJournal0.ParsingWork";
    case L::Journal1Event:
      return "TJournal1.ParsingEvent";
    case L::Journal1Work:
      return "TJournal1.ParsingWork";
    case L::Trasser:
      return "JrnTrasser";
    case L::AlarmLog:
      return "ParsingAlarmLog";
    case L::Graphic5:
      return "Graphic5";
    case L::GraphHour:
      return "TGraphHour.Parse";
    case L::LoadStartGraph0:
      return "LoadStartGraph0";
    case L::ParsingGraphicArchive:
      return "ParsingGraphicArchive";
    case L::LoadStartTime1:
      return "LoadStartTime1";
    case L::LoadStartCurve1:
      return "LoadStartCurve1";
    case L::ParsingGraphStartMulty:
      return "ParsingGraphStartMulty";
  }
  return "";
}

// The trace and field-name loaders always report true because their results are not taken. The
// graph loaders report their own result.
bool RouteShared(SessionContext& ctx, TDictionaries& dicts, const TParserRoute& route,
                 const TInputData& value) {
  switch (route.Loader) {
    case L::Trasser:
      JrnTrasser(ctx, dicts, route.Kind, value.Data);
      return true;
    case L::FieldName:
      ctx.sFieldName = ConvertToStr(value.Data);
      return true;
    case L::Graphic5:
      return graphs::Graphic5(ctx, route.Kind, value.Quality, value.Data, value.Time);
    case L::GraphHour: {
      graphs::TGraphStore& store = graphs::GraphStore(ctx);
      // A Kind of 0 selects the temperature store; any other Kind selects the pressure store.
      return (route.Kind == 0 ? store.HourT : store.HourP)
          .Parse(value.Quality, value.Data, value.Time);
    }
    case L::LoadStartGraph0:
      return graphs::GraphStore(ctx).Start.LoadStartGraph0(route.Kind, value.Quality, value.Data,
                                                           value.Time);
    case L::ParsingGraphicArchive:
      return graphs::ParsingGraphicArchive(ctx, route.Kind, value.Quality, value.Data, value.Time);
    case L::LoadStartTime1:
      return graphs::GraphStore(ctx).Start.LoadStartTime1(ctx, value.Quality, value.Data,
                                                          value.Time);
    case L::LoadStartCurve1:
      return graphs::GraphStore(ctx).Start.LoadStartCurve1(route.Kind, value.Quality, value.Data,
                                                           value.Time);
    case L::ParsingGraphStartMulty:
      // This is the only loader that receives the array index, so each element of the same
      // variable is passed to it together with its index.
      return graphs::GraphStore(ctx).Start.ParsingGraphStartMulty(
          route.Kind, value.ArrayIndex, value.Quality, value.Data, value.Time);
    // This branch takes the Setups rows, and it also takes any journal or alarm row that a parser
    // hands over without handling it first. If there is no setup collection, the value is dropped
    // and still counts as success.
    default:
      if (dicts.Setups) dicts.Setups->Parsing(value.Id, value.ArrayIndex, value.Data);
      return true;
  }
}

// result keeps only the latest result taken. A failure followed by a success therefore returns
// true, but every failure is still logged by its Id.
bool WalkTable(SessionContext& ctx, const std::string& parserName, bool ascending,
               const std::function<bool(const TInputData&)>& route,
               const std::function<void()>& closing) {
  bool result = true;
  try {
    const int count = ctx.slInputData.Count();
    for (int n = 0; n < count; ++n) {
      ctx.Host.Pump();
      // With ascending false the positions run backwards; for a count of 3 they are 2, 1 and 0.
      // The tests show version 1 handing "9996" before "10370".
      const TInputRef record = ctx.slInputData.Object(ascending ? n : count - 1 - n);
      // An empty slot is skipped and leaves result as it was.
      if (!record) continue;
      result = route(*record);
      if (!result) {
        WriteLog("[" + parserName +
                 ".Parsing] Ошибка при разборе индекса: " + std::to_string(record->Id));
      }
    }
    // closing runs inside the try block, so an exception it throws is logged and returns false in
    // the same way as one from a loader.
    if (closing) closing();
  } catch (const std::exception& e) {
    WriteLog("[" + parserName + ".Parsing] Exception: " + e.what());
    return false;
  }
  return result;
}

}  // namespace kalmet
