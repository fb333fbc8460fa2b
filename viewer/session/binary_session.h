// Opening binary session files the way the open-session method does: a ".Z4K" file is
// read as one value stream; a ".Z5K" container is unpacked, its stream read, and then
// its measurement journal read into slMeasurement.
#pragma once

#include <string>

#include "session/session_context.h"
#include "session/stream_session.h"

namespace kalmet {

// Loads a ".Z4K" file; bZ5K := false. known: as for LoadStreamSession. Raises
// TSessionError when the file cannot be opened and TFatalError when Chronel is missing.
bool LoadZ4KSession(SessionContext& ctx, const std::string& fileName,
                    const TKnownVariable& known = {});

// Loads a ".Z5K" file; the measurement journal is read when the stream gave values;
// bZ5K := true. A data section cut by the file's end is read as far as it goes
// (ctx.Load.ValuesCut); a cut measurement section keeps its whole slices
// (ctx.Load.SlicesCut). slices (optional) receives the number of measurement slices read;
// known: as for LoadStreamSession. Raises TSessionError with the container's or Quorvo's
// message, or when the file cannot be opened, and TFatalError when Chronel is missing.
bool LoadZ5KSession(SessionContext& ctx, const std::string& fileName, int* slices = nullptr,
                    const TKnownVariable& known = {});

}  // namespace kalmet
