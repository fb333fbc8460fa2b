#include "graphs/page_table.h"

#include <array>

#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// Charts in page order.
constexpr TChartInfo kFiveCharts[] = {
    {"Chart5U", "U"}, {"Chart5I", "I"}, {"Chart5Cos", "Cos"}, {"Chart5T", "T"}, {"Chart5P", "P"}};
constexpr TChartInfo kArchiveCharts[] = {
    {"ChartArchiveU", "U"},        {"ChartArchiveI", "I"},         {"ChartArchiveCos", "Cos"},
    {"ChartArchiveT", "Tдв"},      {"ChartArchiveP", "Pдв"},       {"ChartArchiveR", "Rиз"},
    {"ChartArchiveFreq", "Fout"},  {"ChartArchiveCustom", ""},     {"ChartArchiveZagr", "Загр."},
    {"ChartArchiveUout", "Uвых"},  {"ChartArchiveVibra", "Вибр."}};
constexpr TChartInfo kHourCharts[] = {{"ChartHourT", "T дв."}, {"ChartHourP", "P дв."}};
constexpr TChartInfo kStartCharts[] = {{"ChartStartU", "U"}, {"ChartStartI", "I"}};
constexpr TChartInfo kCommonCharts[] = {{"ChartCommon", ""}};

constexpr TPeriodInfo kFivePeriods[] = {{" 1 ч", 60},   {" 3 ч", 180},  {" 6 ч", 360},
                                        {"12 ч", 720},  {"18 ч", 1080}, {"24 ч", 1440}};
constexpr TPeriodInfo kArchivePeriods[] = {{" 1 ч", 60},   {" 3 ч", 180},  {" 6 ч", 360},
                                           {"12 ч", 720},  {"18 ч", 1080}, {"24 ч", 1440},
                                           {"2 д", 2880}};
constexpr TPeriodInfo kHourPeriods[] = {{" 6 ч", 6},   {"12 ч", 12},  {nullptr, 0},
                                        {" 1 д", 24},  {" 5 д", 120}, {"10 д", 240},
                                        {"20 д", 480}, {"40 д", 960}};

// Open, Print, Excel, Full, Fragment.
constexpr TPageActions kJournalActions{true, true, true, true, false};
constexpr TPageActions kPeriodGraphActions{true, true, false, true, true};
constexpr TPageActions kPrintOnly{true, true, false, false, false};
constexpr TPageActions kSetupActions{true, true, true, false, false};
constexpr TPageActions kOpenOnly{true, false, false, false, false};

const TPageInfo kPages[kPageCount] = {
    {kPageJournal, "journal", "Журнал", "Журнал", TShowRule::Always, kJournalActions},
    {kPageGraph5, "five", "Графики 5 мин.", "Графики 5 мин.", TShowRule::Version0,
     kPeriodGraphActions, TGraphPage::Five, "Графики 5 мин.  ", "Формирование графиков 5 мин.",
     kFiveCharts, kFivePeriods},
    {kPageGraphArchive, "archive", "Графики истории", "Графики истории", TShowRule::Archive,
     kPeriodGraphActions, TGraphPage::Archive, "Графики истории  ",
     "Формирование графиков событий", kArchiveCharts, kArchivePeriods},
    {kPageGraphHour, "hour", "Графики 1 час", "Графики 1 час", TShowRule::Version0, kPrintOnly,
     TGraphPage::Hour, "Графики 1 ч  ", "Формирование графиков 1 час", kHourCharts,
     kHourPeriods},
    {kPagePie, "pie", "Диаграмма", "Диаграмма", TShowRule::Always, kPrintOnly},
    {kPageGraphStart, "start", "Графики пуска", "Графики пуска", TShowRule::Always, kPrintOnly,
     TGraphPage::Start, "Пусковой график от ", "Формирование графиков пуска", kStartCharts},
    {kPageSetups, "setups", "Уставки", "Уставки", TShowRule::Always, kSetupActions},
    {kPageTrace, nullptr, "Трассировка", "Трассировка", TShowRule::Switched, kPrintOnly},
    {kPageAlarms, nullptr, "Журнал аварий", "Журнал аварий", TShowRule::Switched, kOpenOnly},
    // The diagnostic pages print and export nothing.
    {kPageUnpacked, nullptr, "Unpacked", "Unpacked", TShowRule::Debug, kOpenOnly},
    {kPageWrap, nullptr, "Заворот", "Заворот", TShowRule::Debug, kOpenOnly},
    // The measurement chart stands where the archive page would, under the same caption;
    // it prints as the other graph pages do.
    {kPageCommonChart, "common", "Графики истории", "Журнал измерений", TShowRule::Measurement,
     kPrintOnly, TGraphPage::Common, "Журнал измерений  ", "Формирование графиков истории",
     kCommonCharts},
};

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
    {"Cos", "CosCheckBox", "Коэфициент мощности"},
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
  const int i = static_cast<int>(page);
  return kPages[i >= 0 && i < kPageCount ? i : 0];
}

const TPageInfo& PageInfo(TGraphPage page) {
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
      return ctx.iDebug == 1;
    case TShowRule::Switched:
      break;
  }
  return false;
}

bool PageShown(const SessionContext& ctx, TGraphPage page) {
  return PageShown(ctx, PageInfo(page).Index);
}

std::optional<TGraphPage> SessionGraphPage(const SessionContext& ctx) {
  for (TGraphPage page : {TGraphPage::Five, TGraphPage::Archive})
    if (PageShown(ctx, page)) return page;
  return std::nullopt;
}

std::span<const TMeasurementInfo, kMeasurementValues> MeasurementValues() {
  return kMeasurement;
}

}  // namespace kalmet::graphs
