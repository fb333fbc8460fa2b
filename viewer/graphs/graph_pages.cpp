#include "graphs/graph_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "graphs/custom_graph_data.h"
#include "graphs/graph_store.h"
#include "graphs/page_table.h"
#include "graphs/time_axis.h"
#include "session/conversions.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// Colours, 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x008000, kBlue = 0x0000FF, kLime = 0x00FF00,
                   kTeal = 0x008080, kBrown = 0x804000, kYellow = 0xFFFF00;

// Mark colours by stop value 0 to 4.
constexpr uint32_t kMarkColor[5] = {kBlue, kRed, kLime, kBrown, kTeal};

TSeries DataSeries(std::string name, std::string title, uint32_t color) {
  TSeries s;
  s.Name = std::move(name);
  s.Title = std::move(title);
  s.Color = color;
  return s;
}

// Start, Stop, On, Off and Points after a chart's data series. The bar series start
// inactive (their toggles are up); the Points series is made active on the bottom chart.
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
    TSeries s = DataSeries(prefix + a.suffix, a.suffix, a.color);
    s.Role = a.role;
    s.Dashed = a.role != TSeriesRole::Points;
    s.Active = false;
    chart.Series.push_back(std::move(s));
  }
}

TSeries* AuxSeries(TChart& chart, TSeriesRole role) {
  for (TSeries& s : chart.Series)
    if (s.Role == role) return &s;
  return nullptr;
}

// A fragment bound test on keys: numeric when both bounds are whole keys (the key order is
// the text order), by text otherwise (a bound may be the start of a key).
class TKeyBounds {
 public:
  TKeyBounds(const std::string& low, const std::string& high) : low_(low), high_(high) {
    numeric_ = TEventKey::Parse(low, lowKey_) && TEventKey::Parse(high, highKey_);
  }
  bool Open() const { return low_.empty() && high_.empty(); }
  bool Contains(TEventKey key) const {
    if (Open()) return true;
    if (numeric_) {
      return (low_.empty() || !(key < lowKey_)) && (high_.empty() || !(highKey_ < key));
    }
    return KeyInRange(key.Text(), low_, high_);
  }

 private:
  std::string low_, high_;
  TEventKey lowKey_, highKey_;
  bool numeric_ = false;
};

// One sample of the point list that a page draws, with its horizontal position.
struct TEntry {
  double X;
  const TEventData* Record;
};

// Journal entries with a stop value of 3 or 4 (each may add two points to a data series).
size_t PowerBreakCount(const SessionContext& ctx) {
  size_t n = 0;
  for (int i = 0; i < ctx.Journal.Count(); ++i) {
    const TEventData* e = ctx.Journal.GetEvent(i);
    if (e && (e->Stop == 3 || e->Stop == 4)) ++n;
  }
  return n;
}

// The point of a data series that a power change continues from (power off: the last one
// at or before x, else the first) or restarts at (power on: the first one at or after x,
// else the last); among points at the same position a value wins over a gap. `sortedCount`
// leading points are in X order; the rest (earlier breaks) are searched one by one.
const TPoint* BreakNeighbour(const TSeries& s, size_t sortedCount, double x, bool up) {
  const std::vector<TPoint>& p = s.Points;
  const TPoint* best = nullptr;
  const auto better = [&](const TPoint& c) {
    if (!best) return true;
    if (c.X == best->X) return best->IsGap() && !c.IsGap();
    return up ? c.X < best->X : c.X > best->X;
  };
  const auto consider = [&](const TPoint& c) {
    if ((up ? c.X >= x : c.X <= x) && better(c)) best = &c;
  };
  const auto sortedEnd = p.begin() + std::ptrdiff_t(std::min(sortedCount, p.size()));
  if (up) {
    for (auto it = std::lower_bound(p.begin(), sortedEnd, x,
                                    [](const TPoint&a, double v) { return a.X < v; });
         it != sortedEnd; ++it) {
      consider(*it);
      if (it + 1 == sortedEnd || (it + 1)->X != it->X) break;
    }
  } else {
    auto it = std::upper_bound(p.begin(), sortedEnd, x,
                               [](double v, const TPoint& a) { return v < a.X; });
    while (it != p.begin()) {
      --it;
      consider(*it);
      if (it == p.begin() || (it - 1)->X != it->X) break;
    }
  }
  for (auto it = sortedEnd; it != p.end(); ++it) consider(*it);
  if (!best && !p.empty()) best = up ? &p.back() : &p.front();
  return best;
}

// The line break of a power change on every active data series with points. Power off runs
// the line on to x at the last level and stops it there; power on breaks it before x and
// restarts it at x at the level of the next sample. A neighbour that is itself a gap gives
// the line no level at x: the break then adds only the gap at x.
void PutChartBreak(TChart& chart, const std::vector<size_t>& sortedCounts, double x, bool up) {
  for (size_t k = 0; k < chart.Series.size(); ++k) {
    TSeries& s = chart.Series[k];
    if (s.Role != TSeriesRole::Data || !s.Active || s.Points.empty()) continue;
    const TPoint* n = BreakNeighbour(s, sortedCounts[k], x, up);
    const std::optional<double> level =
        n && !n->IsGap() ? std::optional<double>(n->Y) : std::nullopt;
    if (up) {
      s.Points.push_back({x, kGap});
      if (level) s.Points.push_back({x, *level});
    } else {
      if (level) s.Points.push_back({x, *level});
      s.Points.push_back({x, kGap});
    }
    s.SortedByX = false;
  }
}

std::string MarkLabel(const TEventData& e) {
  std::string text = "Время:  " + DateToStr(e.DateTime) + " " + TimeToStr(e.DateTime) +
                     "\nСобытие:  " + std::string(e.Name) + ".\n";
  if (e.ExData) {
    for (int i = 0; i < e.ExData->Count(); ++i) {
      const TExData* ex = e.ExData->Object(i);
      if (!ex || ex->Name.empty()) continue;
      text +=
          std::string(ex->Name) + "  " + std::string(ex->Ed) + " " + std::string(ex->Text) + "\n";
    }
  }
  return text;
}

// Bars, line breaks and event marks of a page whose channel charts (in the order the
// page places bars) take them; ref: the chart whose series 0 gives the data range.
void PlaceBarsAndMarks(SessionContext& ctx, TPageModel& model, const std::vector<size_t>& charts,
                       int ref) {
  if (ref < 0) return;
  const TChart& refChart = model.Charts[size_t(ref)];
  if (!refChart.Shown || refChart.Series.empty() || refChart.Series[0].Points.empty()) return;
  const int protocol = ctx.iProtocol;
  const TJournalCollection& journal = ctx.Journal;

  // The data range: the smallest and largest X of the reference series (the same for the
  // marks, as every break lies within it).
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const TPoint& p : refChart.Series[0].Points) {
    lo = std::min(lo, p.X);
    hi = std::max(hi, p.X);
  }
  const TEventKey from = XToKey(lo, protocol), to = XToKey(hi, protocol);

  std::vector<TValueRange> ranges(model.Charts.size());
  std::vector<std::vector<size_t>> sorted(model.Charts.size());
  for (size_t c : charts) {
    ranges[c] = ChartValueRange(model.Charts[c]);
    for (const TSeries& s : model.Charts[c].Series)
      sorted[c].push_back(s.SortedByX ? s.Points.size() : 0);
  }
  for (int i = journal.Count() - 1; i >= 0; --i) {
    const TEventKey key = journal.GetKey(i);
    if (key < from || to < key) continue;
    const TEventData* e = journal.GetEvent(i);
    if (!e) continue;
    const double x = KeyToX(key, protocol);
    if (std::isnan(x)) continue;
    TBarKind kind;
    switch (e->Stop) {
      case 1:
        kind = TBarKind::Stop;
        break;
      case 2:
        kind = TBarKind::Start;
        break;
      case 3:
        kind = TBarKind::Off;
        break;
      case 4:
        kind = TBarKind::On;
        break;
      default:
        continue;
    }
    model.Bars.push_back({kind, x, e->DateTime});
    const TSeriesRole role = kind == TBarKind::Start  ? TSeriesRole::Start
                             : kind == TBarKind::Stop ? TSeriesRole::Stop
                             : kind == TBarKind::On   ? TSeriesRole::On
                                                      : TSeriesRole::Off;
    for (size_t c : charts) {
      TChart& chart = model.Charts[c];
      if (!chart.Shown) continue;
      if (e->Stop == 4) PutChartBreak(chart, sorted[c], x, true);
      if (e->Stop == 3) PutChartBreak(chart, sorted[c], x, false);
      if (TSeries* bar = AuxSeries(chart, role)) AddBarPoints(*bar, ranges[c], x);
    }
  }

  // Marks: every entry with a stop value 0 to 4 within the data range (the breaks took
  // their levels from the data, so the value ranges stay).
  for (int i = journal.Count() - 1; i >= 0; --i) {
    const TEventKey key = journal.GetKey(i);
    if (key < from || to < key) continue;
    const TEventData* e = journal.GetEvent(i);
    if (!e || e->Stop < 0 || e->Stop > 4) continue;
    const double x = KeyToX(key, protocol);
    if (std::isnan(x)) continue;
    model.Marks.push_back(
        {x, e->Stop, kMarkColor[e->Stop], std::string(e->Name), MarkLabel(*e), int64_t(i)});
    for (size_t c = 0; c < model.Charts.size(); ++c) {
      TChart& chart = model.Charts[c];
      const bool takes = std::find(charts.begin(), charts.end(), c) != charts.end();
      chart.MarkY.push_back(takes && chart.Shown ? MarkLevel(ranges[c]) : kGap);
    }
  }
}

// The lowest shown chart of a stacking order gets its Points series active.
void ActivateBottomPoints(TPageModel& model, const std::vector<size_t>& stack) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    TChart& chart = model.Charts[*it];
    if (!chart.Shown) continue;
    if (TSeries* points = AuxSeries(chart, TSeriesRole::Points)) points->Active = true;
    return;
  }
}

int FirstShown(const TPageModel& model, const std::vector<size_t>& order) {
  for (size_t c : order)
    if (model.Charts[c].Shown) return int(c);
  return -1;
}

// The samples of slGraph within the fragment with their X (skipping keys without one).
template <class XOf>
std::vector<TEntry> GraphEntries(const SessionContext& ctx, const TPageFillOptions& options,
                                 XOf xOf) {
  const TKeyBounds bounds(options.FragmentFrom, options.FragmentTo);
  std::vector<TEntry> entries;
  entries.reserve(size_t(ctx.slGraph.Count()));
  for (int i = 0; i < ctx.slGraph.Count(); ++i) {
    const TEventData* e = ctx.slGraph.Object(i);
    if (!e) continue;
    const TEventKey key = ctx.slGraph.Key(i);
    if (!bounds.Contains(key)) continue;
    const double x = xOf(key, *e);
    if (std::isnan(x)) continue;
    entries.push_back({x, e});
  }
  return entries;
}

// ---- five-minute page

// The series of a chart are named after it: "Chart5U" has "Series5Umax" and the rest.
std::string SeriesPrefix(const TChartInfo& chart) {
  return "Series" + std::string(chart.Name).substr(5);
}

TPageModel FiveLayout() {
  TPageModel m;
  m.Page = TGraphPage::Five;
  m.XKind = TXKind::Time;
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

void FillFive(SessionContext& ctx, TPageModel& m, const TPageFillOptions& options) {
  for (TChart& c : m.Charts) c.Shown = true;
  if (ctx.slGraph.Empty()) return;
  // Value index 1..15 -> chart and series: max, mid, min of U, I, Cos; then T and P.
  static constexpr struct {
    int chart, series;
  } kIndex[16] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                  {2, 1}, {2, 2}, {3, 1}, {4, 1}, {3, 0}, {3, 2}, {4, 0}, {4, 2}};
  const std::vector<TEntry> entries =
      GraphEntries(ctx, options, [](TEventKey, const TEventData& e) { return e.DateTime; });
  const size_t extra = 2 * PowerBreakCount(ctx);
  for (int index = 1; index <= 15; ++index) {
    TSeries& s = m.Charts[size_t(kIndex[index].chart)].Series[size_t(kIndex[index].series)];
    s.Points.reserve(entries.size() + extra);
    for (const TEntry& e : entries) {
      const float v = e.Record->GetValue(index);
      s.Points.push_back({e.X, std::isnan(v) ? kGap : double(v)});
    }
  }
  const std::vector<size_t> order = {0, 1, 2, 3, 4};
  // The reference chart is the first one shown.
  PlaceBarsAndMarks(ctx, m, order, FirstShown(m, order));
  ActivateBottomPoints(m, order);
}

// ---- archive page

struct TArchiveChart {
  struct {
    const char* name;
    const char* title;
    uint32_t color;
    int slot;
  } series[3];
};

// The series of the archive charts, in the page order of the charts, titled as the page
// names them; Custom is filled (and titled) by the custom graph data.
constexpr TArchiveChart kArchiveCharts[] = {
    {{{"Uab", "Uab", kRed, 1}, {"Ubc", "Ubc", kGreen, 2}, {"Uca", "Uca", kBlue, 3}}},
    {{{"Ia", "Ia ", kRed, 4}, {"Ib", "Ib ", kGreen, 5}, {"Ic", "Ic ", kBlue, 6}}},
    {{{"Cos", "Cos", kGreen, 7}}},
    {{{"T", "Tдв", kGreen, 12}}},
    {{{"P", "Pдв", kGreen, 13}}},
    {{{"R", "Rиз", kGreen, 8}}},
    {{{"Freq", "Fout", kGreen, 11}}},
    {{{"Custom", "Custom", kBlue, 0}}},
    {{{"Zagr", "Загр.", kGreen, 9}}},
    {{{"Uout", "Uвых", kGreen, 10}}},
    {{{"VibraXY", "Виб.XY", kRed, 14}, {"VibraZ", "Виб.Z", kBlue, 15}}},
};
constexpr size_t kArchiveCustom = 7;

TPageModel ArchiveLayout(int protocol) {
  TPageModel m;
  m.Page = TGraphPage::Archive;
  m.XKind = protocol == 2 ? TXKind::Number : TXKind::Time;
  const auto charts = PageInfo(TGraphPage::Archive).Charts;
  for (size_t c = 0; c < charts.size() && c < std::size(kArchiveCharts); ++c) {
    TChart chart;
    chart.Name = charts[c].Name;
    for (const auto& s : kArchiveCharts[c].series) {
      if (!s.name) break;
      chart.Series.push_back(DataSeries(std::string("SeriesArchive") + s.name, s.title, s.color));
    }
    AddAuxSeries(chart, SeriesPrefix(charts[c]));
    m.Charts.push_back(std::move(chart));
  }
  m.Charts[kArchiveCustom].LeftAxisTitle = "Нет данных.";
  return m;
}

void FillArchive(SessionContext& ctx, const TDictionaries& dicts, TPageModel& m,
                 const TPageFillOptions& options) {
  TChart& custom = m.Charts[kArchiveCustom];
  // Picking a custom graph shows its chart (the custom graph data fills it).
  custom.Shown = !options.CustomName.empty();
  if (!ctx.slGraph.Empty()) {
    const int protocol = ctx.iProtocol;
    const std::vector<TEntry> entries = GraphEntries(
        ctx, options,
        [protocol](TEventKey key, const TEventData&) { return KeyToX(key, protocol); });
    const size_t extra = 2 * PowerBreakCount(ctx);
    // One pass over the samples fills the fifteen series; the check boxes then follow the
    // data slot by slot: a chart is shown when its last filled series holds a value other
    // than 0.
    TSeries* bySlot[16] = {};
    size_t chartOfSlot[16] = {};
    for (size_t c = 0; c < std::size(kArchiveCharts); ++c) {
      for (size_t k = 0; k < 3 && kArchiveCharts[c].series[k].name; ++k) {
        const int slot = kArchiveCharts[c].series[k].slot;
        if (slot < 1) continue;
        bySlot[slot] = &m.Charts[c].Series[k];
        chartOfSlot[slot] = c;
        bySlot[slot]->Points.reserve(entries.size() + extra);
      }
    }
    bool nonZero[16] = {};
    for (const TEntry& e : entries) {
      for (int slot = 1; slot <= 15; ++slot) {
        const float v = e.Record->GetValue(slot);
        if (std::isnan(v)) {
          bySlot[slot]->Points.push_back({e.X, kGap});
        } else if (!std::isinf(v)) {
          bySlot[slot]->Points.push_back({e.X, double(v)});
          nonZero[slot] |= v != 0;
        }
      }
    }
    for (int slot = 1; slot <= 15; ++slot) m.Charts[chartOfSlot[slot]].Shown = nonZero[slot];
    if (protocol == 2) {
      // Record numbers read as the moments of their records: graph samples first, then the
      // journal records (where bars, marks and line breaks sit).
      auto time = std::make_shared<TTimeAxis>(TXKind::Number);
      for (const TEntry& e : entries) time->Add(e.X, e.Record->DateTime);
      const TJournalCollection& journal = ctx.Journal;
      for (int i = 0; i < journal.Count(); ++i) {
        const TEventData* e = journal.GetEvent(i);
        if (e && journal.GetKey(i).IsRecord()) time->Add(KeyToX(journal.GetKey(i), 2), e->DateTime);
      }
      time->Finish();
      m.Time = std::move(time);
    }
  }
  // The custom chart: the chosen graph rebuilt from the journal (hidden for an unknown name).
  FillCustomChart(ctx, dicts, options, m);
  if (ctx.slGraph.Empty()) return;
  // Bars and marks go on the channel charts, never on the custom chart; the reference is
  // the first shown channel chart in stacking order.
  const std::vector<size_t> bars = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
  const std::vector<size_t> stackChannels = {0, 1, 2, 6, 3, 4, 5, 8, 9, 10};
  PlaceBarsAndMarks(ctx, m, bars, FirstShown(m, stackChannels));
  // The bottom chart: the lowest shown channel chart, the custom chart when it is alone.
  if (FirstShown(m, stackChannels) >= 0) {
    ActivateBottomPoints(m, stackChannels);
  } else if (custom.Shown) {
    if (TSeries* points = AuxSeries(custom, TSeriesRole::Points)) points->Active = true;
  }
}

// ---- hourly page

TPageModel HourLayout() {
  TPageModel m;
  m.Page = TGraphPage::Hour;
  m.XKind = TXKind::Time;
  const char* const titles[] = {"Tдв", "Pдв"};
  const auto charts = PageInfo(TGraphPage::Hour).Charts;
  for (size_t c = 0; c < charts.size() && c < std::size(titles); ++c) {
    TChart chart;
    chart.Name = charts[c].Name;
    chart.Series.push_back(DataSeries(SeriesPrefix(charts[c]), titles[c], kGreen));
    AddAuxSeries(chart, SeriesPrefix(charts[c]));
    m.Charts.push_back(std::move(chart));
  }
  return m;
}

void FillHour(SessionContext& ctx, TPageModel& m) {
  for (TChart& c : m.Charts) c.Shown = true;
  const TGraphStore* store = FindGraphStore(ctx);
  if (!store || (store->HourT.Count() == 0 && store->HourP.Count() == 0)) return;
  const size_t extra = 2 * PowerBreakCount(ctx);
  const TGraphHour* hours[2] = {&store->HourT, &store->HourP};
  for (size_t c = 0; c < 2; ++c) {
    TSeries& s = m.Charts[c].Series[0];
    s.Points.reserve(size_t(hours[c]->Count()) + extra);
    for (int i = 0; i < hours[c]->Count(); ++i) {
      const THourSample* h = hours[c]->Get(i);
      s.Points.push_back({h->DateTime, double(h->Value)});
    }
  }
  // The samples arrive day by day in read-out order, not necessarily in time order.
  for (TChart& c : m.Charts)
    c.Series[0].SortedByX =
        std::is_sorted(c.Series[0].Points.begin(), c.Series[0].Points.end(),
                       [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
  PlaceBarsAndMarks(ctx, m, {1, 0}, 0);
  ActivateBottomPoints(m, {0, 1});
}

// ---- start page

TPageModel StartLayout() {
  TPageModel m;
  m.Page = TGraphPage::Start;
  m.XKind = TXKind::Seconds;
  const struct {
    const char* series[3];
    const char* titles[3];
  } defs[] = {{{"Uab", "Ubc", "Uca"}, {"Uab", "Ubc", "Uca"}},
              {{"Ia", "Ib", "Ic"}, {"Ia ", "Ib ", "Ic "}}};
  const uint32_t colors[3] = {kRed, kGreen, kBlue};
  const auto charts = PageInfo(TGraphPage::Start).Charts;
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

void FillStart(SessionContext& ctx, TPageModel& m, const TPageFillOptions& options) {
  for (TChart& c : m.Charts) c.Shown = true;
  TGraphStore* store = ctx.Graphs.get();
  if (!store) return;
  TStartGraphs& start = store->Start;
  if (options.StartRecord != 0 && start.SetCurrent(options.StartRecord)) {
    ctx.sStartGraphTime = DateTimeToStr(start.Record(start.Current())->StartTime);
  }
  m.StartCount = start.Count();
  m.StartCurrent = start.Current();
  const TStartRecord* rec = start.Record(start.Current());
  if (start.Count() == 0 || !rec || rec->Interval < 1) {
    m.StartCurrent = 0;
    return;
  }
  m.StartTime = rec->StartTime;
  for (int curve = 1; curve <= 6; ++curve) {
    TSeries& s = m.Charts[size_t((curve - 1) / 3)].Series[size_t((curve - 1) % 3)];
    s.Points.reserve(size_t(rec->PointCount));
    for (int k = 0; k < rec->PointCount; ++k) {
      const float v = rec->Curves[size_t(curve - 1)][size_t(k)];
      // A point that is not a number shows as 0.
      s.Points.push_back({double(rec->Interval) * k / rec->PointCount, std::isnan(v) ? 0.0 : v});
    }
  }
}

// ---- common chart

TPageModel CommonLayout() {
  TPageModel m;
  m.Page = TGraphPage::Common;
  m.XKind = TXKind::Number;
  TChart chart;
  chart.Name = PageInfo(TGraphPage::Common).Charts[0].Name;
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

// The slices at positions 0, 1, 2, ... in the time order the open sorted them in, the order
// the journal lists them.
void FillCommon(const SessionContext& ctx, TPageModel& m) {
  TChart& chart = m.Charts[0];
  chart.Shown = true;
  const TEventList& slices = ctx.slMeasurement;
  for (TSeries& s : chart.Series) s.Points.reserve(size_t(slices.Count()));
  auto time = std::make_shared<TTimeAxis>(TXKind::Number);
  for (int i = 0; i < slices.Count(); ++i) {
    const TEventData* e = slices.Object(i);
    if (!e) continue;
    time->Add(double(i), e->DateTime);
    for (int v = 1; v <= 27; ++v) {
      const float y = e->GetValue(v);
      chart.Series[size_t(v - 1)].Points.push_back({double(i), std::isnan(y) ? 0.0 : y});
    }
  }
  time->Finish();
  m.Time = std::move(time);
}

}  // namespace

double KeyToX(TEventKey key, int protocol) {
  if (protocol == 2 && key.IsRecord() && key.RecordNumber() <= 0xFFFFFFFFull) {
    return double(int32_t(uint32_t(key.RecordNumber())));
  }
  int year = 0, month = 0, day = 0;
  int64_t ms = 0;
  TDateTime date = 0;
  if (protocol != 2 && key.TimeFields(year, month, day, ms) && ms < 86400000 &&
      TryEncodeDate(year, month, day, date)) {
    return date + double(ms) / 86400000.0;
  }
  // Whatever the protocol does not read: the text conversion says why.
  return ConvertKeyToDouble(key.Text(), protocol);
}

TEventKey XToKey(double x, int protocol) {
  if (protocol == 2) {
    if (!std::isfinite(x)) return TEventKey();
    return TEventKey::Record(uint32_t(int64_t(std::trunc(x))));
  }
  return TEventKey::Time(x);
}

TValueRange ChartValueRange(const TChart& chart) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (size_t k = 0; k < chart.Series.size(); ++k) {
    const TSeries& s = chart.Series[k];
    if (s.Role != TSeriesRole::Data || (k > 0 && !s.Active)) continue;
    for (const TPoint& p : s.Points) {
      if (p.IsGap() || std::isinf(p.Y)) continue;
      lo = std::min(lo, p.Y);
      hi = std::max(hi, p.Y);
    }
  }
  if (lo > hi) return {};
  return {lo, hi};
}

double MarkLevel(const TValueRange& r) {
  return r.Low != r.High ? r.Low + 0.05 * (r.High - r.Low) : r.Low;
}

void AddBarPoints(TSeries& s, const TValueRange& r, double x) {
  const double lo = r.Low, hi = r.High;
  if (lo != hi) {
    s.Points.push_back({x, lo - (hi - lo)});
    s.Points.push_back({x, hi + (hi - lo)});
  } else if (hi != 0) {
    s.Points.push_back({x, 0});
    s.Points.push_back({x, 2 * hi});
  } else {
    s.Points.push_back({x, -1});
    s.Points.push_back({x, 1});
  }
  s.Points.push_back({x, kGap});
}

TPageModel FillGraphPage(SessionContext& ctx, const TDictionaries& dicts, TGraphPage page,
                         const TPageFillOptions& options) {
  TPageModel m;
  switch (page) {
    case TGraphPage::Five:
      m = FiveLayout();
      break;
    case TGraphPage::Archive:
      m = ArchiveLayout(ctx.iProtocol);
      break;
    case TGraphPage::Hour:
      m = HourLayout();
      break;
    case TGraphPage::Start:
      m = StartLayout();
      break;
    case TGraphPage::Common:
      m = CommonLayout();
      break;
  }
  m.FragmentFrom = options.FragmentFrom;
  m.FragmentTo = options.FragmentTo;
  m.Applies = PageShown(ctx, page);
  // A time or seconds axis reads its X directly; the number axes list their moments.
  m.Time = std::make_shared<TTimeAxis>(m.XKind);
  if (!m.Applies) return m;
  switch (page) {
    case TGraphPage::Five:
      FillFive(ctx, m, options);
      break;
    case TGraphPage::Archive:
      FillArchive(ctx, dicts, m, options);
      break;
    case TGraphPage::Hour:
      FillHour(ctx, m);
      break;
    case TGraphPage::Start:
      FillStart(ctx, m, options);
      break;
    case TGraphPage::Common:
      FillCommon(ctx, m);
      break;
  }
  return m;
}

}  // namespace kalmet::graphs
