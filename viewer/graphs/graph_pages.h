// The content of the graph pages: what the five-minute, archive, hourly, start and common
// chart pages hold right after the session pipeline filled them (no zoom, no paging).
#pragma once

#include "graphs/page_model.h"
#include "model/event_key.h"

namespace kalmet {
class SessionContext;
struct TDictionaries;
}  // namespace kalmet

namespace kalmet::graphs {

// Fills one page from the session's lists and graph stores: the charts in page order with
// the visibility the page's check-box rules give them, the data series with their points,
// the bars of motor starts/stops and station power changes with the line breaks of the
// power changes, and the event marks of the journal collection within the data range.
// A page the session does not show (PageShown) comes back with its charts, all hidden and
// empty. The start page shows options.StartRecord when that record is filled (it becomes
// current).
TPageModel FillGraphPage(SessionContext& ctx, const TDictionaries& dicts, TGraphPage page,
                         const TPageFillOptions& options);

// The horizontal position of a list key: the time of a time key; for protocol 2 the
// record number of a "$" key read as a signed 32-bit number. NaN (and a log line) for a
// key the protocol does not read.
double KeyToX(TEventKey key, int protocol);

// The key of a horizontal position, as the bar and mark range is compared with journal
// keys: a time key, or for protocol 2 the record key of the truncated number.
TEventKey XToKey(double x, int protocol);

// The value range of a chart that bars and marks are placed against: series 0 whether
// active or not, and every active data series with points; gaps do not count. A chart
// without any value gives 0 to 0.
struct TValueRange {
  double Low = 0, High = 0;
};
TValueRange ChartValueRange(const TChart& chart);

// Where an event mark sits on a chart of that range, and the three points of a bar (the
// last a gap, so that consecutive bars are not joined).
double MarkLevel(const TValueRange& range);
void AddBarPoints(TSeries& series, const TValueRange& range, double x);

}  // namespace kalmet::graphs
