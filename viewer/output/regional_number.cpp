#include "output/regional_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kalmet {

bool TryRegionalFloat(std::string_view text, double& value) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  // from_chars reads the point as the separator whatever the process locale is: the
  // comma is swapped for it, and a point in the text is refused before that.
  std::string c;
  c.reserve(end - i);
  size_t p = i;
  if (p < end && (text[p] == '+' || text[p] == '-')) c += text[p++];
  bool digits = false, comma = false;
  for (; p < end; ++p) {
    const char ch = text[p];
    if (ch >= '0' && ch <= '9') {
      digits = true;
      c += ch;
    } else if (ch == ',' && !comma) {
      comma = true;
      c += '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (p < end && (text[p] == 'e' || text[p] == 'E')) {
    c += 'e';
    ++p;
    if (p < end && (text[p] == '+' || text[p] == '-')) c += text[p++];
    bool exponent = false;
    for (; p < end && text[p] >= '0' && text[p] <= '9'; ++p) {
      exponent = true;
      c += text[p];
    }
    if (!exponent) return false;
  }
  if (p != end) return false;
  double v = 0;
  const char* first = c.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  const auto [stop, error] = std::from_chars(first, c.data() + c.size(), v);
  if (error != std::errc() || stop != c.data() + c.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace kalmet
