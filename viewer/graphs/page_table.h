// The pages of the main window and what each one is: its index (what printing, export,
// paging and zoom switch on), its name on the command line, its caption, when a session
// shows it, the actions it enables, and for a graph page its charts, period menu, print
// title and fill status text; and the 27 series of the measurement chart. The window, the
// command line, printing and the screenshots read these facts here and nowhere else.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "graphs/page_model.h"

namespace kalmet {
class SessionContext;

// Page indexes of the main window.
enum TPage : int {
  kPageJournal = 0,
  kPageGraph5 = 1,
  kPageGraphArchive = 2,
  kPageGraphHour = 3,
  kPagePie = 4,
  kPageGraphStart = 5,
  kPageSetups = 6,
  kPageTrace = 7,
  kPageAlarms = 8,
  kPageUnpacked = 9,
  kPageWrap = 10,
  kPageCommonChart = 11,
};
inline constexpr int kPageCount = 12;

}  // namespace kalmet

namespace kalmet::graphs {

// When a page is shown.
enum class TShowRule {
  Always,
  Version0,     // a version-0 controller: the five-minute and hourly graphs
  Archive,      // a later controller, not from a ".Z5K": the archive graphs
  Measurement,  // a later controller's ".Z5K": the measurement chart
  Debug,        // the settings key Debug is 1
  Switched,     // by its own switch: the trace page by its key, the alarm page by a read alarm log
};

// A chart of a graph page: its name, the caption of its check box and value axis, and the
// unit its read-out ends with (the start page's, which reads seconds and one quantity).
struct TChartInfo {
  const char* Name;
  const char* Caption;
  const char* Unit = nullptr;
};

// How a graph page's value axes follow the data.
enum class TValueFit {
  Channels,     // each chart to the data in the window, or to the whole graph
  StartRange,   // each chart 5 % beyond the smallest and largest value in the window
  Measurement,  // the one chart over the series shown, a tenth beyond them
};

// An entry of a graph page's period menu: minutes (hours on the hourly page); a null
// caption is a separator.
struct TPeriodInfo {
  const char* Caption;
  int Amount;
};

// Which actions a page enables while a session is open ("Печать" and "в Excel" stay
// disabled until one is).
struct TPageActions {
  bool Open, Print, Excel, Full, Fragment;
};

struct TPageInfo {
  TPage Index = kPageJournal;
  const char* Name = nullptr;      // on the command line ("journal", "five", ...); null: none
  const char* Caption = nullptr;   // of the tab
  const char* Document = nullptr;  // what a printed or exported document of it is named after
  TShowRule Shown = TShowRule::Always;
  std::optional<TPageActions> Actions = std::nullopt;  // none: the page changes no action
  // Graph pages only.
  std::optional<TGraphPage> Graph = std::nullopt;
  const char* PrintTitle = nullptr;  // the header title of its printed sheet
  const char* FillStatus = nullptr;  // the status text while it is filled
  std::span<const TChartInfo> Charts = {};
  std::span<const TPeriodInfo> Periods = {};
  const char* Tag = nullptr;    // in the page widget's name and its log tags
  TXKind XKind = TXKind::Time;  // the horizontal axis before any fill
  TValueFit Fit = TValueFit::Channels;
  int ScrollScale = 1000;           // positions of the scroll bar
  int PeriodUnit = 60;              // seconds in one unit of the period menu
  bool EventControls = false;       // bar and mark toggles, fitting to the whole graph
  bool TimePanel = false;           // a panel with the time of the record shown
  bool PagesByPoints = false;       // paging and scroll bar step over the points of a series
  bool SeriesBoxes = false;         // one check box per series (shown: none at first)
  bool KeepsAutomaticAxis = false;  // undoing a zoom leaves the time axis automatic
  bool RefChartFollows = false;     // the reference chart is chosen again once hidden
  bool ShortMarkTexts = false;      // a mark reads as its label alone
};

// Every page, in index order.
std::span<const TPageInfo> Pages();
const TPageInfo& PageInfo(TPage page);
const TPageInfo& PageInfo(TGraphPage page);
// The page the command line names, or null.
const TPageInfo* PageNamed(std::string_view name);

// Whether the session shows the page (step 14 of the open: version 0 the five-minute and
// hourly pages; otherwise a ".Z5K" the measurement chart and no archive page, any other file
// the archive page). Before any session (version -1) the archive page is the graph page
// shown. Pages shown by their own switch count as not shown.
bool PageShown(const SessionContext& ctx, TPage page);
bool PageShown(const SessionContext& ctx, TGraphPage page);

// The graph page an open selects and the period buttons refill: the five-minute page of a
// version-0 controller, the archive page of a later one; none for a later controller's
// ".Z5K" (its measurement chart has no periods).
std::optional<TGraphPage> SessionGraphPage(const SessionContext& ctx);

// The measurement chart's series 1 to 27: the value's title (legend and check box), the
// check box's name and its hint.
struct TMeasurementInfo {
  const char* Title;
  const char* BoxName;
  const char* Hint;
};
inline constexpr int kMeasurementValues = 27;
std::span<const TMeasurementInfo, kMeasurementValues> MeasurementValues();

}  // namespace kalmet::graphs
