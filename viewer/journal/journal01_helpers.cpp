/*
 * Helpers shared by the version-0 and version-1 decoders. ReadLE is a bounded read that throws
 * RangeError, and TEventKeys gives each event stamp a free time key in the journal.
 * NewJournalEvent creates an event carrying the description's colour and stop value, and the two
 * Add functions append formatted extra values to an event's ExData.
 */
#include "journal/journal01_helpers.h"

#include <algorithm>
#include <bit>

#include "common/little_endian.h"
#include "dictionaries/dictionary.h"
#include "dictionaries/voc_event.h"
#include "dictionaries/voc_format.h"
#include "session/delphi_text.h"
#include "session/file_log.h"

namespace kalmet {

uint32_t ReadLE(std::span<const uint8_t> bytes, size_t pos, size_t n) {
  uint64_t v = 0;
  // More than four bytes is refused because the result is 32-bit.
  if (n > 4 || !ReadLittleEndian(bytes, pos, n, v)) throw RangeError();
  return static_cast<uint32_t>(v);
}

TEventKey TEventKeys::Free(const TJournalCollection& journal, TDateTime t) {
  auto key = [t](int n) { return TEventKey::Time(t + n * kOneMillisecond); };
  // Stamps are told apart by the bit pattern of t, so only bitwise equal times share a counter.
  int& next = next_[std::bit_cast<uint64_t>(t)];
  // Every key below the remembered one was taken then and still is, unless the journal
  // was emptied since.
  if (next <= 1 || !journal.Find(key(next - 1))) next = 1;
  // Each candidate tried is a key the journal holds, so this ends within Count() + 1.
  for (;; ++next) {
    // Three events at stamp t get t+1 ms, t+2 ms and t+3 ms. On the third call, next is 3 and
    // key(2) is found, so the search starts at 3 and leaves next at 4.
    const TEventKey candidate = key(next);
    if (!journal.Find(candidate)) {
      ++next;
      return candidate;
    }
  }
}

TEventData* NewJournalEvent(TEventStore& store, uint32_t code, TDateTime t, TEventKey key,
                            TEvent& description) {
  TEventData* event = store.NewEvent(0.0f);
  event->Code = code;
  // The time is always t + 1 ms, whichever key Free chose.
  event->DateTime = t + kOneMillisecond;
  event->Key = key;
  event->Color = description.Color;
  event->Stop = description.Stop;
  // The description itself is modified, which is why it is taken by non-const reference.
  if (description.Stop == 1) ++description.Counter;
  return event;
}

void AddEventValue(TEventData& event, const TExEvent& ex, std::span<const uint8_t> bytes,
                   const TVocFormat* formats, const TDecoderTexts& texts) {
  std::array<uint8_t, 4> raw{};
  // At most four bytes are copied and the rest stay 0. Two bytes {0x34, 0x12} give the word
  // 0x1234, while an eight-byte value keeps only its low four.
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), raw.size()), raw.begin());
  // Without a format vocabulary the text is "?".
  const std::string_view text =
      formats ? texts.Text(formats->FormattingEvent(ex.VFormat, ex.Type, RawWord(raw), event.Code))
              : "?";
  event.ExData.Add(TExData(ex.Name, text, raw, ex.Ed, static_cast<uint32_t>(ex.Num)));
}

bool ChangeWithoutValues(const TDictIndex& variable) {
  return SameText(variable.VariableFormat, "FORMAT_S") || variable.IgnoreEvent3;
}

void AddChangeValue(TEventData& event, const TEvent& description, int which, int32_t index,
                    uint32_t value, const TDictIndex& variable, const TVocFormat* formats,
                    const std::string& prefix, const TDecoderTexts& texts) {
  try {
    std::string_view name, text;
    uint32_t number = 0;
    if (const TExEvent* ex = description.ExEvent(which)) {
      name = ex->Name;
      number = static_cast<uint32_t>(ex->Num);
      text = formats ? texts.Text(formats->FormattingIndex(index, TRawValue(value))) : "?";
    } else {
      name = "???????";
      number = static_cast<uint32_t>(which);
      // The value 255 is shown as "0xff".
      text = texts.Text(Format("0x%x", value));
    }
    event.ExData.Add(TExData(name, text, RawBytes(value), variable.VariableEd, number));
  } catch (const std::exception& e) {
    WriteLog(prefix +
             (which == 1 ? "Обработка Befor. Exception: " : "Обработка After. Exception: ") +
             e.what());
  }
}

}  // namespace kalmet
