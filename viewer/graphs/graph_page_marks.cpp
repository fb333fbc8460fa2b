#include "graphs/graph_page_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "graphs/graph_page_layouts.h"
#include "graphs/graph_pages.h"
#include "session/conversions.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// Mark colours by stop value 0 to 4.
constexpr uint32_t kMarkColor[5] = {kBlue, kRed, kLime, kBrown, kTeal};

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

}  // namespace

size_t PowerBreakCount(const SessionContext& ctx) {
  size_t n = 0;
  for (int i = 0; i < ctx.Journal.Count(); ++i) {
    const TEventData* e = ctx.Journal.GetEvent(i);
    if (e && (e->Stop == 3 || e->Stop == 4)) ++n;
  }
  return n;
}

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

void ActivateBottomPoints(TPageModel& model, const std::vector<size_t>& stack) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    TChart& chart = model.Charts[*it];
    if (!chart.Shown) continue;
    if (TSeries* points = AuxSeries(chart, TSeriesRole::Points)) points->Active = true;
    return;
  }
}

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

}  // namespace kalmet::graphs
