#include "graphs/graph_store.h"

#include <limits>

#include "journal/journal2.h"
#include "session/session_context.h"

namespace kalmet::graphs {

TGraphStore::TGraphStore() = default;
TGraphStore::~TGraphStore() = default;

TEventData* TGraphStore::Sample(SessionContext& ctx, TEventKey key, TDateTime t) {
  TEventList& list = ctx.slGraph;
  if (!index_ || indexed_list_ != &list || indexed_count_ != list.Count() ||
      (list.Count() > 0 && indexed_first_ != list.Object(0))) {
    index_ = std::make_unique<TGraphIndex>(list);
    indexed_list_ = &list;
  }
  TEventData* sample = index_->Find(key);
  if (!sample || sample->GraphPoint == 0) {
    sample = ctx.Events.NewSample(std::numeric_limits<float>::quiet_NaN());
    sample->DateTime = t;
    sample->Key = key;
    sample->GraphPoint = 1;
    list.Add(key, sample);
    if (!index_->Find(key)) index_->Add(key, sample);
  }
  indexed_count_ = list.Count();
  indexed_first_ = list.Object(0);
  return sample;
}

TGraphStore& GraphStore(SessionContext& ctx) {
  if (!ctx.Graphs) ctx.Graphs = std::make_shared<TGraphStore>();
  return *ctx.Graphs;
}

const TGraphStore* FindGraphStore(const SessionContext& ctx) {
  return ctx.Graphs.get();
}

}  // namespace kalmet::graphs
