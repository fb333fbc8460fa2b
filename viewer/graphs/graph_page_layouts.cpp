/*
 * Builds the empty page models that graph pages are filled into. Each layout takes its chart names
 * from PageInfo and adds data series with names, titles and colours per chart. The five-minute,
 * archive and hour layouts also append the five auxiliary series through AddAuxSeries, which
 * AuxSeries later finds by role. Charts follow PageInfo's order; layouts with their own tables
 * stop at the shorter of PageInfo and the table.
 */
#include "graphs/graph_page_layouts.h"

#include <iterator>

#include "graphs/page_table.h"

namespace kalmet::graphs {
namespace {

// The series of a chart are named after it: "Chart5U" has "Series5Umax" and the rest.
std::string SeriesPrefix(const TChartInfo& chart) {
  // substr(5) drops "Chart", so "Chart5U" gives "Series5U". A name shorter than five characters
  // makes substr throw std::out_of_range.
  return "Series" + std::string(chart.Name).substr(5);
}

// A page without charts yet.
TPageModel EmptyPage(TGraphPage page, TXKind kind) {
  TPageModel m;
  m.Page = page;
  m.XKind = kind;
  return m;
}

}  // namespace

TSeries DataSeries(std::string name, std::string title, uint32_t color) {
  TSeries s;
  s.Name = std::move(name);
  s.Title = std::move(title);
  s.Color = color;
  return s;
}

void AddAuxSeries(TChart& chart, const std::string& prefix) {
  const struct {
    const char* suffix;
    uint32_t color;
    TSeriesRole role;
  } aux[] = {{"Start", kLime, TSeriesRole::Start},
             {"Stop", kRed, TSeriesRole::Stop},
             {"On", kTeal, TSeriesRole::On},
             {"Off", kBrown, TSeriesRole::Off},
             {"Points", kYellow, TSeriesRole::Points}};
  for (const auto& a : aux) {
    // The suffix serves as both the name ending and the title, for example "Series5UStart".
    TSeries s = DataSeries(prefix + a.suffix, a.suffix, a.color);
    s.Role = a.role;
    // The bar series are drawn dashed and the points series solid; all five start inactive.
    s.Dashed = a.role != TSeriesRole::Points;
    s.Active = false;
    chart.Series.push_back(std::move(s));
  }
}

TSeries* AuxSeries(TChart& chart, TSeriesRole role) {
  // A linear search that returns the first series in that role.
  for (TSeries& s : chart.Series)
    if (s.Role == role) return &s;
  return nullptr;
}

TPageModel FiveLayout() {
  TPageModel m = EmptyPage(TGraphPage::Five, TXKind::Time);
  for (const TChartInfo& info : PageInfo(TGraphPage::Five).Charts) {
    TChart chart;
    chart.Name = info.Name;
    const std::string prefix = SeriesPrefix(info);
    chart.Series.push_back(DataSeries(prefix + "max", "Max", kRed));
    chart.Series.push_back(DataSeries(prefix + "mid", "Ср.", kGreen));
    chart.Series.push_back(DataSeries(prefix + "min", "Min", kBlue));
    AddAuxSeries(chart, prefix);
    m.Charts.push_back(std::move(chart));
  }
  return m;
}

TPageModel ArchiveLayout(int protocol) {
  // Protocol 2 puts record numbers on the X axis; every other protocol puts time there.
  TPageModel m = EmptyPage(TGraphPage::Archive, protocol == 2 ? TXKind::Number : TXKind::Time);
  const auto charts = PageInfo(TGraphPage::Archive).Charts;
  for (size_t c = 0; c < charts.size() && c < std::size(kArchiveCharts); ++c) {
    TChart chart;
    chart.Name = charts[c].Name;
    for (const auto& s : kArchiveCharts[c].series) {
      // Unused entries of the three-entry array are zero-initialised, so a null name ends a
      // shorter chart's list.
      if (!s.name) break;
      chart.Series.push_back(DataSeries(std::string("SeriesArchive") + s.name, s.title, s.color));
    }
    AddAuxSeries(chart, SeriesPrefix(charts[c]));
    m.Charts.push_back(std::move(chart));
  }
  // Relies on PageInfo listing at least kArchiveCustom + 1 archive charts.
  m.Charts[kArchiveCustom].LeftAxisTitle = "Нет данных.";
  return m;
}

TPageModel HourLayout() {
  TPageModel m = EmptyPage(TGraphPage::Hour, TXKind::Time);
  const char* const titles[] = {"Tдв", "Pдв"};
  const auto charts = PageInfo(TGraphPage::Hour).Charts;
  for (size_t c = 0; c < charts.size() && c < std::size(titles); ++c) {
    TChart chart;
    chart.Name = charts[c].Name;
    // The single data series takes the bare prefix as its name, with no suffix.
    chart.Series.push_back(DataSeries(SeriesPrefix(charts[c]), titles[c], kGreen));
    AddAuxSeries(chart, SeriesPrefix(charts[c]));
    m.Charts.push_back(std::move(chart));
  }
  return m;
}

TPageModel StartLayout() {
  TPageModel m = EmptyPage(TGraphPage::Start, TXKind::Seconds);
  const struct {
    const char* series[3];
    const char* titles[3];
  } defs[] = {{{"Uab", "Ubc", "Uca"}, {"Uab", "Ubc", "Uca"}},
              {{"Ia", "Ib", "Ic"}, {"Ia ", "Ib ", "Ic "}}};
  const uint32_t colors[3] = {kRed, kGreen, kBlue};
  const auto charts = PageInfo(TGraphPage::Start).Charts;
  // Start charts get three data series and no auxiliary series, so bars and marks cannot find
  // roles there.
  for (size_t c = 0; c < charts.size() && c < std::size(defs); ++c) {
    const auto& d = defs[c];
    TChart chart;
    chart.Name = charts[c].Name;
    for (int k = 0; k < 3; ++k)
      chart.Series.push_back(
          DataSeries(std::string("SeriesStart") + d.series[k], d.titles[k], colors[k]));
    m.Charts.push_back(std::move(chart));
  }
  return m;
}

TPageModel CommonLayout() {
  TPageModel m = EmptyPage(TGraphPage::Common, TXKind::Number);
  TChart chart;
  chart.Name = PageInfo(TGraphPage::Common).Charts[0].Name;
  // Series are numbered from 1, as in "SeriesCommon1", with titles from the matching
  // MeasurementValues entry and colour 0.
  for (int v = 1; v <= kMeasurementValues; ++v) {
    TSeries s =
        DataSeries("SeriesCommon" + std::to_string(v), MeasurementValues()[size_t(v - 1)].Title, 0);
    // The series start hidden; the pipeline then checks Uab, Ubc and Uca.
    s.Active = v <= 3;
    chart.Series.push_back(std::move(s));
  }
  m.Charts.push_back(std::move(chart));
  return m;
}

}  // namespace kalmet::graphs
