/*
 * Turns a trace variable into time-keyed events. The walk skips the first code-width bytes and
 * then reads fixed records: a 1- or 2-byte little-endian code followed by 9 bytes holding a 2-byte
 * index, a priority byte and a 6-byte date. Each record with a nonzero code and a nonzero date
 * becomes one event in the session store. The event is named by TraceName and added to slTrasser
 * under its time key.
 */
#include "journal/jrn_trasser.h"

#include "dictionaries/dictionaries.h"
#include "journal/journal01_helpers.h"
#include "session/conversions.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

// The record's name: the description's own, or a text made in the store.
std::string_view TraceName(TEventStore& store, const TDictionaries& dicts, uint32_t code,
                           uint32_t index, uint32_t priority) {
  // The store makes the text for an unknown code, or for any code when the event dictionary is
  // absent.
  const TEvent* description = dicts.VocEvent ? dicts.VocEvent->SeekEvent(code) : nullptr;
  if (!description) return store.Text(Format("Неизвестное событие [Код: 0x%x]", code));
  const std::string& name = description->Name;
  if (code == 32) return store.Text(name + "  [" + std::to_string(index) + "]");
  if (code >= 96 && code <= 98) {
    // For codes 96 to 98 the index names a dictionary variable; when it is not found, its hex
    // value is shown in its place.
    const TDictIndex* variable = dicts.Dictionary->GetDict(static_cast<int32_t>(index));
    return store.Text(name + "  Индекс = " + std::to_string(index) + " [" +
                      (variable ? variable->VariableName : Format("[0x%x]", index)) + "]");
  }
  if (code >= 114 && code <= 117) {
    return store.Text(name + "  Приоритет: " + std::to_string(priority));
  }
  // Other codes take the description's name as it is, with no text made in the store.
  return name;
}

}  // namespace

bool JrnTrasser(SessionContext& ctx, const TDictionaries& dicts, int codeWidth,
                std::span<const uint8_t> bytes) {
  if (!dicts.Dictionary) {
    WriteLog("Словарь не определен.");
    return false;
  }
  try {
    // Any width other than 2 is read as 1. For example, width 2 gives 11-byte records, so a
    // 24-byte variable yields records at offsets 2 and 13, and the walk stops at 24.
    const size_t w = codeWidth == 2 ? 2 : 1;
    const size_t recordSize = w + 9;
    size_t position = w;
    // The walk goes on while more than two bytes follow the position.
    while (position + 3 < bytes.size()) {
      ctx.Host.Pump();
      // A last record cut short by the end of the variable is dropped.
      if (bytes.size() - position < recordSize) break;
      const uint32_t code = ReadLE(bytes, position, w);
      position += w;
      // A zero code still takes up its 9 body bytes, so the walk stays aligned.
      if (code == 0) {
        position += 9;
        continue;
      }
      const uint32_t index = ReadLE(bytes, position, 2);
      const uint32_t priority = bytes[position + 2];
      const TDateTime t = DecDateTime(bytes.subspan(position + 3, 6), 5);
      position += 9;
      // A zero date drops the record; the position has already moved past it.
      if (t == 0) continue;

      TEventData* record = ctx.Events.NewEvent(0.0f);
      record->DateTime = t + kOneMillisecond;
      // The key is built from the shifted time, so the key and DateTime agree.
      record->Key = TEventKey::Time(record->DateTime);
      record->Name = TraceName(ctx.Events, dicts, code, index, priority);
      ctx.slTrasser.Add(record->Key, record);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[JrnTrasser] Exception: ") + e.what());
    return false;
  }
}

}  // namespace kalmet
