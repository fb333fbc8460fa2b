/*
 * Turns a page model's charts into text: short names for charts and series, the printed forms of X
 * and Y, a map from an X back to a moment, per-chart tables of the selected series, and CSV rows.
 * TXTimeMap is built once from the session context and the page model, then queried point by point
 * while WriteChartCsv writes. ChartTables and WriteChartCsv filter series through
 * TChartDataSelection.Accepts and points through [XFrom, XTo] in the same way.
 */
#include "graphs/chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "graphs/graph_pages.h"
#include "session/date_time.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// A starts-with test: rfind anchored at position 0 can only match there. A name without the prefix
// comes back unchanged; "Chart5Cos" with "Chart5" gives "Cos".
std::string StripPrefix(const std::string& name, const std::string& prefix) {
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

// Indexed by the enumerator's value, so the array must list the prefixes in TGraphPage's order.
const char* PagePrefix(TGraphPage page) {
  static const char* const kPrefix[] = {"5", "Archive", "Hour", "Start", "Common"};
  return kPrefix[int(page)];
}

// The record number a protocol-2 key stands for, as the archive page places it.
bool RecordX(TEventKey key, double& x) {
  // Only record keys whose number fits in 32 bits are placed. Any other key leaves x untouched and
  // returns false, so the caller skips it.
  if (!key.IsRecord() || key.RecordNumber() > 0xFFFFFFFFull) return false;
  x = KeyToX(key, 2);
  return true;
}

}  // namespace

// Common pages strip only "Chart", so "ChartCommon" becomes "Common", while series there still
// lose "SeriesCommon".
std::string ChartShortName(const std::string& chartName, TGraphPage page) {
  // The measurement chart is plain "ChartCommon".
  return StripPrefix(
      chartName, page == TGraphPage::Common ? "Chart" : std::string("Chart") + PagePrefix(page));
}

std::string SeriesShortName(const std::string& seriesName, TGraphPage page) {
  return StripPrefix(seriesName, std::string("Series") + PagePrefix(page));
}

// A Number X is rounded to a whole with "%.0f", so 12.6 prints as 13.
std::string XText(double x, TXKind kind) {
  char buf[64];
  switch (kind) {
    case TXKind::Time:
      return DateTimeKey(x);
    case TXKind::Number:
      std::snprintf(buf, sizeof buf, "%.0f", x);
      return buf;
    case TXKind::Seconds:
      std::snprintf(buf, sizeof buf, "%.3f", x);
      return buf;
  }
  return {};
}

// NaN marks a gap; other values use %.7g, so 378.123456 prints as "378.1235".
std::string YText(double y) {
  if (std::isnan(y)) return "gap";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", y);
  return buf;
}

// Only record-number pages that the session shows get a table. Time pages need none, because
// TimeOf returns x itself; in every other case the table stays empty and TimeOf gives NaN.
TXTimeMap::TXTimeMap(const SessionContext& ctx, const TPageModel& model) : kind_(model.XKind) {
  if (!model.Applies || kind_ != TXKind::Number) return;
  if (model.Page == TGraphPage::Common) {
    const TEventList& slices = ctx.slMeasurement;
    times_.reserve(size_t(slices.Count()));
    // Slice position i is the X. A null slice leaves its position without a time.
    for (int i = 0; i < slices.Count(); ++i) {
      if (const TEventData* e = slices.Object(i)) times_.emplace_back(double(i), e->DateTime);
    }
    return;
  }
  // Graph samples first: where a journal record has the same number, the sample's time wins.
  times_.reserve(size_t(ctx.slGraph.Count() + ctx.Journal.Count()));
  double x = 0;
  for (int i = 0; i < ctx.slGraph.Count(); ++i) {
    const TEventData* e = ctx.slGraph.Object(i);
    if (e && RecordX(ctx.slGraph.Key(i), x)) times_.emplace_back(x, e->DateTime);
  }
  for (int i = 0; i < ctx.Journal.Count(); ++i) {
    const TEventData* e = ctx.Journal.GetEvent(i);
    if (e && RecordX(ctx.Journal.GetKey(i), x)) times_.emplace_back(x, e->DateTime);
  }
  // stable_sort keeps graph samples ahead of journal records at an equal X, and unique keeps the
  // first of each run; that is how the sample's time wins.
  std::stable_sort(times_.begin(), times_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  times_.erase(std::unique(times_.begin(), times_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               times_.end());
}

// Binary search over the sorted table. An X with no exact match, such as 3.5 between records 3 and
// 4, gives NaN, not an interpolated time.
double TXTimeMap::TimeOf(double x) const {
  if (kind_ == TXKind::Time) return x;
  const auto it = std::lower_bound(times_.begin(), times_.end(), x,
                                   [](const auto& a, double v) { return a.first < v; });
  if (it == times_.end() || it->first != x) return std::nan("");
  return it->second;
}

// Built in two passes per chart. The first collects the union of the in-range X of the taken
// series, gap points included, so a gap alone still makes a row of NaN. The second places each
// non-gap point in its row.
std::vector<TChartTable> ChartTables(const TPageModel& model,
                                     const TChartDataSelection& selection) {
  std::vector<TChartTable> tables;
  if (!model.Applies) return tables;
  for (size_t c = 0; c < model.Charts.size(); ++c) {
    const TChart& chart = model.Charts[c];
    std::vector<const TSeries*> taken;
    for (size_t k = 0; k < chart.Series.size(); ++k) {
      if (selection.Accepts(c, k, chart.Series[k])) taken.push_back(&chart.Series[k]);
    }
    if (taken.empty()) continue;
    TChartTable table;
    table.Name = ChartShortName(chart.Name, model.Page);
    for (const TSeries* s : taken) {
      table.Series.push_back(s->Title);
      for (const TPoint& p : s->Points) {
        if (p.X >= selection.XFrom && p.X <= selection.XTo) table.X.push_back(p.X);
      }
    }
    std::sort(table.X.begin(), table.X.end());
    table.X.erase(std::unique(table.X.begin(), table.X.end()), table.X.end());
    // Every cell starts as NaN, which the second pass reads as not yet filled.
    table.Values.assign(table.X.size(), std::vector<double>(taken.size(), std::nan("")));
    for (size_t k = 0; k < taken.size(); ++k) {
      for (const TPoint& p : taken[k]->Points) {
        if (p.IsGap() || p.X < selection.XFrom || p.X > selection.XTo) continue;
        // lower_bound lands on the exact row, since every in-range X went into table.X.
        const size_t row =
            size_t(std::lower_bound(table.X.begin(), table.X.end(), p.X) - table.X.begin());
        // Only an empty cell is written, so of several points at one X the first non-gap one
        // stays.
        if (std::isnan(table.Values[row][k])) table.Values[row][k] = p.Y;
      }
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

// Text without a comma, quote or line break is returned as is. Otherwise a quote inside is doubled
// within surrounding quotes: a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void WriteChartCsv(const TPageModel& model, const TXTimeMap& times,
                   const TChartDataSelection& selection, std::ostream& out) {
  // The header is written even when the page does not apply.
  std::string text = "chart,series,x,time,value\r\n";
  if (model.Applies) {
    for (size_t c = 0; c < model.Charts.size(); ++c) {
      const TChart& chart = model.Charts[c];
      const std::string chartField = CsvField(ChartShortName(chart.Name, model.Page)) + ',';
      for (size_t k = 0; k < chart.Series.size(); ++k) {
        const TSeries& s = chart.Series[k];
        if (!selection.Accepts(c, k, s)) continue;
        const std::string head = chartField + CsvField(SeriesShortName(s.Name, model.Page)) + ',';
        for (const TPoint& p : s.Points) {
          if (p.X < selection.XFrom || p.X > selection.XTo) continue;
          // The time is looked up for every point, gaps included; a NaN time leaves the field
          // empty.
          const double t = times.TimeOf(p.X);
          text += head + CsvField(XText(p.X, model.XKind)) + ',' +
                  (std::isnan(t) ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn:ss", t)) + ',' +
                  (p.IsGap() ? std::string() : YText(p.Y)) + "\r\n";
          // Rows collect in a string and go to the stream whenever it passes 65536 bytes, so a
          // long export is written in chunks rather than as one very large string.
          if (text.size() > (1u << 16)) {
            out << text;
            text.clear();
          }
        }
      }
    }
  }
  // Writes the remainder, or just the header when no point was taken.
  out << text;
}

}  // namespace kalmet::graphs
