/*
 * Converts between Windows-1251 bytes and UTF-8 through one table of code points for the bytes
 * 0x80 to 0xFF. The UTF-8 form of each of those bytes is built at compile time, so decoding is one
 * lookup per byte. Cp1251Utf8Size gives the exact output length, so the pointer overload can write
 * into a buffer sized beforehand. Encoding parses each UTF-8 sequence and searches the same table
 * for its code point. IsAscii lets callers skip conversion when no byte has the top bit set.
 */
#include "common/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kalmet {
namespace {

// Code points of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// The UTF-8 form of each byte 0x80..0xFF: its length, then up to three bytes.
struct TUtf8Form {
  uint8_t length;
  char bytes[3];
};

// Every table entry is at least 0x80 and below 0x10000, so two or three bytes are enough; for
// example, cp 0x0400 is below 0x800, giving 0xC0|0x10 = 0xD0 and then 0x80|0x00 = 0x80.
constexpr TUtf8Form Utf8Form(char32_t cp) {
  if (cp < 0x800) {
    return {2, {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}};
  }
  return {3,
          {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))}};
}

constexpr std::array<TUtf8Form, 128> kHighUtf8 = [] {
  std::array<TUtf8Form, 128> forms{};
  for (size_t i = 0; i < forms.size(); ++i) forms[i] = Utf8Form(kHigh[i]);
  return forms;
}();

// A linear search over all 128 entries; any code point from 0x80 up that is not in the table gives
// '?'.
char EncodeCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

bool IsAscii(std::string_view bytes) {
  // Eight bytes at a time: a large file is scanned at memory speed.
  size_t i = 0;
  // memcpy avoids an unaligned load, and the mask tests the top bit of all eight bytes at once.
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  // Checks the remaining zero to seven bytes one at a time.
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
}

size_t Cp1251Utf8Size(std::string_view bytes) {
  size_t size = bytes.size();
  for (unsigned char c : bytes) {
    // Each high byte adds its form's length minus one, so a two-byte form adds 1 to the count.
    if (c >= 0x80) size += kHighUtf8[c - 0x80].length - 1u;
  }
  return size;
}

// out must hold Cp1251Utf8Size(bytes) bytes; no terminator is written.
void Cp1251ToUtf8(std::string_view bytes, char* out) {
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else {
      const TUtf8Form& form = kHighUtf8[c - 0x80];
      for (uint8_t k = 0; k < form.length; ++k) *out++ = form.bytes[k];
    }
  }
}

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out(Cp1251Utf8Size(bytes), '\0');
  Cp1251ToUtf8(bytes, out.data());
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A 110xxxxx lead byte takes one continuation byte, 1110xxxx two and 11110xxx three; a lone
    // continuation byte or a byte 0xF8 and up gives -1.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // An invalid lead byte or a sequence that runs past the end.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: 0x3F>>1 = 0x1F keeps five bits, and 0x3F>>3 = 0x07
    // keeps three.
    char32_t cp = c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is consumed, so the byte that broke the sequence is read again as a new
    // lead byte.
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Four-byte sequences decode to 0x10000 or more, which the table never holds, so they become
    // '?'.
    out.push_back(EncodeCodePoint(cp));
    i += extra + 1;
  }
  return out;
}

}  // namespace kalmet
