/*
 * Reads values off chart series at a horizontal position and formats them for the tracker.
 * NearestPoint finds the point by binary search, ReadChart applies it to each shown data series,
 * and the text functions turn the results into axis-style numbers with a decimal comma.
 */
#include "graphs/chart_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kalmet::graphs {

const TPoint* NearestPoint(std::span<const TPoint> p, double x) {
  if (p.empty() || std::isnan(x)) return nullptr;
  const std::size_t n = p.size();
  // The last and the first point at the X of point i.
  const auto lastAt = [&](std::size_t i) {
    while (i + 1 < n && p[i + 1].X == p[i].X) ++i;
    return &p[i];
  };
  const auto firstAt = [&](std::size_t i) {
    while (i > 0 && p[i - 1].X == p[i].X) --i;
    return &p[i];
  };
  // The first point at or after x.
  const std::size_t after = std::size_t(
      std::lower_bound(p.begin(), p.end(), x, [](const TPoint& a, double v) { return a.X < v; }) -
      p.begin());
  // With X {1, 2, 2, 4}: x = 5 gives the last point, x = 2 gives the second point at 2 (index 2),
  // and x = 0 gives the first point.
  if (after == n) return lastAt(n - 1);
  if (p[after].X == x) return lastAt(after);
  if (after == 0) return &p[0];
  // The earlier one of two as near.
  if (x - p[after - 1].X <= p[after].X - x) return lastAt(after - 1);
  return firstAt(after);
}

std::vector<TReadout> ReadChart(const TChart& chart, double x) {
  std::vector<TReadout> out;
  for (const TSeries& s : chart.Series) {
    if (s.Role != TSeriesRole::Data || !s.Active || s.Points.empty()) continue;
    const TPoint* p = NearestPoint(s.Points, x);
    TReadout r;
    // Only spaces are trimmed, and an all-space title becomes empty.
    const auto first = s.Title.find_first_not_of(' ');
    r.Title = first == std::string::npos
                  ? std::string()
                  : s.Title.substr(first, s.Title.find_last_not_of(' ') - first + 1);
    r.Color = s.Color;
    // A null, NaN or infinite Y leaves Value empty, which is read as a gap.
    if (p && std::isfinite(p->Y)) r.Value = p->Y;
    out.push_back(std::move(r));
  }
  return out;
}

std::string AxisNumberText(double v) {
  if (!std::isfinite(v)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A small negative such as -0.001 prints as "-0.00" and ends as "-0", which is shown as "0".
  if (s == "-0") s = "0";
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string ReadoutValueText(const std::optional<double>& v) {
  return v ? AxisNumberText(*v) : std::string("нет данных");
}

std::string ReadoutLine(std::span<const TReadout> values) {
  if (values.size() == 1) return ReadoutValueText(values[0].Value);
  std::string line;
  for (const TReadout& r : values) {
    if (!line.empty()) line += "; ";
    line += r.Title + ' ' + ReadoutValueText(r.Value);
  }
  return line;
}

}  // namespace kalmet::graphs
