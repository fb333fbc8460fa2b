// Why a key range (the --from/--to bounds of the command line, the journal fragment)
// selects nothing from a session's sorted list, told in the terms of the keys the session
// uses: time keys "yyyy.mm.dd hh:nn:ss.zzz" (protocols 0 and 1, graph samples) or "$" and
// a record number (protocol 2, measurement slices).
#pragma once

#include <functional>
#include <string>

#include "model/event_key.h"

namespace kalmet {

// The keys of a list sorted ascending: how many, and the key at a position.
struct TKeyList {
  int Count = 0;
  std::function<TEventKey(int)> KeyAt;
};

// The keys of a keyed list (slJournal, slGraph), which must outlive the result.
template <class List>
TKeyList KeysOf(const List& list) {
  return {list.Count(), [&list](int i) { return TEventKey(list.Key(i)); }};
}

// Empty when no bound is given or some key lies within [from, to] (bounds compared as
// text without regard to case, a bound may be the beginning of a key). Otherwise a
// Russian sentence without a final full stop: the list is empty, from lies after to, the
// bounds are of the other key kind, the range lies after the last or before the first key,
// or between two neighbouring keys.
std::string EmptyRangeCause(const TKeyList& keys, const std::string& from, const std::string& to);

}  // namespace kalmet
