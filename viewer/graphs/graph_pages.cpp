#include "graphs/graph_pages.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphs/custom_graph_data.h"
#include "graphs/graph_page_layouts.h"
#include "graphs/graph_page_marks.h"
#include "graphs/graph_store.h"
#include "graphs/page_table.h"
#include "graphs/time_axis.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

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
