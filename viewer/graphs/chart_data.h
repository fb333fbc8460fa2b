// The data behind a graph page's charts as rows of text: the names and X/Y texts that
// `kalmet-cli graphs` prints, the moment of an X on every kind of page, and the CSV form
// (chart, series, x, time, value) written by the CLI and the window's data export.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "graphs/page_model.h"

namespace kalmet {
class SessionContext;
}  // namespace kalmet

namespace kalmet::graphs {

// A chart's or series' name without its kind and page prefix ("Chart5Cos" -> "Cos",
// "SeriesArchiveUab" -> "Uab", "SeriesCommon7" -> "7").
std::string ChartShortName(const std::string& chartName, TGraphPage page);
std::string SeriesShortName(const std::string& seriesName, TGraphPage page);

// An X as the CLI prints it: a list key on time pages, the whole number on record-number
// pages, seconds with three decimals on the start page.
std::string XText(double x, TXKind kind);
// A Y with seven significant digits; "gap" for a null point.
std::string YText(double y);

// The moment (TDateTime) of an X: the X itself on time pages; on the protocol-2 archive
// page the time of the graph sample with that record number, else of the journal record
// (the line breaks of power changes sit at journal records); on the measurement chart the
// time of the slice at that position; none (NaN) on the start page or where no record
// has that number.
class TXTimeMap {
 public:
  TXTimeMap() = default;
  TXTimeMap(const SessionContext& ctx, const TPageModel& model);
  double TimeOf(double x) const;

 private:
  TXKind kind_ = TXKind::Seconds;
  // Record number or slice position -> time, sorted by the first.
  std::vector<std::pair<double, double>> times_;
};

// Which points an export takes: the series a predicate accepts (chart and series index
// in the model) within [XFrom, XTo]. The default takes every data series whole, as the
// CLI prints them.
struct TChartDataSelection {
  double XFrom = -std::numeric_limits<double>::infinity();
  double XTo = std::numeric_limits<double>::infinity();
  std::function<bool(size_t chart, size_t series)> Takes;
  bool Accepts(size_t chart, size_t series, const TSeries& s) const {
    return s.Role == TSeriesRole::Data && (!Takes || Takes(chart, series));
  }
};

// RFC 4180 CSV (comma, CRLF, fields with a comma, quote or line break quoted) with the
// header row "chart,series,x,time,value": one row per data point of the selection, chart
// by chart and series by series in page order, points in the order the page holds them;
// time "YYYY-MM-DD HH:MM:SS" or empty, value empty for a gap. Empty text for a page the
// session does not show, after the header.
void WriteChartCsv(const TPageModel& model, const TXTimeMap& times,
                   const TChartDataSelection& selection, std::ostream& out);

// The selection of one chart as a table: a row per X (ascending) at which a taken series
// has a point in range, a column per taken series; a cell holds the series' value there
// (of several points at one X, the first that is not a gap), NaN when it has none. Charts
// without a taken series are left out.
struct TChartTable {
  std::string Name;                         // as the CLI names the chart
  std::vector<std::string> Series;          // the series' titles, as the page shows them
  std::vector<double> X;                    // ascending
  std::vector<std::vector<double>> Values;  // [row][series]
};
std::vector<TChartTable> ChartTables(const TPageModel& model, const TChartDataSelection& selection);

// One cell of CSV text, quoted when it must be.
std::string CsvField(const std::string& text);

}  // namespace kalmet::graphs
