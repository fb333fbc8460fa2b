/*
 * Decodes the three journal variables of a version-0 controller. ParsingEvent copies every 23-byte
 * slot of the event ring into events_ through FillEvent, then walks the slots oldest first from
 * the head byte. Each valid record that the event vocabulary describes becomes an event in
 * ctx.Events and, once formatted, an entry of ctx.Journal under a key from keys_. ParsingStop
 * rebuilds stops_ from the 38-byte stop ring. DecodeErrorMsg needs both journals parsed first: it
 * appends the reason and value of the stop of the same moment to red events. ParsingWork sets the
 * three counters.
 */
#include "journal/journal0.h"

#include <bit>

#include "dictionaries/dictionaries.h"
#include "journal/journal01_helpers.h"
#include "session/conversions.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

const std::string kParsingEvent = "[TJournal0.ParsingEvent] ";
const std::string kFillEvent = "[TJournal0.FillEvent] ";
const std::string kParseEvent = "[TJournal0.ParseEvent] ";
const std::string kFormattingEx = "[TJournal0.FormattingEx] ";
const std::string kParsingStop = "[TJournal0.ParsingStop] ";
const std::string kDecodeErrorMsg = "[TJournal0.DecodeErrorMsg] Exception: ";
const std::string kParsingWork = "[TJournal0.ParsingWork] ";

// Only events whose colour equals this value exactly are enriched by DecodeErrorMsg.
constexpr uint32_t kPureRed = 0x000000FF;
// StopStep subtracts this from reason words above it, so 0x40000004 becomes 0x4; the word
// 0x40000000 itself stays as it is.
constexpr uint32_t kAlarmFlag = 0x40000000;
// A stop whose reason word equals this keeps an empty name and a value of 0.
constexpr uint32_t kManualStop = 0x8000000;

// Looked up by the whole reason word, first match winning. A word with several bits set matches no
// entry and falls back to position 0.
constexpr TVocJrnStop kVocJrnStop[] = {
    {0x0, "Неизвестный останов"},
    {0x1, "Недогруз"},
    {0x2, "Перегруз"},
    {0x4, "МТЗ"},
    {0x8, "Дисбаланс тока"},
    {0x10, "Понижено напряжение"},
    {0x20, "Превышено напряжение"},
    {0x40, "Дисбаланс напряжения"},
    {0x80, "Авария по частоте сети"},
    {0x100, "Сопротивление изоляции"},
    {0x200, "Понижен косинус"},
    {0x400, "Турбинное вращение"},
    {0x800, "Чередование фаз"},
    {0x1000, "Понижено давление устья"},
    {0x2000, "Превышено давление устья"},
    {0x4000, "Понижено давление коллектора"},
    {0x8000, "Превышено давление коллектора"},
    {0x10000, "Понижено давление коллектора"},
    {0x20000, "Превышено давление коллектора"},
    {0x40000, "Превышена температура двигателя"},
    {0x80000, "Понижено давление на входе насоса"},
    {0x100000, "Превышена вибрация"},
    {0x200000, "Авария конвертора"},
    {0x400000, "Авария плавного пуска"},
    {0x800000, "Отказ измерителя"},
    {0x1000000, "Пропадание питания"},
    {0x2000000, "Открыта дверь станции"},
    {0x4000000, "Ошибка состояния ПЭД"},
    {0x8000000, "Останов ручной"},
    {0x10000000, "Останов дистанционный"},
    {0x20000000, "Останов по программе"},
    {0x40000000, "Останов по аварии"},
    {0x801E, "Двигатель отключен по аналоговому входу 1"},
    {0x801F, "Двигатель отключен по аналоговому входу 2"},
    {0x8020, "Несоответствие типа КИ"},
    {0x8021, "Авария привода"},
    {0x8022, "ИНВЕРТОР1: Потеря связи"},
    {0x8023, "ИНВЕРТОР2: Потеря связи"},
    {0x8024, "ВЫПРЯМИТЕЛЬ: Потеря связи"},
    {0x8025, "ИНВЕРТОР1: Пониженное напряжение цепей управления"},
    {0x8026, "ИНВЕРТОР1: Недопустимая температура IGBT"},
    {0x8027, "ИНВЕРТОР1: Недопустимая температура воздуха"},
    {0x8028, "ИНВЕРТОР1: Недопустимая температура C"},
    {0x8029, "ИНВЕРТОР1: Перегрузка по току ключей IGBT"},
    {0x8030, "ИНВЕРТОР1: Недопустимое напряжение DC"},
    {0x8031, "ИНВЕРТОР1: Недопустимый уровень пульсаций DC"},
    {0x8032, "ИНВЕРТОР2: Пониженное напряжение цепей управления"},
    {0x8033, "ИНВЕРТОР2: Недопустимая температура IGBT"},
    {0x8034, "ИНВЕРТОР2: Недопустимая температура воздуха"},
    {0x8035, "ИНВЕРТОР2: Недопустимая температура C"},
    {0x8036, "ИНВЕРТОР2: Перегрузка по току ключей IGBT"},
    {0x8037, "ИНВЕРТОР2: Недопустимое напряжение DC"},
    {0x8038, "ИНВЕРТОР2: Недопустимый уровень пульсаций DC"},
    {0x8039, "ВЫПРЯМИТЕЛЬ: Пониженное напряжение цепей управления"},
    {0x8040, "ВЫПРЯМИТЕЛЬ: Недопустимая температура тиристоров"},
    {0x8041, "ВЫПРЯМИТЕЛЬ: Недопустимая температура воздуха"},
    {0x8042, "ВЫПРЯМИТЕЛЬ: Авария системы охлаждения"},
    {0x8043, "ВЫПРЯМИТЕЛЬ: Перегрузка по выходному току"},
    {0x8044, "ВЫПРЯМИТЕЛЬ: Перегрузка по току тиристоров"},
    {0x8045, "ИЗМЕРИТЕЛЬ: Аппаратная ошибка - требуется ремонт измерителя"},
    {0x8046, "ИЗМЕРИТЕЛЬ: Перегрузка станции по току"},
    {0x8047, "ИЗМЕРИТЕЛЬ: Недопустимая температура"},
};
// Keeps the entry count fixed against accidental edits of the table.
static_assert(std::size(kVocJrnStop) == 62);

// The walk from the oldest slot (head) to the newest (head - 1) of a 255-slot ring.
template <typename Step>
void WalkRing(const THost& host, uint8_t head, Step step) {
  // With head 10 this visits 10..254 and then the second loop visits 0..9; with head 0 only this
  // loop runs. Host.Pump is called once before every slot.
  for (int j = head; j < TJournal0::kSlots; ++j) {
    host.Pump();
    step(j);
  }
  // With head 255 the first loop is empty and this one covers 0..254, because j also stops at
  // kSlots.
  for (int j = 0; j < head && j < TJournal0::kSlots; ++j) {
    host.Pump();
    step(j);
  }
}

}  // namespace

std::span<const TVocJrnStop> TJournal0::VocJrnStop() {
  return kVocJrnStop;
}

// Linear search. Reason 0 and an unknown word both give 0, so the caller gets the fallback name in
// either case.
int TJournal0::FindVocJrnStop(uint32_t reason) {
  for (size_t i = 0; i < std::size(kVocJrnStop); ++i) {
    if (kVocJrnStop[i].Reason == reason) return static_cast<int>(i);
  }
  return 0;
}

bool TJournal0::ParsingEvent(SessionContext& ctx, std::span<const uint8_t> bytes) {
  bool result = true;
  try {
    // Clearing comes before the vocabulary check, so a missing vocabulary leaves an empty journal
    // and still returns true.
    ctx.Journal.Clear();
    // The remembered key positions refer to the journal contents, so they are dropped together
    // with them.
    keys_.Reset();
    if (!dicts_.VocEvent) return true;
    // The head is byte 0. An empty variable throws RangeError here, which the catch turns into
    // false and a report.
    const uint8_t head = static_cast<uint8_t>(ReadLE(bytes, 0, 1));
    // Must run before the walk, because ParseEvent reads only events_.
    FillEvent(bytes);
    WalkRing(ctx.Host, head, [&](int j) { ParseEvent(ctx, events_[static_cast<size_t>(j)]); });
  } catch (const std::exception& e) {
    WriteLog(kParsingEvent + "Exception: " + e.what());
    result = false;
  }
  if (!result) ctx.Host.Report("Ошибка при разборе данных.", "Ошибка");
  return result;
}

// Slot j starts at 1 + 23 * j. For slot 2 the base is 47: Code at 47, Index at 52..53, Before at
// 56..59, After at 60..63 and Clock at 64..69. The bytes at offsets 1..4 and 7..8 are not read.
void TJournal0::FillEvent(std::span<const uint8_t> bytes) {
  struct Field {
    size_t offset, size;
    const char* name;
  };
  static constexpr Field kFields[] = {
      {0, 1, "Code"}, {5, 2, "Index"}, {9, 4, "Befor"}, {13, 4, "After"}, {17, 6, "Clock"}};
  for (int j = 0; j < kSlots; ++j) {
    TParsedEvent& r = events_[static_cast<size_t>(j)];
    // Resetting the slot keeps values from an earlier variable out of a slot that is now cut
    // short.
    r = TParsedEvent{};
    r.Valid = true;
    const size_t base = 1 + kEventSize * static_cast<size_t>(j);
    for (const Field& f : kFields) {
      const size_t pos = base + f.offset;
      // A short variable cuts many fields: test the bounds rather than raise for each.
      if (pos > bytes.size() || bytes.size() - pos < f.size) {
        if (LogActive()) {
          WriteLog(kFillEvent + "Convert " + f.name + " exception: " + RangeError().what());
          WriteLog("               Position=" + std::to_string(j));
        }
        r.Valid = false;
        continue;
      }
      const auto field = bytes.subspan(pos, f.size);
      // Switching on the offset works because each offset in kFields is unique.
      switch (f.offset) {
        case 0:
          r.Code = field[0];
          break;
        case 5:
          r.Index = static_cast<uint16_t>(ReadLE(field, 0, 2));
          break;
        case 9:
          r.Before = ReadLE(field, 0, 4);
          break;
        case 13:
          r.After = ReadLE(field, 0, 4);
          break;
        default:
          std::copy(field.begin(), field.end(), r.Clock.begin());
          break;
      }
    }
  }
}

bool TJournal0::ParseEvent(SessionContext& ctx, const TParsedEvent& record) {
  try {
    // Code 0 marks an empty slot.
    if (!record.Valid || record.Code == 0) return false;
    TEvent* description = dicts_.VocEvent->SeekEvent(static_cast<uint32_t>(record.Code));
    if (!description) {
      WriteLog(kParseEvent + "Событие с кодом " + std::to_string(record.Code) +
               " не описано в словаре событий.");
      return false;
    }
    const TDateTime t = DecDateTime(record.Clock, 5);
    // A zero time marks a clock that could not be decoded, and the record is skipped.
    if (t == 0) return false;

    const TDecoderTexts::TScope scope(texts_, ctx.Events);
    // The event is made in the store before formatting. If formatting fails, it is neither sealed
    // nor added, but the record still counts as handled (true).
    TEventData* event =
        NewJournalEvent(ctx.Events, record.Code, t, keys_.Free(ctx.Journal, t), *description);
    if (Formatting(*event, *description, record)) {
      ctx.Events.Seal(*event);
      ctx.Journal.Add(event->Key, event);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(kParseEvent + "Exception: " + e.what());
    return false;
  }
}

bool TJournal0::Formatting(TEventData& event, const TEvent& description,
                           const TParsedEvent& record) {
  event.Name = description.Name;
  // Without extra values the event carries only its name. The Except flag selects the
  // parameter-change layout.
  if (description.ExCount() == 0) return true;
  return description.Except ? FormattingChangeIndex(event, description, record)
                            : FormattingEx(event, description, record);
}

bool TJournal0::FormattingEx(TEventData& event, const TEvent& description,
                             const TParsedEvent& record) {
  try {
    // The eight data bytes hold Before low byte first at 0..3 and After at 4..7. Extra values are
    // laid out one after another, so widths 2, 2 and 4 sit at 0, 2 and 4.
    std::array<uint8_t, 8> data{};
    const auto before = RawBytes(record.Before), after = RawBytes(record.After);
    std::copy(before.begin(), before.end(), data.begin());
    std::copy(after.begin(), after.end(), data.begin() + 4);

    event.ExData.Create();
    size_t position = 0;
    for (const TExEvent& ex : description.ExEvents) {
      // The type decides the width here, not the extra value's own size.
      const size_t size = static_cast<size_t>(GetSize(ex.Type));
      // A layout that runs past the eight bytes rejects the whole event, and ParseEvent then
      // leaves it out of the journal.
      if (position + size > data.size()) return false;
      // A 64-bit type fills Raw with its low four bytes.
      AddEventValue(event, ex, std::span<const uint8_t>(data).subspan(position, size),
                    dicts_.VocFormat.get(), texts_);
      position += size;
    }
    event.ExData.Sort();
    return true;
  } catch (const std::exception& e) {
    WriteLog(kFormattingEx + "Exception: " + e.what());
    return false;
  }
}

bool TJournal0::FormattingChangeIndex(TEventData& event, const TEvent& description,
                                      const TParsedEvent& record) {
  // Index is a 16-bit unsigned field, so the widened index is never negative.
  const int32_t index = record.Index;
  const std::string prefix =
      "[TJournal0.FormattingChangeIndex] Index=" + std::to_string(index) + " ";
  const TDictIndex* variable = nullptr;
  try {
    event.ExData.Create();
    variable = dicts_.Dictionary ? dicts_.Dictionary->GetDict(index) : nullptr;
    if (!variable) {
      WriteLog(prefix + " Индекс:" + std::to_string(index) + " отсутствует в словаре.");
      return false;
    }
  } catch (const std::exception& e) {
    WriteLog(prefix + "Обработка индекса. Exception: " + e.what());
    return false;
  }
  // The name becomes "Name [VariableName]" before the check below, so even changes shown without
  // values carry the variable's name.
  event.Name = texts_.Text(std::string(event.Name) + " [" + variable->VariableName + "]");
  if (ChangeWithoutValues(*variable)) return true;
  // This version keeps no entry for the index itself.
  const TVocFormat* formats = dicts_.VocFormat.get();
  AddChangeValue(event, description, 1, index, record.Before, *variable, formats, prefix, texts_);
  AddChangeValue(event, description, 2, index, record.After, *variable, formats, prefix, texts_);
  return true;
}

bool TJournal0::ParsingStop(SessionContext& ctx, std::span<const uint8_t> bytes) {
  bool result = true;
  try {
    // Without the event vocabulary, nothing is decoded and the earlier stops stay.
    if (!dicts_.VocEvent) return true;
    // The previous stops go first, so that a damaged journal leaves none behind.
    stops_.clear();
    // An empty variable throws here after stops_ has been cleared, so no stops remain.
    const uint8_t head = static_cast<uint8_t>(ReadLE(bytes, 0, 1));
    WalkRing(ctx.Host, head, [&](int j) {
      // Stop slot j starts at 1 + 38 * j.
      const size_t base = 1 + kStopSize * static_cast<size_t>(j);
      // A record the variable does not hold in full counts as empty.
      if (base <= bytes.size() && bytes.size() - base >= kStopSize) {
        StopStep(bytes.subspan(base, kStopSize));
      }
    });
  } catch (const std::exception& e) {
    WriteLog(kParsingStop + "Exception: " + e.what());
    result = false;
  }
  if (!result) ctx.Host.Report("Ошибка при разборе данных.", "Ошибка");
  return result;
}

// The record holds the reason word at 0..3, the value as a float at 4..7 and the clock at 32..37.
// The full 38 bytes are guaranteed by ParsingStop.
void TJournal0::StopStep(std::span<const uint8_t> record) {
  uint32_t reason = ReadLE(record, 0, 4);
  if (reason > kAlarmFlag) reason -= kAlarmFlag;
  if (reason == 0) return;
  TJrnStop stop;
  // The code numbers the lowest set bit: reason 0x4 gives 0x8002, and 0x40000000 gives 0x801E.
  stop.Code = 0x8000 + std::countr_zero(reason);
  stop.Time = DecDateTime(record.subspan(32, 6), 5);
  if (reason != kManualStop) {
    stop.Name = kVocJrnStop[FindVocJrnStop(reason)].Name;
    stop.Value = std::bit_cast<float>(ReadLE(record, 4, 4));
  }
  stops_.push_back(std::move(stop));
}

// Runs over the journal built by ParsingEvent and the stops_ built by ParsingStop. Each red event
// takes the first stop of the same moment. A manual stop, with its empty name, ends the search but
// leaves the name unchanged.
void TJournal0::DecodeErrorMsg(SessionContext& ctx) {
  try {
    for (int i = 0; i < ctx.Journal.Count(); ++i) {
      TEventData* event = ctx.Journal.GetEvent(i);
      if (!event || event->Name.empty() || event->Color != kPureRed) continue;
      for (const TJrnStop& stop : stops_) {
        if (!SameMoment(stop.Time, event->DateTime)) continue;
        if (!stop.Name.empty()) {
          // A value of 12.5 is written as "   12.50" after the stop name in brackets.
          event->Name = ctx.Events.Text(Format("%s:[%s] %8.2f", std::string(event->Name).c_str(),
                                               stop.Name.c_str(), static_cast<double>(stop.Value)));
        }
        break;
      }
    }
  } catch (const std::exception& e) {
    WriteLog(kDecodeErrorMsg + e.what());
  }
}

bool TJournal0::ParsingWork(SessionContext& ctx, int /*which*/, std::span<const uint8_t> bytes) {
  try {
    // The counters are reset first. A variable of 10 bytes sets WorkTime, then throws on IdleTime
    // (bytes 8..11), so the call returns false with WorkTime kept. Bytes 0..3 are not read.
    ctx.Journal.ResetWork();
    ctx.Journal.WorkTime = ReadLE(bytes, 4, 4);
    ctx.Journal.IdleTime = ReadLE(bytes, 8, 4);
    ctx.Journal.StartCount = ReadLE(bytes, 12, 4);
    return true;
  } catch (const std::exception& e) {
    WriteLog(kParsingWork + "Exception: " + e.what());
    return false;
  }
}

}  // namespace kalmet
