/*
 * Gives each position on a graph page's horizontal axis its moment, and the tick and read-out text
 * for it. On a number axis, Add collects position and moment pairs and Finish must run before any
 * lookup, since TimeAt binary-searches the list in X order. A time axis answers with X itself and
 * the seconds axis has no moment. SpanSeconds, TickText and ReadoutText all go through TimeAt, so
 * a position without a moment gives 0 or empty text.
 */
#include "graphs/time_axis.h"

#include <algorithm>
#include <cmath>

#include "graphs/chart_readout.h"
#include "session/date_time.h"

namespace kalmet::graphs {
namespace {

// Under this window the tick labels carry seconds.
constexpr double kSecondsLabelsBelow = 600.0;

}  // namespace

void TTimeAxis::Add(double x, TDateTime time) {
  // Non-finite positions or moments never enter the list, nor does a moment of 0, which counts as
  // no time.
  if (kind_ != TXKind::Number || !std::isfinite(x) || !std::isfinite(time) || time == 0) return;
  moments_.push_back({x, time});
}

void TTimeAxis::Finish() {
  // The sort is stable, so among equal X the listing order survives and unique then keeps the
  // first listed: record 102 listed at +1 and +5 minutes keeps +1.
  std::stable_sort(moments_.begin(), moments_.end(),
                   [](const TMoment& a, const TMoment& b) { return a.X < b.X; });
  moments_.erase(std::unique(moments_.begin(), moments_.end(),
                             [](const TMoment& a, const TMoment& b) { return a.X == b.X; }),
                 moments_.end());
  moments_.shrink_to_fit();
}

std::optional<TDateTime> TTimeAxis::TimeAt(double x) const {
  if (!std::isfinite(x)) return std::nullopt;
  switch (kind_) {
    case TXKind::Time:
      return x;
    case TXKind::Seconds:
      return std::nullopt;
    case TXKind::Number:
      break;
  }
  if (moments_.empty()) return std::nullopt;
  // With positions 100 to 110, 110.5 still reads record 110's moment, while 110.6 and 99.4 read
  // none.
  if (x < moments_.front().X - 0.5 || x > moments_.back().X + 0.5) return std::nullopt;
  const auto after = std::lower_bound(moments_.begin(), moments_.end(), x,
                                      [](const TMoment& m, double v) { return m.X < v; });
  if (after == moments_.end()) return moments_.back().Time;
  if (after == moments_.begin()) return after->Time;
  const auto before = after - 1;
  // A tie goes to the earlier: x = 101 lies 1 from both 100 and 102, so 100's moment.
  return x - before->X <= after->X - x ? before->Time : after->Time;
}

double TTimeAxis::SpanSeconds(double a, double b) const {
  const auto ta = TimeAt(a), tb = TimeAt(b);
  if (!ta || !tb) return 0;
  return std::fabs(*tb - *ta) * kSecondsPerDay;
}

std::string TTimeAxis::TickText(double x, double spanSeconds) const {
  if (kind_ == TXKind::Seconds) return AxisNumberText(x);
  const auto t = TimeAt(x);
  if (!t) return {};
  return FormatDateTime(spanSeconds > 0 && spanSeconds < kSecondsLabelsBelow
                            ? "hh:nn:ss\ndd.mm.yyyy"
                            : "hh:nn\ndd.mm.yyyy",
                        *t);
}

std::string TTimeAxis::ReadoutText(double x) const {
  if (kind_ == TXKind::Seconds) {
    const std::string n = AxisNumberText(x);
    return n.empty() ? n : n + " сек.";
  }
  const auto t = TimeAt(x);
  if (!t) return {};
  return FormatDateTime("dd.mm.yyyy hh:nn:ss", *t);
}

}  // namespace kalmet::graphs
