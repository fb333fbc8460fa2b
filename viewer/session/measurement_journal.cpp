/*
 * Decodes the measurement journal of a ".Z5K" session into events. ReadMeasurementJournal opens
 * the file through Quorvo, pulls fixed-size slices until the library stops returning QV_OK, and
 * hands each slice to MeasurementEvent. MeasurementEvent reads the slice number, time and flags
 * word, then walks kValues to set each numbered value. QV_Create, QV_ReadNextSlice and QV_Close
 * take no handle, so one call opens, drains and closes the library in that order.
 */
#include "session/measurement_journal.h"

#include <quorvo.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/little_endian.h"
#include "session/conversions.h"
#include "session/date_time.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_error.h"

namespace kalmet {
namespace {

// The local slice buffer has this size; if it were smaller than the library's slice,
// QV_ReadNextSlice would write past it.
static_assert(kMeasurementSliceSize == QUORVO_SLICE_SIZE);

enum class Field { kU8, kU16, kF32 };

// One row of the decoding table: where value `number` sits in the slice, how wide it is, and which
// flag bit gates it.
struct SliceValue {
  int number;  // value number 1-27
  size_t offset;
  Field type;
  int flagBit;  // -1: always present
};

// Values 1-19 are always read and 21-27 are gated by bits 2-8; value 20 has no row because it
// comes from flag bits 0-1. The offsets leave gaps: value 4 is a byte at 14 and value 5 starts at
// 16, so byte 15 is never read.
constexpr SliceValue kValues[] = {
    {1, 8, Field::kU16, -1},   {2, 10, Field::kU16, -1},  {3, 12, Field::kU16, -1},
    {4, 14, Field::kU8, -1},   {5, 16, Field::kU16, -1},  {6, 20, Field::kF32, -1},
    {7, 24, Field::kU16, -1},  {8, 26, Field::kU16, -1},  {9, 28, Field::kU16, -1},
    {10, 30, Field::kU8, -1},  {11, 32, Field::kF32, -1}, {12, 36, Field::kF32, -1},
    {13, 40, Field::kF32, -1}, {14, 44, Field::kU8, -1},  {15, 48, Field::kF32, -1},
    {16, 52, Field::kF32, -1}, {17, 56, Field::kF32, -1}, {18, 60, Field::kU8, -1},
    {19, 64, Field::kF32, -1}, {21, 70, Field::kU16, 2},  {22, 72, Field::kF32, 3},
    {23, 76, Field::kU8, 4},   {24, 80, Field::kF32, 5},  {25, 84, Field::kU8, 6},
    {26, 88, Field::kF32, 7},  {27, 92, Field::kF32, 8},
};
constexpr size_t kFlagsOffset = 68;

using TSlice = std::span<const uint8_t, kMeasurementSliceSize>;

// U8 and U16 fields widen exactly to float; an F32 field keeps its stored bit pattern.
float FieldValue(TSlice slice, size_t offset, Field type) {
  switch (type) {
    case Field::kU8:
      return slice[offset];
    case Field::kU16:
      return LittleEndian<uint16_t>(slice, offset);
    case Field::kF32: {
      const uint32_t bits = LittleEndian<uint32_t>(slice, offset);
      float f;
      // memcpy reinterprets the bits without breaking the aliasing rules.
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
  }
  // Reached only for a value outside the three enumerators.
  return 0;
}

}  // namespace

std::unique_ptr<TEventData> MeasurementEvent(
    std::span<const uint8_t, kMeasurementSliceSize> slice) {
  auto event = std::make_unique<TEventData>();
  // The number serves as both Id and key, so two slices with the same number get equal keys.
  const uint32_t number = LittleEndian<uint32_t>(slice, 0);
  event->Id = number;
  event->Key = TEventKey::Record(number);
  event->DateTime = UnixToDateTime(LittleEndian<uint32_t>(slice, 4));
  event->GraphPoint = 1;
  const uint16_t flags = LittleEndian<uint16_t>(slice, kFlagsOffset);
  for (const SliceValue& v : kValues) {
    // Example: flags 0x0014 sets bits 2 and 4, so value 21 is read, value 22 becomes NaN and value
    // 23 is read.
    const bool present = v.flagBit < 0 || (flags >> v.flagBit & 1) != 0;
    event->SetValue(v.number, present ? FieldValue(slice, v.offset, v.type)
                                      : std::numeric_limits<float>::quiet_NaN());
  }
  const int rotation = flags & 3;
  // Bits 0-1 give 0, 1 or 2 as they are, while 3 becomes -1; for flags 0x0014 the value is 0.
  event->SetValue(20, rotation == 3 ? -1.0f : static_cast<float>(rotation));
  return event;
}

int ReadMeasurementJournal(const std::string& fileName, TEventList& target, bool* cut) {
  if (cut) *cut = false;
  // The throw comes before the guard exists, so a failed open never reaches QV_Close.
  if (QV_Create(fileName.c_str()) != QV_OK) throw TSessionError("Ошибка открытия библиотеки");
  // Closes the library on the normal return and also when MeasurementEvent or target.Add throws.
  struct CloseGuard {
    ~CloseGuard() { QV_Close(); }
  } guard;
  int count = 0;
  uint8_t slice[kMeasurementSliceSize];
  int32_t rc;
  while ((rc = QV_ReadNextSlice(slice)) == QV_OK) {
    auto event = MeasurementEvent(std::span<const uint8_t, kMeasurementSliceSize>(slice));
    // The key is copied first because the event is moved in the next call.
    const TEventKey key = event->Key;
    target.Add(key, std::move(event));
    ++count;
  }
  if (rc != QV_END) {
    // The file ends (or could not be read) before the journal does.
    WriteLog(
        Format("[ReadMeasurementJournal] Журнал измерений обрывается (код %d), "
               "прочитано срезов: %d",
               rc, count));
    // The slices read before the cut stay in target, and their count is still returned.
    if (cut) *cut = true;
  }
  return count;
}

}  // namespace kalmet
