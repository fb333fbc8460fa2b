// The binary session stream (".Z4K" files and the data section of ".Z5K" containers):
// records of variable number, array index, quality, time stamp, length and data.
#pragma once

#include <cstdint>
#include <functional>

#include "session/byte_stream.h"
#include "session/chronel_binding.h"
#include "session/input_table.h"
#include "session/session_context.h"

namespace kalmet {

// Whether the variable dictionary describes a variable number: the stream reader's test of
// bytes that are no session. The one thing the readers ask of a higher layer, passed in by
// whoever reads the file (the engine passes its dictionary's); empty: no variable is known
// beyond those the reader takes the session's names, time and version from.
using TKnownVariable = std::function<bool(int32_t id)>;

// The variables the reader itself takes the session's names, time, version and protocol
// from: a stream of these alone may be a session whatever the dictionary.
inline constexpr int32_t kSessionVariables[] = {62, 63, 9401, 10315, 10316, 10317, 16370};

// Appends the records from the stream's position to its end to the table, converting
// time stamps with timeT2Array. True when the stream ended cleanly; on a damaged record
// logs "[xmlLoad] Exception: " + cause and returns false, keeping the records before it.
// pump (may be empty) runs every few thousand records.
bool ReadValueRecords(TByteStream& stream, TInputTable& table, TimeT2ArrayFn timeT2Array,
                      const std::function<void()>& pump = nullptr);

// Empties the table, binds Chronel for the call and fills the table from the stream.
// A missing Chronel raises TFatalError (after the user was told).
bool ReadValueStream(SessionContext& ctx, TByteStream& stream);

// The whole session load from a stream positioned at its first record: clears the
// session, reads the values, sets the globals from variables 62, 63, 9401, 10315-10317
// and sets the title (the parsers are the caller's next step). Records
// ctx.Load.ValuesRead and ValuesCut (a stream that ends inside a record keeps the records
// before it). False, with ctx.Load.Cause, when not one record could be read or the
// records are no session (no controller version and a variable that known does not
// know: bytes of another kind); raises only TFatalError.
bool LoadStreamSession(SessionContext& ctx, TByteStream& stream, const TKnownVariable& known = {});

// The window title of a binary session.
std::string StreamSessionTitle(const SessionContext& ctx);

}  // namespace kalmet
