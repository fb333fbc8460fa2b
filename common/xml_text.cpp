/*
 * Escapes in one pass, reserving the input size because the output is never shorter than the
 * input.
 */
#include "common/xml_text.h"

#include <cstdint>

namespace kalmet {

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // The unsigned cast keeps bytes above 0x7F from comparing as negative: 0xC6 is copied as
        // it is, while tab (0x09) becomes a blank.
        out += static_cast<uint8_t>(c) < 0x20 ? ' ' : c;
    }
  }
  return out;
}

}  // namespace kalmet
