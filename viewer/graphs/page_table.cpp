/*
 * Holds one constant table of every main-window page, indexed by its TPage value, plus the chart,
 * period, action and measurement-series tables it points into. PageInfo and PageNamed look entries
 * up by index, graph page or command-line name. PageShown combines an entry's show rule with the
 * session's version, archive-file flag and Debug setting, and SessionGraphPage tries the
 * five-minute page, then the archive page, through it. All tables have static storage, so returned
 * references and spans stay valid.
 */
#include "graphs/page_table.h"

#include <array>

#include "graphs/custom_graph_data.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// Charts in page order.
constexpr TChartInfo kFiveCharts[] = {
    {"Chart5U", "U"}, {"Chart5I", "I"}, {"Chart5Cos", "Cos"}, {"Chart5T", "T"}, {"Chart5P", "P"}};
// The eighth chart takes its name from kCustomChart and has no caption; its position fixes where
// the custom graph sits in the archive page's order.
constexpr TChartInfo kArchiveCharts[] = {
    {"ChartArchiveU", "U"},        {"ChartArchiveI", "I"},
    {"ChartArchiveCos", "Cos"},    {"ChartArchiveT", "Tдв"},
    {"ChartArchiveP", "Pдв"},      {"ChartArchiveR", "Rиз"},
    {"ChartArchiveFreq", "Fout"},  {kCustomChart, ""},
    {"ChartArchiveZagr", "Загр."}, {"ChartArchiveUout", "Uвых"},
    {"ChartArchiveVibra", "Вибр."}};
constexpr TChartInfo kHourCharts[] = {{"ChartHourT", "T дв."}, {"ChartHourP", "P дв."}};
// Only the start page's charts carry a unit, appended to their read-out.
constexpr TChartInfo kStartCharts[] = {{"ChartStartU", "U", " В."}, {"ChartStartI", "I", " А."}};
constexpr TChartInfo kCommonCharts[] = {{"ChartCommon", ""}};

// Amounts are minutes, turned into seconds by the page's default PeriodUnit of 60: 180 gives 10800
// s.
constexpr TPeriodInfo kFivePeriods[] = {{" 1 ч", 60},  {" 3 ч", 180},  {" 6 ч", 360},
                                        {"12 ч", 720}, {"18 ч", 1080}, {"24 ч", 1440}};
constexpr TPeriodInfo kArchivePeriods[] = {{" 1 ч", 60},  {" 3 ч", 180},  {" 6 ч", 360},
                                           {"12 ч", 720}, {"18 ч", 1080}, {"24 ч", 1440},
                                           {"2 д", 2880}};
// Here amounts are hours (PeriodUnit 3600, so 6 gives 21600 s); the entry with a null caption is
// the menu separator between the 12 h and 1 d items.
constexpr TPeriodInfo kHourPeriods[] = {{" 6 ч", 6},   {"12 ч", 12},  {nullptr, 0},  {" 1 д", 24},
                                        {" 5 д", 120}, {"10 д", 240}, {"20 д", 480}, {"40 д", 960}};

// Open, Print, Excel, Full, Fragment.
constexpr TPageActions kJournalActions{true, true, true, true, false};
// "в Excel" on a graph page writes its chart data.
constexpr TPageActions kPeriodGraphActions{true, true, true, true, true};
// Used by the hourly, start and measurement pages: open, print and export, but neither Full nor
// Fragment.
constexpr TPageActions kGraphActions{true, true, true, false, false};
constexpr TPageActions kPrintOnly{true, true, false, false, false};
constexpr TPageActions kSetupActions{true, true, true, false, false};
// Used by the alarm page and the two diagnostic pages.
constexpr TPageActions kOpenOnly{true, false, false, false, false};

const TPageInfo kPages[kPageCount] = {
    {.Index = kPageJournal,
     .Name = "journal",
     .Caption = "Журнал",
     .Document = "Журнал",
     .Shown = TShowRule::Always,
     .Actions = kJournalActions},
    {.Index = kPageGraph5,
     .Name = "five",
     .Caption = "Графики 5 мин.",
     .Document = "Графики 5 мин.",
     .Shown = TShowRule::Version0,
     .Actions = kPeriodGraphActions,
     .Graph = TGraphPage::Five,
     .PrintTitle = "Графики 5 мин.  ",
     .FillStatus = "Формирование графиков 5 мин.",
     .Charts = kFiveCharts,
     .Periods = kFivePeriods,
     .Tag = "5",
     .EventControls = true},
    {.Index = kPageGraphArchive,
     .Name = "archive",
     .Caption = "Графики истории",
     .Document = "Графики истории",
     .Shown = TShowRule::Archive,
     .Actions = kPeriodGraphActions,
     .Graph = TGraphPage::Archive,
     .PrintTitle = "Графики истории  ",
     .FillStatus = "Формирование графиков событий",
     .Charts = kArchiveCharts,
     .Periods = kArchivePeriods,
     .Tag = "Archive",
     .ScrollScale = 10000,
     .EventControls = true,
     .RefChartFollows = true,
     .ShortMarkTexts = true},
    {.Index = kPageGraphHour,
     .Name = "hour",
     .Caption = "Графики 1 час",
     .Document = "Графики 1 час",
     .Shown = TShowRule::Version0,
     .Actions = kGraphActions,
     .Graph = TGraphPage::Hour,
     .PrintTitle = "Графики 1 ч  ",
     .FillStatus = "Формирование графиков 1 час",
     .Charts = kHourCharts,
     .Periods = kHourPeriods,
     .Tag = "Hour",
     .PeriodUnit = 3600,
     .EventControls = true,
     .KeepsAutomaticAxis = true},
    {.Index = kPagePie,
     .Name = "pie",
     .Caption = "Диаграмма",
     .Document = "Диаграмма",
     .Shown = TShowRule::Always,
     .Actions = kPrintOnly},
    {.Index = kPageGraphStart,
     .Name = "start",
     .Caption = "Графики пуска",
     .Document = "Графики пуска",
     .Shown = TShowRule::Always,
     .Actions = kGraphActions,
     .Graph = TGraphPage::Start,
     .PrintTitle = "Пусковой график от ",
     .FillStatus = "Формирование графиков пуска",
     .Charts = kStartCharts,
     .Tag = "Start",
     .XKind = TXKind::Seconds,
     .Fit = TValueFit::StartRange,
     .TimePanel = true,
     .PagesByPoints = true,
     .KeepsAutomaticAxis = true},
    {.Index = kPageSetups,
     .Name = "setups",
     .Caption = "Уставки",
     .Document = "Уставки",
     .Shown = TShowRule::Always,
     .Actions = kSetupActions},
    {.Index = kPageTrace,
     .Caption = "Трассировка",
     .Document = "Трассировка",
     .Shown = TShowRule::Switched,
     .Actions = kPrintOnly},
    {.Index = kPageAlarms,
     .Caption = "Журнал аварий",
     .Document = "Журнал аварий",
     .Shown = TShowRule::Switched,
     .Actions = kOpenOnly},
    // The diagnostic pages print and export nothing.
    {.Index = kPageUnpacked,
     .Caption = "Unpacked",
     .Document = "Unpacked",
     .Shown = TShowRule::Debug,
     .Actions = kOpenOnly},
    {.Index = kPageWrap,
     .Caption = "Заворот",
     .Document = "Заворот",
     .Shown = TShowRule::Debug,
     .Actions = kOpenOnly},
    // The measurement chart stands where the archive page would, under the same caption;
    // it prints as the other graph pages do.
    {.Index = kPageCommonChart,
     .Name = "common",
     .Caption = "Графики истории",
     .Document = "Журнал измерений",
     .Shown = TShowRule::Measurement,
     .Actions = kGraphActions,
     .Graph = TGraphPage::Common,
     .PrintTitle = "Журнал измерений  ",
     .FillStatus = "Формирование графиков истории",
     .Charts = kCommonCharts,
     .Tag = "Common",
     .XKind = TXKind::Number,
     .Fit = TValueFit::Measurement,
     .SeriesBoxes = true},
};

// Position i holds series i + 1 of the measurement chart. The array is sized by
// kMeasurementValues, matching the fixed extent of the span MeasurementValues returns.
constexpr TMeasurementInfo kMeasurement[kMeasurementValues] = {
    {"Uab", "UabCheckBox", "Входное линейное напряжение AB, В"},
    {"Ubc", "UbcCheckBox", "Входное линейное напряжение BC, В"},
    {"Uca", "UcaCheckBox", "Входное линейное напряжение CA, В"},
    {"Дисб.Uвх", "UinDisbCheckBox", "Дисбаланс входного напряжения, В"},
    {"Udc", "UdcCheckBox", "Напряжение постоянного звена, В"},
    {"Idc", "IdcCheckBox", "Ток постоянного звена, А"},
    {"Uuv", "UuvCheckBox", "Выходное линейное напряжение UV, В"},
    {"Uvw", "UvwCheckBox", "Выходное линейное напряжение VW, В"},
    {"Uwu", "UwuCheckBox", "Выходное линейное напряжение WU, В"},
    {"Дисб.Uвых", "UoutDisbCheckBox", "Дисбаланс выходного напряжения, В"},
    {"Iu", "IuCheckBox", "Выходной ток фазы U, А"},
    {"Iv", "IvCheckBox", "Выходной ток фазы V, А"},
    {"Iw", "IwCheckBox", "Выходной ток фазы W, А"},
    {"Дисб.Iвых", "IoutDisbCheckBox", "Дисбаланс выходного тока, В"},
    {"Pa", "PaCheckBox", "Активная мощность, кВт"},
    {"Ps", "PsCheckBox", "Полная мощность, кВА"},
    {"Cos", "CosCheckBox", "Коэффициент мощности"},
    {"Загр.ПЭД", "LoadCheckBox", "Загрузка ПЭД, %"},
    {"Fout", "FoutCheckBox", "Частота СУ, Гц"},
    {"Вращ", "RotateCheckBox", "Направление вращения ПЭД"},
    {"Riz", "RizCheckBox", "Сопротивление изоляции, КОм"},
    {"Pпэд", "P1CheckBox", "Давление масла в ПЭД, КПа"},
    {"Tпэд", "T1CheckBox", "Температура масла в ПЭД, °С"},
    {"Pжид.", "P2CheckBox", "Давление жидкости на приеме насоса, КПа"},
    {"Tжид.", "T2CheckBox", "Температура жидкости на приеме насоса, °С"},
    {"Виб.XY", "VxCheckBox", "Вибрация по оси X"},
    {"Виб.Z", "VyCheckBox", "Вибрация по оси Y"},
};

}  // namespace

std::span<const TPageInfo> Pages() {
  return kPages;
}

const TPageInfo& PageInfo(TPage page) {
  // An index outside 0..kPageCount-1, such as 12 or -1, falls back to the journal page instead of
  // reading past the table.
  const int i = static_cast<int>(page);
  return kPages[i >= 0 && i < kPageCount ? i : 0];
}

const TPageInfo& PageInfo(TGraphPage page) {
  // Each TGraphPage value is the Graph of exactly one entry, so the first match is the page. The
  // measurement entry is returned as a fallback only for a value that no entry holds.
  for (const TPageInfo& p : kPages)
    if (p.Graph == page) return p;
  return kPages[kPageCommonChart];
}

const TPageInfo* PageNamed(std::string_view name) {
  for (const TPageInfo& p : kPages)
    if (p.Name && name == p.Name) return &p;
  return nullptr;
}

bool PageShown(const SessionContext& ctx, TPage page) {
  // Any major version other than 0, including -1 before a session, counts as a later controller.
  // So without the archive-file flag the archive page is the one shown.
  const bool version0 = ctx.iVersionMajor == 0;
  switch (PageInfo(page).Shown) {
    case TShowRule::Always:
      return true;
    case TShowRule::Version0:
      return version0;
    case TShowRule::Archive:
      return !version0 && !ctx.bZ5K;
    case TShowRule::Measurement:
      return !version0 && ctx.bZ5K;
    case TShowRule::Debug:
      // Only a Debug value of exactly 1 shows the diagnostic pages; 0 or 2 hides them.
      return ctx.iDebug == 1;
    case TShowRule::Switched:
      // A Switched page reads as not shown here, as does any value outside the enum.
      break;
  }
  return false;
}

bool PageShown(const SessionContext& ctx, TGraphPage page) {
  // Goes through the page's index, so a graph page follows the show rule of its table entry.
  return PageShown(ctx, PageInfo(page).Index);
}

std::optional<TGraphPage> SessionGraphPage(const SessionContext& ctx) {
  // Version 0 shows the five-minute page, and a later controller without the archive-file flag
  // shows the archive page. The two rules never both hold. With the flag, neither holds, which
  // gives none.
  for (TGraphPage page : {TGraphPage::Five, TGraphPage::Archive})
    if (PageShown(ctx, page)) return page;
  return std::nullopt;
}

std::span<const TMeasurementInfo, kMeasurementValues> MeasurementValues() {
  return kMeasurement;
}

}  // namespace kalmet::graphs
