/*
 * Estimates how wide a text is drawn in Calibri 11 and turns the widest text of each column into a
 * column width in the file's unit. TextPixels decodes UTF-8 by hand and sums a width per code
 * point: from the Latin table below 0x80, from the Cyrillic table in 0x400–0x4FF, else 7.5. Fit
 * keeps the widest text per column in pixels, and Width converts that to characters only when
 * asked.
 */
#include "output/column_width.h"

#include <algorithm>
#include <cmath>

namespace kalmet {
namespace {

// Advance widths of Calibri 11 at 96 dpi, in pixels, of the characters that differ from
// the default of their class.
double LatinPixels(char32_t c) {
  switch (c) {
    case ' ':
    case '.':
    case ',':
    case ':':
    case ';':
    case '\'':
    case '!':
    case '|':
    case 'i':
    case 'j':
    case 'l':
    case 'I':
      return 3;
    case '-':
    case '(':
    case ')':
    case '[':
    case ']':
    case 'f':
    case 't':
    case 'r':
    case '/':
    case '"':
      return 4.5;
    case 'm':
    case 'M':
    case 'W':
    case '%':
      return 11;
    case 'w':
      return 10;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'G':
    case 'H':
    case 'N':
    case 'O':
    case 'Q':
    case 'U':
      return 8.5;
    default:
      break;
  }
  if (c >= '0' && c <= '9') return 7;
  if (c >= 'A' && c <= 'Z') return 7.5;
  return 6.5;  // other small letters and signs
}

double CyrillicPixels(char32_t c) {
  switch (c) {
    case U'Ж':
    case U'Ш':
    case U'Щ':
    case U'Ю':
    case U'М':
    case U'Ы':
      return 12;
    case U'ж':
    case U'ш':
    case U'щ':
    case U'ю':
    case U'ы':
    case U'м':
      return 9.5;
    case U'г':
    case U'т':
    case U'з':
    case U'с':
      return 6;
    default:
      break;
  }
  if (c >= U'А' && c <= U'Я') return 8.5;
  if (c == U'Ё') return 8;
  return 7;
}

}  // namespace

double TextPixels(std::string_view text, bool bold) {
  double px = 0;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = b;
    size_t n = 1;
    // The lead byte gives the sequence length and its payload bits; a stray continuation byte
    // (0x80–0xBF) stays a one-byte code point of its own value and so counts 7.5.
    if (b >= 0xF0) {
      n = 4;
      c = b & 0x07;
    } else if (b >= 0xE0) {
      n = 3;
      c = b & 0x0F;
    } else if (b >= 0xC0) {
      n = 2;
      c = b & 0x1F;
    }
    // A sequence cut off at the end of the text is built from the bytes that are there; i then
    // steps past the end, which ends the loop.
    for (size_t k = 1; k < n && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += n;
    if (c < 0x80) {
      px += LatinPixels(c);
    } else if (c >= 0x400 && c <= 0x4FF) {
      px += CyrillicPixels(c);
    } else {
      px += 7.5;
    }
  }
  return bold ? px * 1.07 : px;
}

void TColumnWidths::Fit(int column, std::string_view text, bool bold) {
  if (column < 0 || text.empty()) return;
  // Columns skipped over by the resize read 0, which Used treats as holding nothing.
  if (static_cast<size_t>(column) >= pixels_.size()) pixels_.resize(column + 1, 0.0);
  double& px = pixels_[static_cast<size_t>(column)];
  px = std::max(px, TextPixels(text, bold));
}

bool TColumnWidths::Used(int column) const {
  return column >= 0 && column < Count() && pixels_[static_cast<size_t>(column)] > 0;
}

double TColumnWidths::Width(int column) const {
  if (!Used(column)) return 0;
  // The cell's padding is about a digit; widths are kept to 1/100 of a character.
  const double chars = (pixels_[static_cast<size_t>(column)] + 7) / 7;
  return std::min(kMaxWidth, std::ceil(chars * 100) / 100);
}

}  // namespace kalmet
