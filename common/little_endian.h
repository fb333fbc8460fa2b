// Little-endian numbers in bytes read from files and libraries. Every read is bounded: a
// number that would run past the end of the bytes is never read.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kalmet {

// The unsigned number of n bytes (at most 8) at pos, low byte first; false, with out
// untouched, when n is over 8 or one of the bytes lies past the end.
inline bool ReadLittleEndian(std::span<const uint8_t> bytes, size_t pos, size_t n, uint64_t& out) {
  if (n > 8 || pos > bytes.size() || bytes.size() - pos < n) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes[pos + i]) << (8 * i);
  out = v;
  return true;
}

// The number of type T at pos, for fields whose place the caller has checked (a fixed
// record, a size read before); 0 when it would run past the end.
template <std::unsigned_integral T>
T LittleEndian(std::span<const uint8_t> bytes, size_t pos) {
  uint64_t v = 0;
  ReadLittleEndian(bytes, pos, sizeof(T), v);
  return static_cast<T>(v);
}

}  // namespace kalmet
