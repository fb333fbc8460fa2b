// The custom graph: one quantity rebuilt over time from the journal events that record its
// changes (each gives the value before and after), or, failing that, from its current value
// in the session file. Stretched over the archive samples so that it lines up with the
// archive charts. The result is a series of points with gaps and the times of their labels;
// the archive page's custom chart shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "graphs/page_model.h"
#include "model/event_key.h"

namespace kalmet {
class SessionContext;
class TCustomGraph;
class TCustomVariant;
struct TCustomEvent;
class TEventData;
struct TDictionaries;
}  // namespace kalmet

namespace kalmet::graphs {

// One point of the rebuilt quantity.
struct TCustomData {
  double Time = -657434.0;  // the record's DateTime (label); the first day of the year 100
  double KeyTime = std::numeric_limits<double>::quiet_NaN();  // position on the X axis
  double Before = std::numeric_limits<double>::quiet_NaN();   // NaN: not known
  double After = std::numeric_limits<double>::quiet_NaN();
};

// What the custom chart shows.
struct TCustomSeries {
  std::vector<TPoint> Points;      // in the order added; NaN Y is a gap
  std::vector<double> LabelTimes;  // per point: the DateTime its label reads
  bool Markers = false;            // point markers drawn (Debug 1 and above)
  std::string LeftAxisTitle;

  void Clear() { *this = TCustomSeries(); }
};

// The label of a point: the date, a carriage return, the time (regional forms).
std::string CustomPointLabel(double time);

class TCustomGraphData {
 public:
  TCustomGraphData(const SessionContext& ctx, const TDictionaries& dicts)
      : ctx_(ctx), dicts_(dicts) {}

  // The Debug setting of this fill (the session's setting unless set).
  int Debug = 0;
  // Reports the scans' progress (records done, records to do); optional.
  std::function<void(int64_t done, int64_t total)> Progress;
  // The current time, for a variable value without a time (replaceable by tests).
  std::function<double()> Now;

  // Fills series with the chosen graph (nothing for none). series is cleared first.
  void Show(const TCustomGraph* graph, TCustomSeries& series);

  // The points of the last Show, in key order.
  const std::vector<std::pair<TEventKey, TCustomData>>& Points() const { return points_; }

  // The conversions of raw values, by the event vocabularies and the variable dictionary.
  double ExDataToDouble(uint32_t code, uint32_t number, uint32_t raw) const;
  double IndexToDouble(int32_t index, uint32_t raw) const;

 private:
  bool SeekVariant();
  bool Fill();
  bool CheckSelect(const TCustomEvent& rule, const TEventData& record) const;
  double GetValue(const TCustomEvent& rule, const TEventData& record, bool before) const;
  void ChainValues();
  void PutCompletion();
  void FillGraph();
  bool SeekIndex();

  double KeyTime(TEventKey key) const;
  bool HasPoint(TEventKey key) const;
  void SortPoints();
  void Report(int64_t done, int64_t total) const;
  // Walks the journal in order with progress and pumping, calling visit(index, record) for
  // each record of `code` until it returns false; true when a visit stopped the walk.
  template <class Visit>
  bool ScanCode(uint32_t code, Visit&& visit);

  const SessionContext& ctx_;
  const TDictionaries& dicts_;
  std::vector<std::pair<TEventKey, TCustomData>> points_;
  const TCustomGraph* graph_ = nullptr;
  const TCustomVariant* variant_ = nullptr;
  TCustomSeries* series_ = nullptr;
};

// The custom chart of the archive page model for the graph named by options.CustomName:
// cleared, titled "Нет данных." and hidden as when none is chosen; with a graph, filled by
// TCustomGraphData (at options.Debug, or the session's setting when it is -1) and shown.
// The scans' progress goes to the status panel. False when the page has no custom chart or
// no graph has that name (the chart then stays cleared).
bool FillCustomChart(const SessionContext& ctx, const TDictionaries& dicts,
                     const TPageFillOptions& options, TPageModel& model);

inline constexpr const char* kCustomChart = "ChartArchiveCustom";
inline constexpr const char* kCustomSeries = "SeriesArchiveCustom";
inline constexpr const char* kCustomNoData = "Нет данных.";

}  // namespace kalmet::graphs
