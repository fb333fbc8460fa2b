// CSV text for the CLI's record output (RFC 4180).
#pragma once

#include <string>

namespace kalmet::cli {

// The field as CSV writes it: quoted, with its quotes doubled, when it holds the
// separator, a quote or a line break.
std::string CsvField(const std::string& text, char separator = ',');

}  // namespace kalmet::cli
