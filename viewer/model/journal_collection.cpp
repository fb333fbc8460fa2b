/*
 * Keeps the journal's events as key and pointer pairs in key order, inserting at the sorted
 * position and finding with a binary search. Records handed over as unique_ptr are also kept in
 * adopted_ so that they live as long as the collection holds them.
 */
#include "model/journal_collection.h"

#include <algorithm>

namespace kalmet {

TEventData* TJournalCollection::GetEvent(int i) const {
  return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].second : nullptr;
}

TEventKey TJournalCollection::GetKey(int i) const {
  return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].first : TEventKey();
}

void TJournalCollection::Add(TEventKey key, std::unique_ptr<TEventData> event) {
  Add(key, event.get());
  adopted_.push_back(std::move(event));
}

void TJournalCollection::Add(TEventKey key, TEventData* event) {
  // Decoders add mostly in key order, so the common case appends.
  auto pos = items_.end();
  // A key not below the last one is appended; otherwise upper_bound places it after equal keys, so
  // adding 3 to keys 1, 3, 3, 5 inserts at index 3.
  if (!items_.empty() && items_.back().first > key) {
    pos = std::upper_bound(items_.begin(), items_.end(), key,
                           [](TEventKey k, const auto& item) { return k < item.first; });
  }
  items_.emplace(pos, key, event);
}

TEventData* TJournalCollection::Find(TEventKey key) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), key,
                             [](const auto& item, TEventKey k) { return item.first < k; });
  // With equal keys, lower_bound makes Find return the earliest added.
  if (it == items_.end() || it->first != key) return nullptr;
  return it->second;
}

void TJournalCollection::ResetWork() {
  WorkTime = 0;
  IdleTime = 0;
  StartCount = 0;
}

void TJournalCollection::Forget() {
  items_.clear();
  adopted_.clear();
}

void TJournalCollection::Clear() {
  Forget();
  // The reset is optional; without one registered, only the records and work counters are cleared.
  if (ResetDescriptionCounters) ResetDescriptionCounters();
  ResetWork();
}

}  // namespace kalmet
