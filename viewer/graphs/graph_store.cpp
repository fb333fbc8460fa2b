/*
 * Finds or creates the graph samples of the session's slGraph list by key through an index kept
 * beside the list, and makes the session's graph state on first use. Sample rebuilds the index
 * when the list's identity, length or first object no longer match what it recorded, and records
 * them itself after appending, so that its own additions keep the index.
 */
#include "graphs/graph_store.h"

#include <limits>

#include "journal/journal2.h"
#include "session/session_context.h"

namespace kalmet::graphs {

TGraphStore::TGraphStore() = default;
TGraphStore::~TGraphStore() = default;

TEventData* TGraphStore::Sample(SessionContext& ctx, TEventKey key, TDateTime t) {
  TEventList& list = ctx.slGraph;
  // Any mismatch also clears the remembered order and position, since they point into the old
  // index.
  if (!index_ || indexed_list_ != &list || indexed_count_ != list.Count() ||
      (list.Count() > 0 && indexed_first_ != list.Object(0))) {
    index_ = std::make_unique<TGraphIndex>(list);
    indexed_list_ = &list;
    order_.clear();
    orderAt_.clear();
    next_ = 0;
  }
  // The expected sample is the one the index holds for its key, so it is what the look-up
  // below would give.
  if (next_ < order_.size()) {
    TEventData* expected = order_[next_];
    if (expected->Key.Value() == key.Value() && expected->GraphPoint != 0) {
      ++next_;
      return expected;
    }
  }
  TEventData* sample = index_->Find(key);
  if (sample && sample->GraphPoint != 0) {
    const auto at = orderAt_.find(sample);
    if (at != orderAt_.end()) {
      next_ = at->second + 1;
    } else {
      next_ = order_.size() + 1;
      orderAt_.emplace(sample, order_.size());
      order_.push_back(sample);
    }
    return sample;
  }
  sample = ctx.Events.NewSample(std::numeric_limits<float>::quiet_NaN());
  sample->DateTime = t;
  sample->Key = key;
  sample->GraphPoint = 1;
  list.Add(key, sample);
  // Only a key not yet indexed gets the new sample entered in the index and the order.
  if (!index_->Find(key)) {
    index_->Add(key, sample);
    next_ = order_.size() + 1;
    orderAt_.emplace(sample, order_.size());
    order_.push_back(sample);
  }
  // Recording the new count and first object here keeps the next call from rebuilding.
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
