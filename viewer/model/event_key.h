// The sort key of a journal event or graph sample as one 64-bit number ordered exactly as
// its text: an empty key first, then the record keys "$" + fifteen upper-case hexadecimal
// digits of the record number, then the time keys "yyyy.mm.dd hh:nn:ss.zzz". The text is
// made only when a key is shown or printed.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "session/date_time.h"

namespace kalmet {

class TEventKey {
 public:
  // Record numbers beyond this need more than fifteen hexadecimal digits; they are kept
  // at this bound (the parser's numbers stay below 2^33).
  static constexpr uint64_t kMaxRecord = (uint64_t(1) << 60) - 1;

  constexpr TEventKey() = default;
  // Parses a key's text (tests and fixtures spell keys so); std::invalid_argument for a
  // text that is no record or time key. The empty text is the empty key.
  TEventKey(const std::string& text);  // NOLINT(google-explicit-constructor)
  TEventKey(const char* text);         // NOLINT(google-explicit-constructor)

  // "$%15.15X" of the number.
  static constexpr TEventKey Record(uint64_t number) {
    return TEventKey(kRecordBase + (number > kMaxRecord ? kMaxRecord : number));
  }
  // The "yyyy.mm.dd hh:nn:ss.zzz" key of a moment.
  static TEventKey Time(TDateTime t);
  // The same from valid calendar fields (no conversion of a moment on the way).
  static TEventKey Time(int year, int month, int day, int64_t msOfDay);
  // False (out unchanged) for a text that is no key.
  static bool Parse(std::string_view text, TEventKey& out);

  bool Empty() const { return value_ == 0; }
  bool IsRecord() const { return value_ >= kRecordBase && value_ < kTimeBase; }
  bool IsTime() const { return value_ >= kTimeBase; }
  // The record number of a record key (0 for other keys).
  uint64_t RecordNumber() const { return IsRecord() ? value_ - kRecordBase : 0; }
  uint64_t Value() const { return value_; }

  std::string Text() const;
  // The fields of a time key (false for other keys): year, month, day, millisecond of the day.
  bool TimeFields(int& year, int& month, int& day, int64_t& msOfDay) const;

  friend constexpr auto operator<=>(TEventKey, TEventKey) = default;
  friend constexpr bool operator==(TEventKey, TEventKey) = default;
  friend bool operator==(TEventKey key, std::string_view text) { return key.Text() == text; }
  friend bool operator==(TEventKey key, const std::string& text) { return key.Text() == text; }
  friend bool operator==(TEventKey key, const char* text) { return key.Text() == text; }

 private:
  static constexpr uint64_t kRecordBase = uint64_t(1) << 61;
  static constexpr uint64_t kTimeBase = uint64_t(1) << 62;

  explicit constexpr TEventKey(uint64_t value) : value_(value) {}

  uint64_t value_ = 0;
};

std::ostream& operator<<(std::ostream& out, TEventKey key);

// The order and equality of keyed lists (model/keyed_list.h).
inline bool KeyLess(TEventKey a, TEventKey b) {
  return a < b;
}
inline bool KeyEqual(TEventKey a, TEventKey b) {
  return a == b;
}

}  // namespace kalmet
