/*
 * Decodes single records of a journal that arrive already split into record number, Unix time,
 * code and data. ParsingEvent builds an event described by KsuVocEvent and files it into slTrasser
 * and/or the journal by vocabulary groups 14 and 13. ParsingGraph merges graph records with the
 * same number into one sample in slGraph, one channel per code. When a TGraphIndex is passed, it
 * is a hash lookup over slGraph that ParsingGraph updates as it adds samples. Formatting renders
 * extra values either through the KSU format vocabulary or as a parameter change.
 */
#include "journal/journal2.h"

#include <bit>
#include <cmath>
#include <limits>

#include "common/little_endian.h"
#include "dictionaries/dictionaries.h"
#include "session/conversions.h"
#include "session/date_time.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

// The first n bytes (at most 8) at position, low byte first; the caller checked the
// bounds.
uint64_t ReadLe(TJournal2::TBytes data, size_t position, size_t n) {
  uint64_t v = 0;
  // n is capped at 8 bytes. It is the callers' Fits checks that keep the read within the data.
  ReadLittleEndian(data, position, std::min<size_t>(n, 8), v);
  return v;
}

std::array<uint8_t, 4> RawOf(uint64_t v) {
  // Only the low four bytes are kept: 0x1122334455 gives {0x55, 0x44, 0x33, 0x22}.
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Sizes from the dictionary are never negative in the arithmetic below.
size_t SizeOf(int32_t size) {
  // A size of -3 counts as 0.
  return size > 0 ? size_t(size) : 0;
}

// Whether size bytes from position lie inside the data.
bool Fits(size_t position, size_t size, TJournal2::TBytes data) {
  // The position is compared first, so data.size() - position cannot wrap.
  return position <= data.size() && size <= data.size() - position;
}

std::string CodeText(const char* mask, uint32_t code) {
  return Format(mask, static_cast<unsigned>(code));
}

bool InGroup(const TDictionaries& dicts, int32_t group, uint32_t code) {
  return dicts.KsuVocGroups && dicts.KsuVocGroups->SeekInGroup(group, code);
}

TEvent* Describe(const TDictionaries& dicts, uint32_t code) {
  return dicts.KsuVocEvent ? dicts.KsuVocEvent->SeekEvent(code) : nullptr;
}

}  // namespace

TGraphIndex::TGraphIndex(const TEventList& graph) {
  map_.reserve(size_t(graph.Count()));
  // With duplicate keys, emplace keeps the first object.
  for (int i = 0; i < graph.Count(); ++i) map_.emplace(graph.Key(i).Value(), graph.Object(i));
}

TEventData* TGraphIndex::Find(TEventKey key) const {
  auto it = map_.find(key.Value());
  return it == map_.end() ? nullptr : it->second;
}

// Codes 0x9030..0x9034 share channels 8 and 12..15 with codes 0x900A..0x900E. Any other code gives
// channel 0.
int TJournal2::GraphChannel(uint32_t code) {
  switch (code) {
    case 0x9000:
      return 9;
    case 0x9001:
      return 1;
    case 0x9002:
      return 2;
    case 0x9003:
      return 3;
    case 0x9004:
      return 10;
    case 0x9005:
      return 4;
    case 0x9006:
      return 5;
    case 0x9007:
      return 6;
    case 0x9008:
      return 7;
    case 0x9009:
      return 11;
    case 0x900A:
      return 8;
    case 0x900B:
      return 12;
    case 0x900C:
      return 13;
    case 0x900D:
      return 14;
    case 0x900E:
      return 15;
    case 0x9030:
      return 8;
    case 0x9031:
      return 12;
    case 0x9032:
      return 13;
    case 0x9033:
      return 14;
    case 0x9034:
      return 15;
    default:
      return 0;
  }
}

// The time of a record is in Unix seconds.
double TJournal2::RecordTime(uint32_t time) {
  return UnixToDateTime(double(time));
}

bool TJournal2::ParsingEvent(SessionContext& ctx, uint32_t number, uint32_t time, uint16_t code,
                             TBytes data) {
  static const std::string kPrefix = "[TJournal2.ParsingEvent] ";
  try {
    TEvent* description = Describe(dicts_, code);
    if (!description) {
      WriteLog(kPrefix + CodeText("Событие с кодом 0x%X не описано в словаре событий", code));
      return false;
    }
    // The record is made in the session's store; one that fails to format stays unused
    // there until the session is closed.
    const TDecoderTexts::TScope scope(texts_, ctx.Events);
    TEventData* event = ctx.Events.NewEvent(0.0f);
    event->Code = code;
    event->DateTime = RecordTime(time);
    // The key comes from the record number, not from the time, so records need no key search.
    event->Key = TEventKey::Record(number);
    event->Color = description->Color;
    event->Stop = description->Stop;
    if (description->Stop == 1) ++description->Counter;
    if (Formatting(*event, *description, data)) {
      ctx.Events.Seal(*event);
      // One record, shared by the journal and the trace list.
      if (InGroup(dicts_, 14, code)) ctx.slTrasser.Add(event->Key, event);
      // An event can land in both lists, in one or in neither. In the last case it stays in the
      // store only.
      if (InGroup(dicts_, 13, code)) ctx.Journal.Add(event->Key, event);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(kPrefix + "Exception: " + e.what());
    return false;
  }
}

bool TJournal2::Formatting(TEventData& event, const TEvent& description, TBytes data) const {
  event.Name = description.Name;
  if (description.ExCount() == 0) return true;
  return description.Except ? FormattingChangeIndex(event, description, data)
                            : FormattingEx(event, description, data);
}

bool TJournal2::FormattingEx(TEventData& event, const TEvent& description, TBytes data) const {
  static const std::string kPrefix = "[TJournal2.FormattingEx] ";
  const uint32_t code = event.Code;
  try {
    event.ExData.Create();
    const TKsuVocFormat* formats = dicts_.KsuVocFormat.get();
    size_t position = 0;
    for (const TExEvent& ex : description.ExEvents) {
      const size_t size = SizeOf(ex.Size);
      // A cached ex.Format is used when it belongs to the current vocabulary; otherwise the format
      // is looked up by VFormat. With no format, the value's bytes are skipped and nothing is
      // added for it.
      const TKsuFormat* format = !formats                   ? nullptr
                                 : ex.FormatList == formats ? ex.Format
                                                            : formats->GetFormat(ex.VFormat);
      if (!format) {
        WriteLog(kPrefix + CodeText("Для события 0x%X неправильно описан формат.", code));
        position += size;
        continue;
      }
      std::string_view text;
      std::array<uint8_t, 4> raw{};
      // Kind 2 is a string. Its raw bytes stay 0, and the position moves by Size, not by the
      // string's length.
      if (format->Kind == 2) {
        text = Text(FormattingString(ex.Size, position, data));
        position += size;
      } else {
        const int typeSize = GetSize(ex.Type);
        if (typeSize == 0) {
          WriteLog(kPrefix + "Error: Не определить размер " + ex.Type);
          return false;
        }
        // A Size smaller than the type's width rejects the whole event. A larger one reads only
        // the type's width but advances by Size: Size 4 with a 2-byte type reads 2 bytes and moves
        // on 4.
        if (ex.Size < typeSize) {
          WriteLog(kPrefix + "Error: Size=" + std::to_string(ex.Size) + ", Type=" + ex.Type);
          return false;
        }
        if (!Fits(position, size, data)) {
          WriteLog(kPrefix + CodeText("Для события 0x%X нет данных для вывода.", code));
          // Data that ends early still returns true, so the event keeps the entries added so far.
          return true;
        }
        uint64_t value = ReadLe(data, position, size_t(typeSize));
        position += size;
        // A cast applies only to FP types. The float bits are converted to an integer, and on
        // failure the raw bits stay.
        if (!ex.Cast.empty() && ex.Type.find("FP") != std::string::npos) {
          int64_t cast = 0;
          if (CastFloat2Int(ex.Cast, cast, std::bit_cast<float>(uint32_t(value)))) {
            value = uint64_t(cast);
          }
        }
        raw = RawOf(value);
        text = "????";
        switch (format->Kind) {
          case 1:
            text = Text(formats->FormatEventValue(*format, uint32_t(value)));
            break;
          case 3:
            text = Text(formats->FormatCombo(*format, uint32_t(value), code));
            break;
          case 4:
            // A bit mask adds its own entries to the event, so the value itself gets none (see the
            // continue below).
            formats->FormatBitMask(*format, uint32_t(value), event, code);
            break;
          default:
            WriteLog(kPrefix + "Проверить формат " + format->Name);
            break;
        }
        if (format->Kind == 4) continue;
      }
      event.ExData.Add(TExData(ex.Name, text, raw, ex.Ed, uint32_t(ex.Num)));
    }
    event.ExData.Sort();
    return true;
  } catch (const std::exception& e) {
    WriteLog(kPrefix + "Exception: " + e.what());
    return false;
  }
}

std::string TJournal2::FormattingString(int32_t size, size_t position, TBytes data) {
  // The string carries a 2-byte length before its bytes, capped at size. A length of 10 with size
  // 6 takes 6 bytes. A missing prefix or body gives an empty string.
  if (!Fits(position, 2, data)) return {};
  const size_t n = std::min<size_t>(ReadLe(data, position, 2), SizeOf(size));
  if (!Fits(position + 2, n, data)) return {};
  const auto text = data.subspan(position + 2, n);
  return ConvertToStr(TData(text.begin(), text.end()));
}

bool TJournal2::FormattingChangeIndex(TEventData& event, const TEvent& description,
                                      TBytes data) const {
  static const std::string kPrefix = "[TJournal2.FormattingChangeIndex] ";
  size_t position = 0;
  const TDictIndex* variable = nullptr;
  int32_t index = 0;
  // Reads the bytes of one extra value; false when they lie past the data's end.
  auto take = [&](const TExEvent& ex, uint64_t& value) {
    // Each call reads and consumes one extra value's Size bytes from the shared position.
    const size_t size = SizeOf(ex.Size);
    if (!Fits(position, size, data)) return false;
    value = ReadLe(data, position, size);
    position += size;
    return true;
  };
  auto add = [&](const TExEvent& ex, std::string_view name, std::string_view text, uint64_t value,
                 std::string_view ed) {
    event.ExData.Add(TExData(name, text, RawOf(value), ed, uint32_t(ex.Num)));
  };
  auto done = [&] {
    if (event.ExData) event.ExData.Sort();
    return true;
  };

  if (description.ExCount() == 0) return true;
  try {
    const TExEvent& first = description.ExEvents.front();
    uint64_t value = 0;
    if (!take(first, value)) return false;
    // The first extra value holds the index: bytes {0x10, 0x27, 0, 0} give 10000.
    index = int32_t(uint32_t(value));
    variable = dicts_.Dictionary ? dicts_.Dictionary->GetDict(index) : nullptr;
    if (!variable) {
      WriteLog(kPrefix + " Индекс:" + std::to_string(index) + " отсутствует в словаре.");
      return false;
    }
    event.Name = Text(std::string(event.Name) + " [" + variable->VariableName + "]");
    // This is the same test as ChangeWithoutValues: the change is shown by name only.
    if (variable->VariableFormat == "FORMAT_S" || variable->IgnoreEvent3) return done();
    add(first, "", "", uint32_t(index), "");
  } catch (const std::exception& e) {
    WriteLog(kPrefix + "Обработка индекса. Exception: " + e.what());
    return false;
  }

  // The second extra value is a detail, shown as its low byte in decimal (0x1234 gives "52"). An
  // empty trimmed name uses up its bytes without adding an entry.
  if (const TExEvent* detail = description.ExEvent(1)) {
    try {
      uint64_t value = 0;
      if (!take(*detail, value)) return false;
      const std::string_view name = Trim(detail->Name);
      if (!name.empty())
        add(*detail, name, Text(std::to_string(value & 0xFF)), value, variable->VariableEd);
    } catch (const std::exception& e) {
      WriteLog(kPrefix + e.what());
    }
  } else {
    return done();
  }

  // The values before and after the change, rendered through the variable's format.
  const char* const stages[] = {"Обработка Befor. Exception: ", "Обработка After. Exception: "};
  // Extra values 2 and 3 are the values before and after. A missing one ends with what has been
  // added so far, while data that runs out rejects the event.
  for (int k = 0; k < 2; ++k) {
    const TExEvent* ex = description.ExEvent(2 + k);
    if (!ex) return done();
    uint64_t value = 0;
    if (!take(*ex, value)) return false;
    try {
      const std::string text =
          dicts_.VocFormat ? dicts_.VocFormat->FormattingIndex(index, TRawValue(uint32_t(value)))
                           : std::string();
      add(*ex, Trim(ex->Name), Text(text), value, variable->VariableEd);
    } catch (const std::exception& e) {
      WriteLog(kPrefix + stages[k] + e.what());
    }
  }
  return done();
}

bool TJournal2::ParsingGraph(SessionContext& ctx, uint32_t number, uint32_t time, uint16_t code,
                             TBytes data, TGraphIndex* index) {
  static const std::string kPrefix = "[TJournal2.ParsingGraph] ";
  try {
    const TEvent* description = Describe(dicts_, code);
    if (!description) {
      WriteLog(kPrefix + CodeText("График с кодом 0x%X не описан в словаре событий", code));
      return false;
    }
    const TEventKey key = TEventKey::Record(number);
    TEventData* sample = nullptr;
    if (index) {
      sample = index->Find(key);
    } else {
      sample = ctx.slGraph.Object(ctx.slGraph.IndexOf(key));
    }
    // A keyed object that is not a graph point (GraphPoint 0) is replaced in slGraph by a new
    // sample under the same key.
    if (!sample || sample->GraphPoint == 0) {
      sample = ctx.Events.NewSample(std::numeric_limits<float>::infinity());
      sample->DateTime = RecordTime(time);
      sample->Key = key;
      sample->GraphPoint = 1;
      ctx.slGraph.Add(key, sample);
      // This keeps the optional index in step with slGraph, so later records with this number find
      // the sample.
      if (index && !index->Find(key)) index->Add(key, sample);
    }
    const TExEvent* value = description->ExEvent(0);
    if (!value) {
      WriteLog(kPrefix + CodeText("Для графика 0x%X не описано значение", code));
      return false;
    }
    const size_t size = SizeOf(value->Size);
    const int channel = GraphChannel(code);
    // A value cut short by the end of the data is missing, not zero.
    const size_t n = std::min<size_t>({size, size_t(GetSize(value->Type)), 4});
    if (!Fits(0, n, data)) {
      // The NaN bit pattern marks the channel value as missing.
      sample->SetValue(channel, std::bit_cast<float>(0xFFC00000u));
      return true;
    }
    const float v = std::bit_cast<float>(uint32_t(ReadLe(data, 0, n)));
    // The validity byte follows the value; a record without it counts as valid.
    uint8_t valid = 1;
    // The validity byte sits right after the value, at offset Size. It is read only when the
    // description has two or more extra values and the data reaches it. A 0 there stores NaN.
    if (description->ExCount() >= 2 && size < data.size()) valid = data[size];
    sample->SetValue(channel, valid == 0 ? std::bit_cast<float>(0xFFC00000u) : v);
    return true;
  } catch (const std::exception& e) {
    WriteLog(kPrefix + "Exception: " + e.what());
    return false;
  }
}

}  // namespace kalmet
