#include "session/xml_session.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "common/cp1251.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/xml_document.h"

namespace kalmet {
namespace {

constexpr std::string_view kRootName = "SessionReadedData";

// n written in hexadecimal and read back as a decimal number (a BCD byte's value):
// every hexadecimal digit must be a decimal one.
bool BcdValue(uint32_t n, int& out) {
  int value = 0, scale = 1;
  do {
    const uint32_t nibble = n & 0x0F;
    if (nibble > 9) return false;
    value += static_cast<int>(nibble) * scale;
    scale *= 10;
    n >>= 4;
  } while (n != 0);
  out = value;
  return true;
}

// The value rule's digit of each character: its hexadecimal value, or for a character
// that is no hexadecimal digit its code minus 48 (kept modulo 256, as the byte is).
constexpr std::array<uint8_t, 256> kValueDigit = [] {
  std::array<uint8_t, 256> digits{};
  for (int c = 0; c < 256; ++c) {
    const int v = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : c - 48;
    digits[static_cast<size_t>(c)] = static_cast<uint8_t>(v & 0xFF);
  }
  return digits;
}();

// ParseInt with a quick path for the usual text: one to nine decimal digits.
std::optional<int32_t> ParseNumber(std::string_view text) {
  if (!text.empty() && text.size() <= 9) {
    int32_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + (text[i] - '0');
    if (i == text.size()) return value;
  }
  return ParseInt(text);
}

// An attribute's number (0 when missing or not a number), plain digits read in place.
int32_t NumberOrZero(const char* text) {
  if (!text) return 0;
  int32_t value = 0;
  int i = 0;
  for (; i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (i > 0 && text[i] == '\0') return value;
  return ParseInt(text).value_or(0);
}

// The six numbers of a clock text in its usual form: one to three decimal digits each,
// one blank apart. False for anything else, which the general reading then handles.
bool QuickClockNumbers(std::string_view text, int (&numbers)[6]) {
  int count = 0;
  size_t i = 0;
  while (count < 6) {
    int value = 0, digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4; ++i, ++digits) {
      value = value * 10 + (text[i] - '0');
    }
    if (digits == 0 || digits > 3) return false;
    numbers[count++] = value;
    if (i == text.size()) break;
    if (text[i] != ' ') return false;
    ++i;
  }
  return count == 6 && i == text.size();
}

// The decoding of HexDateTime; error is set where HexDateTime logs.
TDateTime DecodeHexDateTime(std::string_view text, bool& error) {
  error = false;
  const std::string_view trimmed = Trim(text);
  if (trimmed == "0 0 0 0 0 0" || trimmed == "255 255 255 255 255 255") return 0;
  error = true;
  int numbers[6], fields[6];
  int count = 0;
  size_t i = 0;
  if (QuickClockNumbers(trimmed, numbers)) {
    for (; count < 6; ++count) {
      if (!BcdValue(static_cast<uint32_t>(numbers[count]), fields[count])) return 0;
    }
    i = trimmed.size();
  }
  while (count < 6 && i < trimmed.size()) {
    if (trimmed[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = trimmed.find(' ', i);
    if (end == std::string_view::npos) end = trimmed.size();
    const auto n = ParseNumber(trimmed.substr(i, end - i));
    int value = 0;
    if (!n || *n < 0 || !BcdValue(static_cast<uint32_t>(*n), value)) return 0;
    fields[count++] = value;
    i = end;
  }
  // Fewer than six numbers, or a seventh.
  while (i < trimmed.size() && trimmed[i] == ' ') ++i;
  if (count != 6 || i < trimmed.size()) return 0;
  const int h = fields[0], m = fields[1], s = fields[2], d = fields[3], mo = fields[4],
            y = fields[5];
  error = false;
  if (!(h <= 24 && m <= 60 && s <= 60 && mo <= 12 && d <= 31 && mo != 0 && d != 0)) return 0;
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(2000 + y, mo, d, date) || !TryEncodeTime(h, m, s, 0, time)) {
    error = true;
    return 0;
  }
  return date + time;
}

void LogHexDateTimeError(std::string_view text) {
  WriteLog("[HexDateTime] Ошибка конвертации \"" + std::string(text) + "\" в TDateTime");
}

// Which of the value attributes a name is: 0 VariableId, 1 VariableValueArrayIndex,
// 2 VariableValueQuality, 3 VariableValueTime, -1 none. Files write them in this order,
// so the one expected at a position is tried first.
int ValueAttribute(const char* name, int expected) {
  static constexpr const char* kNames[] = {"VariableId", "VariableValueArrayIndex",
                                           "VariableValueQuality", "VariableValueTime"};
  if (expected < 4 && std::strcmp(name, kNames[expected]) == 0) return expected;
  for (int k = 0; k < 4; ++k) {
    if (k != expected && std::strcmp(name, kNames[k]) == 0) return k;
  }
  return -1;
}

// The XML text of the element's first child: its text, or the child written out as XML
// (into scratch). A text first child may be kept in the element itself (embedded by the
// parser).
std::string_view ElementValueText(const pugi::xml_node& element, std::string& scratch) {
  // An element has a value only when the parser kept its text there.
  if (const char* embedded = element.value(); *embedded != '\0') return embedded;
  if (element.text().data() == element) return "";
  const pugi::xml_node first = element.first_child();
  if (!first) {
    throw std::runtime_error(std::string("элемент «") + element.name() + "» без значения");
  }
  if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) return first.value();
  std::ostringstream xml;
  first.print(xml, "", pugi::format_raw);
  scratch = xml.str();
  return scratch;
}

// The value rule on the file's own (Windows-1251) characters, into data.
void DecodeValueBytes(std::string_view text, TData& data) {
  if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  data.clear();
  uint8_t byte = 0;
  for (char c : text) {
    if (c == ' ') {
      data.push_back(byte);
      byte = 0;
    } else {
      byte = static_cast<uint8_t>(byte * 16 + kValueDigit[static_cast<unsigned char>(c)]);
    }
  }
  data.push_back(byte);
}

// The texts of a parsed session as the program reads them: UTF-8. A document parsed from
// the file's own Windows-1251 bytes has its texts decoded one by one.
class TSessionTexts {
 public:
  explicit TSessionTexts(bool cp1251) : cp1251_(cp1251) {}

  std::string Utf8(std::string_view text) const {
    return cp1251_ ? Cp1251ToUtf8(text) : std::string(text);
  }
  // A view of the UTF-8 form, valid until the next call.
  std::string_view View(std::string_view text) {
    if (!cp1251_ || IsAscii(text)) return text;
    scratch_ = Cp1251ToUtf8(text);
    return scratch_;
  }
  // The value bytes of a value text.
  void Value(std::string_view text, TData& data) {
    if (!cp1251_ && !IsAscii(text)) {
      scratch_ = Utf8ToCp1251(text);
      text = scratch_;
    }
    DecodeValueBytes(text, data);
  }

 private:
  bool cp1251_;
  std::string scratch_;
};

bool LoadValues(SessionContext& ctx, const pugi::xml_node& root, TSessionTexts& texts) {
  ctx.slInputData.ClearValues();
  try {
    std::string printed, last_time_text = "0 0 0 0 0 0";
    TDateTime last_time = 0;
    TData data;
    for (pugi::xml_node el = root.first_child(); el; el = el.next_sibling()) {
      if (el.type() != pugi::node_element) continue;
      // One walk over the attributes; the first of a name counts, as a look-up by name.
      const char* attributes[4] = {};
      int position = 0;
      for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute()) {
        const int k = ValueAttribute(a.name(), position++);
        if (k >= 0 && !attributes[k]) attributes[k] = a.value();
      }
      const int32_t id = NumberOrZero(attributes[0]);
      const int32_t index = NumberOrZero(attributes[1]);
      const int32_t quality = NumberOrZero(attributes[2]);
      const std::string_view value_text = ElementValueText(el, printed);
      if (id == 0) continue;
      // Neighbouring values mostly share their time: a text decoded without error is
      // kept for the next.
      const std::string_view time_text = texts.View(attributes[3] ? attributes[3] : "");
      TDateTime time = last_time;
      if (time_text != last_time_text) {
        bool error = false;
        time = DecodeHexDateTime(time_text, error);
        if (error) {
          LogHexDateTimeError(time_text);
        } else {
          last_time_text = time_text;
          last_time = time;
        }
      }
      texts.Value(value_text, data);
      ctx.slInputData.Add(id, index, quality, time, data);
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("[xmlLoad] Exception: ") + e.what());
    return false;
  }
  return true;
}

void SetVersion(SessionContext& ctx, const std::string& text) {
  ctx.sSoftwareVersion = text;
  int major = 0, minor = 0;
  if (text.find("КСУ") == std::string::npos) {
    const size_t dot = text.find('.');
    if (dot != std::string::npos) major = StrToIntDef(text.substr(0, dot), 0);
  }
  if (major > 0) {
    const std::string rest = text.substr(text.find('.') + 1);
    const size_t dot = rest.find('.');
    if (dot != std::string::npos) minor = StrToIntDef(rest.substr(0, dot), 0);
  }
  ctx.iVersionMajor = major;
  ctx.iVersionMinor = minor;
}

// The text with its first letter in lower case (Russian capitals and ASCII), to follow a
// colon.
std::string LowerFirstWord(std::string text) {
  if (text.empty()) return text;
  auto& b0 = reinterpret_cast<unsigned char&>(text[0]);
  if (b0 >= 'A' && b0 <= 'Z') {
    b0 = static_cast<unsigned char>(b0 + 32);
  } else if (b0 == 0xD0 && text.size() > 1) {
    auto& b1 = reinterpret_cast<unsigned char&>(text[1]);
    if (b1 >= 0x90 && b1 <= 0x9F) {
      b1 = static_cast<unsigned char>(b1 + 0x20);
    } else if (b1 >= 0xA0 && b1 <= 0xAF) {
      b0 = 0xD1;
      b1 = static_cast<unsigned char>(b1 - 0x20);
    }
  }
  return text;
}

// Everything after the parse; cut (with the parser's complaint in error) when the
// document broke off and what was read before the break is kept.
bool LoadParsedSession(SessionContext& ctx, TSessionXml& xml, bool cut, const std::string& error) {
  ctx.bXmlActive = true;
  const pugi::xml_node root = xml.doc.document_element();
  TSessionTexts texts(xml.cp1251);
  if (std::string_view(root.name()) != kRootName) {
    ctx.Load.Cause = "Это не файл сеанса: корневой элемент «" + texts.Utf8(root.name()) +
                     "» вместо «" + std::string(kRootName) + "»";
    return false;
  }

  ctx.sFieldName.clear();
  ctx.sClusterName = texts.Utf8(root.attribute("WellClusterName").value());
  ctx.sWellName = texts.Utf8(root.attribute("OilWellName").value());
  const std::string written = texts.Utf8(root.attribute("SessionTime").value());
  const std::optional<std::string> readout = ReadoutTime(written);
  ctx.sReadoutTime = readout.value_or(written);
  ctx.sSessionTime = readout ? *readout + "." : written;

  ctx.ListEventsClear();
  ctx.ClearJrn();
  const bool whole = LoadValues(ctx, root, texts);
  ctx.Load.ValuesRead = ctx.slInputData.Count();
  ctx.Load.ValuesCut = cut || !whole;
  if (ctx.Load.ValuesRead == 0) {
    // Nothing to show: not a session, whatever its root says.
    ctx.Load.Cause = "Это не файл сеанса: не прочитано ни одной переменной";
    if (cut) ctx.Load.Cause += " (" + LowerFirstWord(error) + ")";
    return false;
  }
  SetVersion(ctx, texts.Utf8(root.attribute("CSCSoftwareVersion").value()));
  // Every value is in the table now; the document is not needed any more.
  xml.doc.reset();
  xml.buffer.reset();

  ctx.sTitle = ctx.SessionTitle();
  ctx.Host.Title(ctx.sTitle);
  return true;
}

// The whole load once parse has filled xml (or given the reason it could not).
bool LoadSession(SessionContext& ctx,
                 const std::function<bool(TSessionXml&, std::string&, TXmlParseOutcome&)>& parse) {
  try {
    ctx.bXmlActive = false;
    auto xml = std::make_unique<TSessionXml>();
    std::string error;
    TXmlParseOutcome outcome;
    if (!parse(*xml, error, outcome)) {
      ctx.Load.Cause = outcome.Unread || outcome.WrongEncoding
                           ? error
                           : "Это не файл сеанса: " + LowerFirstWord(error);
      throw std::runtime_error(error);
    }
    if (outcome.Cut) WriteLog("[xmlOpen] Exception: " + error);
    return LoadParsedSession(ctx, *xml, outcome.Cut, error);
  } catch (const std::exception& e) {
    WriteLog(std::string("[xmlOpen] Exception: ") + e.what());
    return false;
  }
}

}  // namespace

TDateTime HexDateTime(std::string_view text) {
  bool error = false;
  const TDateTime result = DecodeHexDateTime(text, error);
  if (error) LogHexDateTimeError(text);
  return result;
}

std::optional<std::string> ReadoutTime(const std::string& text) {
  try {
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    std::string first = text.substr(0, blank);
    std::string rest = text.substr(blank + 1, 100);
    std::string date, time;
    if (first.find('.') != std::string::npos) {
      date = first;
      time = rest;
    } else {
      time = first;
      date = rest;
    }
    const TDateTime t = StrToTime(time);
    auto field = [&](size_t pos, size_t len) {
      if (pos + len > date.size()) throw ConvertError("bad date");
      const auto v = ParseInt(date.substr(pos, len));
      if (!v) throw ConvertError("bad date");
      return *v;
    };
    int year, month, day;
    if (date.find('.') == 4) {
      year = field(0, 4);
      month = field(5, 2);
      day = field(8, 2);
    } else {
      day = field(0, 2);
      month = field(3, 2);
      year = field(6, 4);
    }
    if (year < 2004) year += 4;
    return DateTimeToStr(EncodeDate(year, month, day) + t);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string ReformatSessionTime(const std::string& text) {
  const std::optional<std::string> time = ReadoutTime(text);
  return time ? *time + "." : text;
}

TData DecodeValueText(std::string_view text) {
  TData data;
  TSessionTexts(false).Value(text, data);
  return data;
}

bool xmlLoad(SessionContext& ctx, const pugi::xml_node& root) {
  TSessionTexts texts(false);
  return LoadValues(ctx, root, texts);
}

void GetVersion(SessionContext& ctx, const pugi::xml_node& root) {
  SetVersion(ctx, root.attribute("CSCSoftwareVersion").value());
}

bool LoadXmlSession(SessionContext& ctx, const std::string& fileName) {
  return LoadSession(ctx, [&](TSessionXml& xml, std::string& error, TXmlParseOutcome& outcome) {
    return LoadSessionXmlFile(fileName, xml, error, &outcome);
  });
}

bool LoadXmlSessionBytes(SessionContext& ctx, std::string_view bytes) {
  return LoadSession(ctx, [&](TSessionXml& xml, std::string& error, TXmlParseOutcome& outcome) {
    return ParseSessionXml(bytes, xml, error, &outcome);
  });
}

}  // namespace kalmet
