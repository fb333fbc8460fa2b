// Bars, power-change line breaks and event marks of a filled page, placed from the
// journal collection within the page's data range.
#pragma once

#include <cstddef>
#include <vector>

#include "graphs/page_model.h"

namespace kalmet {
class SessionContext;
}  // namespace kalmet

namespace kalmet::graphs {

// Journal entries with a stop value of 3 or 4 (each may add two points to a data series).
size_t PowerBreakCount(const SessionContext& ctx);

// Bars, line breaks and event marks of a page whose channel charts (in the order the
// page places bars) take them; ref: the chart whose series 0 gives the data range.
void PlaceBarsAndMarks(SessionContext& ctx, TPageModel& model, const std::vector<size_t>& charts,
                       int ref);

// The lowest shown chart of a stacking order gets its Points series active.
void ActivateBottomPoints(TPageModel& model, const std::vector<size_t>& stack);

}  // namespace kalmet::graphs
