/*
 * Reads an alarm journal image that stays in the caller's bytes. Open checks both headers,
 * rebuilds a broken one from its twin and scans the ring, or formats the image anew. Headers lists
 * the records newest first as name=time lines and remembers each listed record's number.
 * RecordContext uses that list to map a position to its record's parameters. Failures along the
 * way are reported through Notify.
 */
#include "src/journal.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "common/cp1251.h"

namespace kalmet::marnel {
namespace {

// Parses Windows-1251 record data; false when it is not a document with a root element.
bool ParseAlarm(std::string_view data, pugi::xml_document* doc) {
  // pugixml is fed UTF-8 here, so the stored Windows-1251 data is converted first; each load
  // replaces whatever doc held before.
  const std::string utf8 = Cp1251ToUtf8(data);
  const pugi::xml_parse_result result =
      doc->load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
  // A buffer that parses but has no element, such as plain text, is rejected.
  return result && doc->document_element();
}

// The text of an element: all its character data, nested elements included.
std::string ElementText(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& n : node.children()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      text += n.value();
    } else if (n.type() == pugi::node_element) {
      // Nested text is joined in document order: <P>1<b>2</b>3</P> gives "123".
      text += ElementText(n);
    }
  }
  return text;
}

void AddLine(std::string& text, std::string_view name, std::string_view value) {
  // CR LF goes only between lines, so the text never ends with a separator.
  if (!text.empty()) text += "\r\n";
  text += name;
  text += '=';
  text += value;
}

void AddParameter(std::string& text, const pugi::xml_node& p) {
  AddLine(text, p.attribute("N").value(), ElementText(p));
}

}  // namespace

void Journal::NotifyFailure(ReadFailure failure) const {
  switch (failure) {
    case kReadOk:
      break;
    case kTooLong:
      Notify(kNoticeTooLong);
      break;
    case kNoStartMark:
      Notify(kNoticeNoStartMark);
      break;
    case kNoEndMark:
      Notify(kNoticeNoEndMark);
      break;
    case kCrcMismatch:
      Notify(kNoticeCrcMismatch);
      break;
    case kControlChar:
      Notify(kNoticeControlChar);
      break;
  }
}

// A header counts as valid only when its record reads cleanly, carries the expected number and has
// the alarm journal type. Each failure posts its own notice followed by invalid_notice.
bool Journal::ReadHeader(int32_t position, uint32_t number, int32_t invalid_notice,
                         std::string* data) {
  Record record;
  const ReadFailure failure = image().Read(position, kHeaderMaxData, &record, data);
  bool valid = failure == kReadOk;
  if (!valid) {
    NotifyFailure(failure);
  } else if (record.number != number) {
    Notify(kNoticeHeaderNumber);
    valid = false;
  } else if (HeaderType(*data) != kAlarmJournalType) {
    Notify(kNoticeHeaderType);
    valid = false;
  }
  if (!valid) Notify(invalid_notice);
  return valid;
}

bool Journal::Open(uint8_t* image_bytes, int32_t size) {
  // Only the pointer is kept: repairs and a fresh format write into the caller's bytes, which must
  // outlive the open journal.
  if (open_ || image_bytes == nullptr || size < kMinImageSize) return false;
  image_ = image_bytes;
  size_ = size;
  JournalImage journal = image();
  const int32_t second = journal.second_header();
  std::string first_data;
  std::string second_data;
  bool first_valid = ReadHeader(0, kFirstHeaderNumber, kNoticeHeader1Invalid, &first_data);
  bool second_valid = ReadHeader(second, kSecondHeaderNumber, kNoticeHeader2Invalid, &second_data);
  // A header is rebuilt from its twin only when the twin's record fits the header's
  // slot: a longer one would spill into the ring or over the twin itself.
  if (first_valid && !second_valid && first_data.size() <= kHeaderDataLength) {
    journal.Write(second, kSecondHeaderNumber, first_data);
    // Reading the header again checks the rebuilt copy and refreshes second_data.
    second_valid = ReadHeader(second, kSecondHeaderNumber, kNoticeHeader2Invalid, &second_data);
  } else if (second_valid && !first_valid && second_data.size() <= kHeaderDataLength) {
    journal.Write(0, kFirstHeaderNumber, second_data);
    first_valid = ReadHeader(0, kFirstHeaderNumber, kNoticeHeader1Invalid, &first_data);
  }
  if (first_valid || second_valid) scan_ = ScanRing(journal);
  if (!(first_valid || second_valid) || !scan_.ok) {
    journal.MakeFresh();
    scan_ = ScanResult{};
    // A fresh image is an empty ring: the oldest, newest and end positions all sit at the ring
    // start. Open still succeeds.
    scan_.oldest_position = scan_.newest_position = scan_.newest_end = journal.ring_start();
    Notify(kNoticeMadeAnew);
  }
  // Positions from an earlier listing stop meaning anything once a new image is open.
  numbers_.clear();
  open_ = true;
  return true;
}

bool Journal::Headers(char* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return false;
  // The buffer holds an empty text before any failure past this point, so callers always read a
  // terminated string.
  buffer[0] = 0;
  if (!open_) return false;
  numbers_.clear();
  const JournalImage journal = image();
  // The ring is scanned on every listing and numbers_ is rebuilt, so RecordContext positions
  // always refer to the latest listing.
  scan_ = ScanRing(journal);
  if (!scan_.ok) return false;

  struct Line {
    std::string text;
    uint32_t number;
  };
  std::vector<Line> lines;
  pugi::xml_document doc;
  WalkOldestToNewest(
      journal, scan_,
      [&](const Record& record, const std::string& data) {
        // A record that does not parse gets no line and no position.
        if (!ParseAlarm(data, &doc)) return;
        const pugi::xml_node root = doc.document_element();
        std::string line;
        AddLine(line, root.attribute("N").value(), root.attribute("T").value());
        lines.push_back({std::move(line), record.number});
      },
      [&](int32_t, ReadFailure failure, bool first) {
        NotifyFailure(failure);
        Notify(first ? kNoticeFirstUnreadable : kNoticeNextUnreadable);
      });

  std::string text;
  numbers_.reserve(lines.size());
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!text.empty()) text += "\r\n";
    text += it->text;
    numbers_.push_back(it->number);
  }
  text = Utf8ToCp1251(text);
  // At most size - 1 characters; every remaining byte of the buffer is zero.
  const size_t count = std::min(text.size(), static_cast<size_t>(size) - 1);
  // With size 8 and a 20-byte text, 7 bytes are copied and bytes 7 onward are zero; numbers_ still
  // covers the lines that were cut off.
  std::memcpy(buffer, text.data(), count);
  std::memset(buffer + count, 0, static_cast<size_t>(size) - count);
  return true;
}

bool Journal::RecordContext(int32_t position, char* buffer, int32_t size) {
  // The caller provides size + 1 bytes, so a zero at buffer[0] fits even for size 0.
  if (buffer == nullptr || size < 0) return false;
  buffer[0] = 0;
  // Size 0 fails after writing the zero, and so does any position outside the last listing.
  if (size == 0 || !open_ || position < 0 || static_cast<size_t>(position) >= numbers_.size())
    return false;
  // The record is found again by its number, because its place in the ring is not kept between
  // calls.
  const uint32_t wanted = numbers_[static_cast<size_t>(position)];
  const JournalImage journal = image();
  bool found = false;
  Record match;
  WalkRing(
      journal,
      [&](const Record& record) {
        if (record.number != wanted) return true;
        match = record;
        found = true;
        return false;
      },
      [&](int32_t, ReadFailure failure) {
        NotifyFailure(failure);
        Notify(kNoticeSearchUnreadable);
      });
  if (!found) {
    Notify(kNoticeRecordNotFound);
    return false;
  }
  std::string data;
  pugi::xml_document doc;
  // A record that was found but fails to read or parse now returns false with no further notice.
  if (journal.Read(match.position, journal.max_record_data(), nullptr, &data) != kReadOk ||
      !ParseAlarm(data, &doc))
    return false;

  std::string text;
  // Only P and G children of the root are rendered. <G N="g"><P N="x">1</P></G> gives "g=" CR LF
  // "x=1".
  for (const pugi::xml_node& child : doc.document_element().children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (name == "P") {
      AddParameter(text, child);
    } else if (name == "G") {
      AddLine(text, child.attribute("N").value(), "");
      for (const pugi::xml_node& p : child.children("P")) AddParameter(text, p);
    }
  }
  text = Utf8ToCp1251(text);
  // At most size characters and a terminating zero.
  const size_t count = std::min(text.size(), static_cast<size_t>(size));
  // With size 3 and the text "x=1\r\ny=2", "x=1" is copied and buffer[3] is zero.
  std::memcpy(buffer, text.data(), count);
  buffer[count] = 0;
  return true;
}

// Forgets the image and the listing without touching the image bytes. Until the next Open, Headers
// and RecordContext return false.
void Journal::Close() {
  open_ = false;
  image_ = nullptr;
  size_ = 0;
  scan_ = ScanResult{};
  numbers_.clear();
  numbers_.shrink_to_fit();
}

}  // namespace kalmet::marnel
