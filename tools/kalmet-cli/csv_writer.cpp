/*
 * Writes CSV fields: a plain field unchanged, others quoted with their quotes doubled.
 */
#include "csv_writer.h"

namespace kalmet::cli {

std::string CsvField(const std::string& text, char separator) {
  if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace kalmet::cli
