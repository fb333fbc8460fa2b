/*
 * Reads the controller's alarm journal through Marnel's C calls. ParsingAlarmLog copies the
 * variable into a fixed image, opens it, fetches the header text, converts it from CP1251 and
 * splits it into caption and value lines. Context later asks the same open journal for one record,
 * sharing the text_ buffer, and rewrites decimal points. So ParsingAlarmLog has to run before
 * Context, and AlarmLog gives the one instance.
 */
#include "journal/alarm_log.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "common/cp1251.h"
#include "marnel.h"
#include "session/date_time.h"
#include "session/file_log.h"

namespace kalmet {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string RegionalDecimals(std::string_view text) {
  std::string out(text);
  // Each word (between blanks) that is a number with a decimal point: an optional sign,
  // digits, the point, digits. Dates ("15.06.2019") and versions ("2.13.4") are no such
  // word and keep their points.
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find(' ', start);
    if (end == std::string::npos) end = out.size();
    size_t i = start;
    if (i < end && (out[i] == '-' || out[i] == '+')) ++i;
    const size_t whole = i;
    while (i < end && IsDigit(out[i])) ++i;
    // For "-12.5" the sign is skipped, "12" is read and "5" runs to the word's end, so the point
    // changes. "15.06.2019" stops at a second point before the end, and "5." has no fraction
    // digit, so neither changes.
    if (i > whole && i < end && out[i] == '.') {
      const size_t point = i++;
      const size_t fraction = i;
      while (i < end && IsDigit(out[i])) ++i;
      if (i == end && i > fraction) out[point] = RegionalSettings().decimalSeparator;
    }
    // Runs of blanks give empty words, which fail the digit test and are left as they are.
    start = end + 1;
  }
  return out;
}

std::vector<TAlarmLine> SplitAlarmLines(std::string_view text) {
  std::vector<TAlarmLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      lines.push_back({{}, std::string(line)});
    } else {
      lines.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    }
    // Two line ends in a row yield an empty line. A final line end moves start to the text's size,
    // so no extra line follows it.
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

TAlarmLog::TAlarmLog() = default;

TAlarmLog::~TAlarmLog() {
  Close();
}

void TAlarmLog::Close() {
  _CloseJournal();
  records_.clear();
}

bool TAlarmLog::ParsingAlarmLog(const TData& bytes, const THost* host) {
  bool result = true;
  try {
    Close();
    // Bytes beyond kImageSize are dropped, and a shorter variable is padded with blanks.
    const size_t n = std::min(bytes.size(), image_.size());
    std::copy_n(bytes.begin(), n, image_.begin());
    std::fill(image_.begin() + static_cast<std::ptrdiff_t>(n), image_.end(), uint8_t{' '});
    // text_ is one char longer than kTextSize, so it still ends in a zero even when Marnel fills
    // all of it.
    text_.fill(0);
    if (_OpenJournal(image_.data(), kImageSize) == MARNEL_SUCCESS &&
        _GetJournalHeaders(text_.data(), kTextSize) == MARNEL_SUCCESS) {
      // A failed open or header call leaves records_ empty, because Close cleared it, and result
      // stays true.
      records_ = SplitAlarmLines(Cp1251ToUtf8(text_.data()));
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("[ParsingAlarmLog] Exception: ") + e.what());
    records_.clear();
    result = false;
    if (host) host->Report("Ошибка при разборе данных.", "Ошибка");
  }
  // Runs after a failure too, so a front end shows the emptied list.
  if (OnChanged) OnChanged();
  return result;
}

std::vector<TAlarmLine> TAlarmLog::Context(int position) {
  text_.fill(0);
  // A failed call leaves the text empty.
  _GetJournalRecordNumber(position, text_.data(), kTextSize);
  std::vector<TAlarmLine> lines = SplitAlarmLines(Cp1251ToUtf8(text_.data()));
  // The values are shown with the decimal separator of the rest of the program.
  for (TAlarmLine& line : lines) line.Value = RegionalDecimals(line.Value);
  return lines;
}

TAlarmLog& AlarmLog() {
  // Built on the first call. Its destructor closes the journal at program exit.
  static TAlarmLog log;
  return log;
}

}  // namespace kalmet
