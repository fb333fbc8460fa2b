// The decoded journal of the open session, sorted by key, with its work counters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/event_data.h"
#include "session/big_block.h"

namespace kalmet {

class TJournalCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TEventData* GetEvent(int i) const;
  TEventKey GetKey(int i) const;
  // Inserts at the sorted position, after existing equal keys. The record belongs to the
  // session's store; one handed over alone (fixtures) is kept by the collection.
  void Add(TEventKey key, TEventData* event);
  void Add(TEventKey key, std::unique_ptr<TEventData> event);
  void Reserve(size_t n) { items_.reserve(n); }
  TEventData* Find(TEventKey key) const;
  void ResetWork();
  // Drops every record, resets the vocabularies' counters through the registered reset,
  // then the work counters.
  void Clear();
  // Drops the records only (their store is being cleared).
  void Forget();

  // Called by Clear to zero the event descriptions' counters (set by the vocabularies).
  std::function<void()> ResetDescriptionCounters;

  uint32_t WorkTime = 0;
  uint32_t IdleTime = 0;
  uint32_t StartCount = 0;

 private:
  TBigVector<std::pair<TEventKey, TEventData*>> items_;
  std::vector<std::unique_ptr<TEventData>> adopted_;
};

}  // namespace kalmet
