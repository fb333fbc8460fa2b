/*
 * Converts event keys between their 64-bit form and their text. A record key is kRecordBase plus
 * the record number, and a time key is kTimeBase plus the calendar fields packed by PackTime.
 * Parse and the constructors turn text into these values, while Text and TimeFields unpack them
 * with the same shifts and masks. Because the fields are packed from the most significant down,
 * comparing the numbers orders time keys as their texts.
 */
#include "model/event_key.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace kalmet {
namespace {

// A time key packs the fields of its text from the most significant down, so that the
// number's order is the text's: year (offset to stay positive), month, day, then the
// millisecond of the day.
constexpr int kYearOffset = 16384;
// Bits 0 to 26 hold the millisecond of the day (at most 86399999, below 2^27), bits 27 to 31 the
// day, 32 to 35 the month, and 36 up the offset year.
constexpr int kYearShift = 36, kMonthShift = 32, kDayShift = 27;

uint64_t PackTime(int year, int month, int day, int64_t msOfDay) {
  return uint64_t(year + kYearOffset) << kYearShift | uint64_t(month) << kMonthShift |
         uint64_t(day) << kDayShift | uint64_t(msOfDay);
}

// The value of n decimal digits, or -1.
int Digits(std::string_view s, size_t at, size_t n) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    // Parse calls this only after checking the text is 23 characters, so every index is in range.
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

TEventKey::TEventKey(const std::string& text) {
  // Conversions from text throw instead of returning a flag, so a misspelled key cannot pass
  // silently as the empty key.
  if (!Parse(text, *this)) throw std::invalid_argument("not a journal key: " + text);
}

TEventKey::TEventKey(const char* text) : TEventKey(std::string(text)) {}

TEventKey TEventKey::Time(TDateTime t) {
  const DateTimeParts p = DecodeDateTime(t);
  // For 01:02:03.004 this gives ((1*60+2)*60+3)*1000+4 = 3723004.
  const int64_t ms = ((int64_t(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
  return TEventKey(kTimeBase + PackTime(p.year, p.month, p.day, ms));
}

TEventKey TEventKey::Time(int year, int month, int day, int64_t msOfDay) {
  return TEventKey(kTimeBase + PackTime(year, month, day, msOfDay));
}

bool TEventKey::Parse(std::string_view text, TEventKey& out) {
  if (text.empty()) {
    // The empty text is the empty key, value 0, which orders before every record and time key.
    out = TEventKey();
    return true;
  }
  // Fifteen hex digits hold 60 bits, so n never exceeds kMaxRecord; lower-case digits are accepted
  // and Text prints them upper-case.
  if (text.size() == 16 && text[0] == '$') {
    uint64_t n = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return false;
      n = n << 4 | uint64_t(d);
    }
    out = Record(n);
    return true;
  }
  // "yyyy.mm.dd hh:nn:ss.zzz"
  if (text.size() != 23 || text[4] != '.' || text[7] != '.' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.') {
    return false;
  }
  const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
  const int second = Digits(text, 17, 2), msec = Digits(text, 20, 3);
  // Months above 12, days above 31, hours above 23 and minutes or seconds above 59 are refused;
  // the accepted values fit their packed widths.
  if (year < 0 || month < 0 || month > 12 || day < 0 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0) {
    return false;
  }
  const int64_t ms = ((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec;
  out = TEventKey(kTimeBase + PackTime(year, month, day, ms));
  return true;
}

std::string TEventKey::Text() const {
  char buf[48];
  if (IsRecord()) {
    // %15.15llX pads the number with zeros to fifteen upper-case digits.
    std::snprintf(buf, sizeof buf, "$%15.15llX", static_cast<unsigned long long>(RecordNumber()));
    return buf;
  }
  // An empty key gives the empty text, which Parse reads back as the empty key.
  if (!IsTime()) return {};
  const uint64_t v = value_ - kTimeBase;
  const int year = int(v >> kYearShift) - kYearOffset;
  const int month = int(v >> kMonthShift & 0xF), day = int(v >> kDayShift & 0x1F);
  const int64_t ms = int64_t(v & ((uint64_t(1) << kDayShift) - 1));
  // With ms 3723004: hour 3723004/3600000 = 1, minute 62%60 = 2, second 3723%60 = 3, millisecond
  // 4.
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d.%03d", year, month, day,
                int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
  return buf;
}

bool TEventKey::TimeFields(int& year, int& month, int& day, int64_t& msOfDay) const {
  if (!IsTime()) return false;
  const uint64_t v = value_ - kTimeBase;
  year = int(v >> kYearShift) - kYearOffset;
  month = int(v >> kMonthShift & 0xF);
  day = int(v >> kDayShift & 0x1F);
  msOfDay = int64_t(v & ((uint64_t(1) << kDayShift) - 1));
  return true;
}

std::ostream& operator<<(std::ostream& out, TEventKey key) {
  return out << key.Text();
}

}  // namespace kalmet
