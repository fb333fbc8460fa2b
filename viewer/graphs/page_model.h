// What one graph page shows after a fill: its charts in page order with their shown/hidden
// state, each chart's series as contiguous point arrays, the bars of motor starts/stops and
// station power changes, the event marks, and the fragment bounds. The engine fills it; the
// graph page takes it over by moving it in (a page of a million points is never copied) and
// its chart widgets only draw it. Nothing here refers to a widget.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kalmet::graphs {

enum class TGraphPage { Five, Archive, Hour, Start, Common };

// How a page's X values read: TDateTime days (five, archive, hour), a version-2 record number
// or a position (archive by "$" keys, common), seconds from the start (start page).
enum class TXKind { Time, Number, Seconds };

// A point; Y = NaN is a null point (a gap that does not stretch the value axis).
struct TPoint {
  double X = 0;
  double Y = 0;
  bool IsGap() const { return std::isnan(Y); }
};

class TTimeAxis;

inline constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// Colours are 0xRRGGBB.
enum class TSeriesRole { Data, Start, Stop, On, Off, Points };

struct TSeries {
  std::string Name;   // e.g. "Series5Umax", "SeriesArchiveUab"
  std::string Title;  // legend text, e.g. "Max", "Uab"
  uint32_t Color = 0;
  TSeriesRole Role = TSeriesRole::Data;
  bool Dashed = false;
  bool Active = true;  // the series toggle's state
  // In the order the fill added them. Data points come in X order; the line breaks of power
  // off/on are appended after them, so a consumer that needs X order sorts (stably) when
  // `SortedByX` is false.
  std::vector<TPoint> Points;
  bool SortedByX = true;
  bool Markers = false;  // a marker drawn at each point (the custom series at Debug 1 and above)
};

// One event mark: the journal entry it stands for and where it sits. The same marks are placed
// on every channel chart of the page (their Y differs per chart: see TChart::MarkY); the page
// shows them on its bottom chart.
struct TMark {
  double X = 0;
  int Stop = 0;               // the record's stop value, 0 to 4
  uint32_t Color = 0;         // by stop value
  std::string Name;           // the event name
  std::string Label;          // the mark text, lines separated by '\n'
  int64_t JournalIndex = -1;  // position of the entry in the journal collection
};

enum class TBarKind { Start, Stop, On, Off };

struct TBar {
  TBarKind Kind = TBarKind::Start;
  double X = 0;
  double Time = 0;  // the record's DateTime, shown in labels
};

struct TChart {
  std::string Name;  // e.g. "Chart5U", "ChartArchiveCustom"
  bool Shown = false;
  // Data series first, then (five, archive, hour) Start, Stop, On, Off, Points.
  std::vector<TSeries> Series;
  // Y of each page mark on this chart, parallel to TPageModel::Marks (empty when the chart
  // takes no marks).
  std::vector<double> MarkY;
  std::string LeftAxisTitle;
};

struct TPageModel {
  TGraphPage Page = TGraphPage::Five;
  TXKind XKind = TXKind::Time;
  // The moment at each X (graphs/time_axis.h): on a record-number or slice-position page
  // the moments of its records or slices; none before a fill.
  std::shared_ptr<const TTimeAxis> Time;
  // False when the session's protocol does not show this page: the charts are listed, all
  // hidden, with nothing in them.
  bool Applies = false;
  std::vector<TChart> Charts;  // in page order
  std::vector<TBar> Bars;      // one per journal entry, in the order the fill placed them
  std::vector<TMark> Marks;    // every entry the mark rules could mark (stop 0-4), in range
  std::string FragmentFrom, FragmentTo;  // keys; empty = open

  // Start page only: the record shown (1-12, 0 when none), the filled records, its start time.
  int StartCurrent = 0;
  int StartCount = 0;
  double StartTime = 0;

  const TChart* Find(const std::string& chartName) const {
    for (const auto& c : Charts)
      if (c.Name == chartName) return &c;
    return nullptr;
  }
};

// What the window's controls set for a fill (the CLI sets the same from its options).
struct TPageFillOptions {
  std::string FragmentFrom, FragmentTo;  // keys; empty = the whole journal
  int StartRecord = 0;                   // start page: the record to show, 0 = the current one
  std::string CustomName;                // archive page: the custom graph chosen, empty = none
  int Debug = -1;  // the Debug setting for this fill; -1 = the session's setting
};

}  // namespace kalmet::graphs
