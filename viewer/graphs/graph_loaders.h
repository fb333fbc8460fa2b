// The loaders of the 5-minute graphs (version 0) and the archive graphs (version 1): each
// turns one controller variable into graph samples of slGraph, one channel value per
// sample. Every read stays within the variable's value.
#pragma once

#include <cstdint>
#include <span>

#include "session/date_time.h"

namespace kalmet {
class SessionContext;
}

namespace kalmet::graphs {

// 5-minute kinds 1 U, 2 I, 3 Cos, 4 T, 5 P: 288 records of a valid flag and the minimum,
// maximum and mean over the interval ending at 00:05, 00:10, ... 24:00 of the read-out's
// day, stored up to the read-out. A value shorter than 288 records treats the records
// past its end as invalid. False (after one message box) when a store failed.
bool Graphic5(SessionContext& ctx, int kind, int quality, std::span<const uint8_t> data,
              TDateTime time);

// Archive slots 1 to 15: 10-byte records of a single and six clock bytes; a record cut
// off by the end of the value is dropped. quality and time are not used.
bool ParsingGraphicArchive(SessionContext& ctx, int slot, int quality,
                           std::span<const uint8_t> data, TDateTime time);

// The value index of the minimum, maximum and mean of a 5-minute kind and its upper bound;
// false for a kind outside 1 to 5.
struct TFiveMinuteChannel {
  int MinIndex, MaxIndex, MidIndex;
  float UpperBound;
};
bool FiveMinuteChannel(int kind, TFiveMinuteChannel& out);

// The valid range of an archive slot (1 to 15); false for other slots (no range test).
bool ArchiveRange(int slot, float& low, float& high);

}  // namespace kalmet::graphs
