/*
 * Loads a session file into ctx: a Z4K file is read as one stream directly, while a Z5K file is
 * first unpacked into a memory stream and, once values were read, its measurement journal is read
 * again from the file name.
 */
#include "session/binary_session.h"

#include "session/file_stream.h"
#include "session/measurement_journal.h"
#include "session/memory_stream.h"
#include "session/stream_session.h"
#include "session/z5k_container.h"

namespace kalmet {

bool LoadZ4KSession(SessionContext& ctx, const std::string& fileName, const TKnownVariable& known) {
  bool result;
  {
    TFileStream file(fileName);
    result = LoadStreamSession(ctx, file, known);
  }
  ctx.bZ5K = false;
  return result;
}

bool LoadZ5KSession(SessionContext& ctx, const std::string& fileName, int* slices,
                    const TKnownVariable& known) {
  bool result, whole;
  {
    TFileStream file(fileName);
    TMemoryStream body;
    whole = UnpackZ5K(file, body);
    result = LoadStreamSession(ctx, body, known);
  }
  if (!whole) ctx.Load.ValuesCut = true;
  ctx.bZ5K = true;
  if (slices) *slices = 0;
  // Without values there is no session to add the measurements to.
  if (!result) return false;
  bool cut = false;
  const int count = ReadMeasurementJournal(fileName, ctx.slMeasurement, &cut);
  ctx.Load.Slices = count;
  ctx.Load.SlicesCut = cut;
  if (slices) *slices = count;
  return result;
}

}  // namespace kalmet
