// What the tracker reads off a chart at a horizontal position: for each shown data series
// the value of its point nearest to that position, or a gap; and the texts of those values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphs/page_model.h"

namespace kalmet::graphs {

// The point of a series sorted by X that is nearest to x; of the points at that X the last
// one when x lies at or after it, the first one when x lies before it (so that at a line
// break the side the mouse is on decides between the gap and the value). Null when the
// series has no points.
const TPoint* NearestPoint(std::span<const TPoint> sorted, double x);

struct TReadout {
  std::string Title;            // the series' title, trimmed ("Ia ", "Uab" -> "Ia", "Uab")
  uint32_t Color = 0;           // 0xRRGGBB
  std::optional<double> Value;  // none: the nearest point is a gap
};

// The shown (active) data series of a chart with points, in chart order, read at x. The
// series must be sorted by X (the chart views hold them so).
std::vector<TReadout> ReadChart(const TChart& chart, double x);

// A number as the value axes and read-outs show it: at most two decimals, no trailing
// zeros, a decimal comma ("378,12", "0,5", "-3").
std::string AxisNumberText(double v);

// A read-out value: the number, or "нет данных" for a gap.
std::string ReadoutValueText(const std::optional<double>& v);

// The values of a chart's read-out in one line: "378,12" for one series, "Uab 378,12; Ubc
// 377,9" for several; empty when nothing is shown.
std::string ReadoutLine(std::span<const TReadout> values);

}  // namespace kalmet::graphs
