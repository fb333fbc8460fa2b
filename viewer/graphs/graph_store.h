// The graph state of the open session that does not live in the session lists: the two
// hourly stores, the start graph table and the look-up of samples by key that the
// 5-minute and archive loaders share. The session context holds it; opening a session
// drops it.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "graphs/graph_hour.h"
#include "graphs/start_graphs.h"
#include "model/event_data.h"

namespace kalmet {
class SessionContext;
class TGraphIndex;
}  // namespace kalmet

namespace kalmet::graphs {

class TGraphStore {
 public:
  TGraphStore();
  ~TGraphStore();

  TGraphHour HourT;  // motor temperature
  TGraphHour HourP;  // motor pressure
  TStartGraphs Start;

  // The first sample of slGraph under key whose GraphPoint is set, or a new sample (all
  // values NaN, DateTime t, GraphPoint 1) appended to slGraph under the key.
  TEventData* Sample(SessionContext& ctx, TEventKey key, TDateTime t);

 private:
  // Samples of slGraph by key; rebuilt when the list changed other than through Sample.
  std::unique_ptr<TGraphIndex> index_;
  const TEventList* indexed_list_ = nullptr;
  int indexed_count_ = 0;
  const TEventData* indexed_first_ = nullptr;
  // The indexed samples in the order first asked for, and where the next one is expected:
  // the archive channels repeat the same moments in the same order, so after the first
  // channel almost every look-up is one key comparison instead of a hash look-up.
  std::vector<TEventData*> order_;
  std::unordered_map<const TEventData*, size_t> orderAt_;
  size_t next_ = 0;
};

// The session's graph state, made when first needed.
TGraphStore& GraphStore(SessionContext& ctx);
// The session's graph state, or null when no loader has run.
const TGraphStore* FindGraphStore(const SessionContext& ctx);

}  // namespace kalmet::graphs
