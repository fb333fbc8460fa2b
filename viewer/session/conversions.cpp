/*
 * Turns raw clock bytes and words, key strings and float values from a session into TDateTime,
 * integers and text, logging what cannot be converted and returning 0 or a marker value instead of
 * throwing. The date decoders share DecDateTimeFields, which reads fields by position through At,
 * so short input reads as zeros; the dump lambdas build log text only when a line is written.
 */
#include "session/conversions.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "common/cp1251.h"
#include "session/delphi_text.h"
#include "session/file_log.h"

namespace kalmet {
namespace {

// Fields past the end read as 0, so a span shorter than four elements gives day 0 and the decoders
// return 0.
template <typename T>
T At(std::span<const T> values, size_t i) {
  return i < values.size() ? values[i] : T{0};
}

// dump() gives the fields as text for the log; it runs only when a line is written.
template <typename T, typename Dump>
TDateTime DecDateTimeFields(std::span<const T> f, Dump dump) {
  const unsigned h = At(f, 0), m = At(f, 1), s = At(f, 2), d = At(f, 3), mo = At(f, 4),
                 y = At(f, 5);
  if (d == 0 || mo == 0 || mo > 12 || d > 31 || s > 60 || m > 60 || h > 24) return 0;
  // The year field is an offset from 2000, and years below 2004 move on by four: 3 gives 2007,
  // while 4 stays 2004.
  int year = 2000 + static_cast<int>(y);
  if (year < 2004) year += 4;
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(year, static_cast<int>(mo), static_cast<int>(d), date) ||
      !TryEncodeTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), 0, time)) {
    if (LogActive()) WriteLog("[DecDateTime] Ошибка конвертации." + dump());
    return 0;
  }
  return date + time;
}

[[noreturn]] void ThrowConvert(std::string_view key) {
  throw std::invalid_argument("'" + std::string(key) + "' is not a valid date and time");
}

int KeyField(std::string_view key, size_t pos, size_t len) {
  if (pos + len > key.size()) ThrowConvert(key);
  const auto v = ParseInt(key.substr(pos, len));
  if (!v) ThrowConvert(key);
  return *v;
}

}  // namespace

// Lists elements 0..high inclusive in hex, stopping early at the span's end, without the trailing
// blank: {0x0A, 0x1F} with high 1 gives "A 1F".
std::string DumpBytes(std::span<const uint8_t> bytes, int high) {
  std::string out;
  for (int i = 0; i <= high && static_cast<size_t>(i) < bytes.size(); ++i) {
    out += Format("%X ", bytes[static_cast<size_t>(i)]);
  }
  return std::string(Trim(out));
}

std::string DumpWords(std::span<const uint16_t> words, int high) {
  std::string out;
  for (int i = 0; i <= high && static_cast<size_t>(i) < words.size(); ++i) {
    out += Format("%u ", words[static_cast<size_t>(i)]);
  }
  return std::string(Trim(out));
}

TDateTime DecDateTime(std::span<const uint8_t> bytes, int high) {
  return DecDateTimeFields(bytes, [&] { return DumpBytes(bytes, high); });
}

TDateTime DecDateTime(std::span<const uint16_t> words, int high) {
  return DecDateTimeFields(words, [&] { return DumpWords(words, high); });
}

// Fields come year first, unlike DecDateTime, and the year gets no shift; high is not used.
TDateTime HexDateTime(std::span<const uint8_t> bytes, int /*high*/) {
  const unsigned y = At(bytes, 0), mo = At(bytes, 1), d = At(bytes, 2), h = At(bytes, 3),
                 m = At(bytes, 4), s = At(bytes, 5);
  if (!(mo <= 12 && d <= 31 && h < 24 && m < 60 && s < 60)) return 0;
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(2000 + static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d), date) ||
      !TryEncodeTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), 0, time)) {
    WriteLog("[HexDateTime] Ошибка конвертации в TDateTime");
    return 0;
  }
  return date + time;
}

// Replaces each of the first six bytes with the two decimal digits held in its nibbles, so 0x59
// becomes 59. The first byte with a nibble above 9 stops the loop, and the earlier bytes stay
// changed. Returns true only when six bytes were converted.
bool ConvertClockHexToDec(std::span<uint8_t> bytes) {
  const size_t n = bytes.size() < 6 ? bytes.size() : 6;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if ((b >> 4) > 9 || (b & 0x0F) > 9) {
      WriteLog("[ConvertClockHexToDec] Ошибка конвертации." +
               DumpBytes(bytes, static_cast<int>(n) - 1));
      return false;
    }
    bytes[i] = static_cast<uint8_t>((b >> 4) * 10 + (b & 0x0F));
  }
  return n == 6;
}

// The text ends at the first zero byte, or at the data's end when there is none.
std::string ConvertToStr(const TData& data) {
  size_t end = 0;
  while (end < data.size() && data[end] != 0) ++end;
  return Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), end));
}

// The first matching digit group wins, checked in this order: "INT16U" gives 2, and a name with
// none of them gives 0.
int GetSize(std::string_view typeName) {
  if (ContainsText(typeName, "32")) return 4;
  if (ContainsText(typeName, "16")) return 2;
  if (ContainsText(typeName, "8")) return 1;
  if (ContainsText(typeName, "64")) return 8;
  return 0;
}

bool CastFloat2Int(std::string_view typeName, int64_t& value, float x) {
  // Truncates toward zero; the bound keeps the conversion to int64 defined. The low bits are then
  // kept and read with the named type's sign: 300.7 as INT8S gives 300, kept as 44; -1 as INT16U
  // gives 65535.
  const double t = std::trunc(static_cast<double>(x));
  if (!std::isfinite(t) || std::fabs(t) >= 9.2e18) {
    WriteLog("CastFloat2IntException: Invalid floating point operation");
    return false;
  }
  const int64_t n = static_cast<int64_t>(t);
  const std::string name = UpperAscii(typeName);
  if (name == "INT8S") {
    value = static_cast<int8_t>(static_cast<uint8_t>(n));
  } else if (name == "INT16S") {
    value = static_cast<int16_t>(static_cast<uint16_t>(n));
  } else if (name == "INT32S") {
    value = static_cast<int32_t>(static_cast<uint32_t>(n));
  } else if (name == "INT8U") {
    value = static_cast<uint8_t>(n);
  } else if (name == "INT16U") {
    value = static_cast<uint16_t>(n);
  } else if (name == "INT32U") {
    value = static_cast<uint32_t>(n);
  } else {
    WriteLog("CastFloat2IntНе понятный формат: " + std::string(typeName));
  }
  return true;
}

double ConvertKeyToDouble(std::string_view key, int protocol) {
  try {
    if (protocol == 2) {
      const auto v = ParseInt(key);
      if (!v)
        throw std::invalid_argument("'" + std::string(key) + "' is not a valid integer value");
      return *v;
    }
    // Other protocols read the key at the fixed positions of DateTimeKey's layout; the separator
    // characters are not checked.
    const int year = KeyField(key, 0, 4), month = KeyField(key, 5, 2), day = KeyField(key, 8, 2),
              hour = KeyField(key, 11, 2), minute = KeyField(key, 14, 2),
              second = KeyField(key, 17, 2), msec = KeyField(key, 20, 3);
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec);
  } catch (const std::exception& e) {
    WriteLog("[ConvertKeyToDouble] [" + std::string(key) + "] Exception: " + e.what());
    return std::bit_cast<double>(0xFFF8000000000000ull);
  }
}

bool KeyInRange(std::string_view key, std::string_view low, std::string_view high) {
  return (low.empty() || CompareText(key, low) >= 0) &&
         (high.empty() || CompareText(key, high) <= 0);
}

bool SameMoment(TDateTime a, TDateTime b) {
  // Both moments are whole milliseconds; comparing them rounded avoids a 10 ms
  // difference reading as 9.999 ms through the day fraction.
  const long long ma = std::llround(a * 86400000.0), mb = std::llround(b * 86400000.0);
  // The test is strictly under 10 ms: 9 ms apart counts as the same moment, 10 ms does not.
  return (ma > mb ? ma - mb : mb - ma) < 10;
}

// Precision 15 zero-pads to 15 hex digits, so 255 gives "$0000000000000FF"; a number needing 16
// digits gives a longer key.
std::string RecordKey(uint64_t number) {
  return Format("$%15.15llX", static_cast<unsigned long long>(number));
}

}  // namespace kalmet
