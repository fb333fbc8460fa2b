#include "journal/key_range.h"

#include "session/delphi_text.h"

namespace kalmet {
namespace {

bool IsRecordBound(const std::string& bound) {
  return !bound.empty() && bound[0] == '$';
}

std::string Quoted(const std::string& text) {
  return "«" + text + "»";
}

// The bound of the other key kind than every key of the list, or null.
const char* ForeignBound(bool records, const std::string& from, const std::string& to) {
  if (!from.empty() && IsRecordBound(from) != records) return "--from";
  if (!to.empty() && IsRecordBound(to) != records) return "--to";
  return nullptr;
}

}  // namespace

std::string EmptyRangeCause(const TKeyList& keys, const std::string& from, const std::string& to) {
  if (from.empty() && to.empty()) return {};
  if (keys.Count <= 0) return "в сеансе нет ни одной записи";
  // The first key not below from: the keys are sorted in their text order.
  int lo = 0, hi = keys.Count;
  while (!from.empty() && lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareText(keys.KeyAt(mid).Text(), from) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < keys.Count && (to.empty() || CompareText(keys.KeyAt(lo).Text(), to) <= 0)) return {};

  const TEventKey first = keys.KeyAt(0), last = keys.KeyAt(keys.Count - 1);
  if (!from.empty() && !to.empty() && CompareText(from, to) > 0) {
    return "--from " + Quoted(from) + " больше, чем --to " + Quoted(to);
  }
  // Record keys sort before time keys: the ends tell whether the list is of one kind.
  if (first.IsRecord() == last.IsRecord() && first.IsTime() == last.IsTime()) {
    const bool records = first.IsRecord();
    if (const char* bound = ForeignBound(records, from, to)) {
      const std::string& value = std::string(bound) == "--from" ? from : to;
      return records ? "ключи записей этого сеанса — «$» и номер записи (например, " +
                           Quoted(first.Text()) + "), а " + bound + " " + Quoted(value) + " — время"
                     : "ключи записей этого сеанса — время «гггг.мм.дд чч:мм:сс.ззз» (например, " +
                           Quoted(first.Text()) + "), а " + bound + " " + Quoted(value) +
                           " — номер записи";
    }
  }
  if (lo == keys.Count) {
    return "последняя запись сеанса — " + Quoted(last.Text()) + ", а --from " + Quoted(from) +
           " позже неё";
  }
  if (lo == 0) {
    return "первая запись сеанса — " + Quoted(first.Text()) + ", а --to " + Quoted(to) +
           " раньше неё";
  }
  return "между соседними записями " + Quoted(keys.KeyAt(lo - 1).Text()) + " и " +
         Quoted(keys.KeyAt(lo).Text()) + " других нет";
}

}  // namespace kalmet
