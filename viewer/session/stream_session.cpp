#include "session/stream_session.h"

#include <array>

#include "common/little_endian.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_error.h"

namespace kalmet {
namespace {

constexpr size_t kPieceSize = 1024;
constexpr uint32_t kPumpEvery = 8192;

bool KnownVariable(const TKnownVariable& known, int32_t id) {
  for (int32_t v : kSessionVariables) {
    if (v == id) return true;
  }
  return known && known(id);
}

// A stream has no header or check, so any bytes read as a few records: random bytes give
// records of random numbers and lengths until one runs past the end. A read-out names
// the controller's version (variables 10315 and 10316, also for version 0); one cut
// before them holds only variables the program knows. Anything else is no session.
// Empty when the table looks like a session, else why not.
std::string ForeignStreamCause(const TKnownVariable& known, const TInputTable& table) {
  if (table.Find(10315) && table.Find(10316)) return {};
  for (int i = 0; i < table.Count(); ++i) {
    const int32_t id = table.Object(i)->Id;
    if (!KnownVariable(known, id)) {
      return Format(
          "Это не файл сеанса: в нём нет версии контроллера, а переменной %d нет "
          "в словаре",
          id);
    }
  }
  return {};
}

}  // namespace

bool ReadValueRecords(TByteStream& stream, TInputTable& table, TimeT2ArrayFn timeT2Array,
                      const std::function<void()>& pump) {
  try {
    for (uint32_t n = 1;; ++n) {
      if (pump && n % kPumpEvery == 0) pump();
      uint8_t number[2];
      if (stream.Read(number, 2) < 2) return true;
      const uint16_t id = LittleEndian<uint16_t>(number, 0);
      if (id == 0) continue;  // a 2-byte filler
      // Array index, quality, time stamp, data length.
      uint8_t head[8];
      stream.ReadBuffer(head, sizeof head);
      std::array<uint8_t, 6> clock{};
      timeT2Array(LittleEndian<uint32_t>(head, 2), clock.data(), 5);
      const TDateTime time = HexDateTime(clock, 5);
      const uint16_t length = LittleEndian<uint16_t>(head, 6);
      // The data is read only once it is known to be there, straight into the table.
      if (length > stream.Remaining()) throw TStreamReadError();
      table.Add(id, head[0], head[1], time, length, [&stream, length](uint8_t* data) {
        for (size_t done = 0; done < length; done += kPieceSize) {
          const size_t piece = length - done < kPieceSize ? length - done : kPieceSize;
          stream.ReadBuffer(data + done, piece);
        }
      });
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("[xmlLoad] Exception: ") + e.what());
    return false;
  }
}

bool ReadValueStream(SessionContext& ctx, TByteStream& stream) {
  ctx.slInputData.ClearValues();
  std::unique_ptr<TChronelBinding> chronel;
  try {
    chronel = TChronelBinding::Bind(ctx);
  } catch (const TFatalError&) {
    throw;
  } catch (const std::exception& e) {
    WriteLog(std::string("Exception: ") + e.what());
    return false;
  }
  return ReadValueRecords(stream, ctx.slInputData, chronel->TimeT2Array(),
                          ctx.Host.ProcessMessages);
}

std::string StreamSessionTitle(const SessionContext& ctx) {
  return "Kalmet. Просмотр файлов сеансов.  " + ctx.sSessionTime +
         " Месторождение: " + ctx.sFieldName + ",  Куст: " + ctx.sClusterName +
         ",  Скважина: " + ctx.sWellName;
}

bool LoadStreamSession(SessionContext& ctx, TByteStream& stream, const TKnownVariable& known) {
  ctx.ListEventsClear();
  ctx.ClearJrn();
  const bool whole = ReadValueStream(ctx, stream);
  const TInputTable& table = ctx.slInputData;
  ctx.Load.ValuesRead = table.Count();
  ctx.Load.ValuesCut = !whole;
  if (table.Count() == 0) {
    // Nothing to show: an empty or foreign file is not taken for an empty session.
    ctx.Load.Cause = whole ? "Это не файл сеанса: в нём нет ни одной записи"
                           : "Это не файл сеанса: данные обрываются в первой же записи";
    return false;
  }
  if (std::string cause = ForeignStreamCause(known, table); !cause.empty()) {
    ctx.Load.Cause = std::move(cause);
    return false;
  }
  ctx.sFieldName.clear();
  ctx.sClusterName = ConvertToStr(table.GetValueData(63));
  ctx.sWellName = ConvertToStr(table.GetValueData(62));
  ctx.sSessionTime = DateTimeToStr(table.GetValueTime(9401));
  ctx.sReadoutTime = ctx.sSessionTime;
  ctx.iVersionMajor = table.GetValueWord(10315);
  ctx.iVersionMinor = table.GetValueWord(10316);
  ctx.sSoftwareVersion =
      Format("%d.%d.%d", ctx.iVersionMajor, ctx.iVersionMinor, table.GetValueWord(10317));
  ctx.sTitle = StreamSessionTitle(ctx);
  ctx.Host.Title(ctx.sTitle);
  return true;
}

}  // namespace kalmet
