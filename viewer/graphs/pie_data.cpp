/*
 * Builds the pie chart's data from the session journal's work, idle and start counters and from
 * the stop counters of the protocol's event vocabulary. FillPie sets the title first; a fill
 * routine then clears the slices, sets the kind and label flags and appends slices. Durations go
 * through the dictionaries' format vocabulary when it is loaded.
 */
#include "graphs/pie_data.h"

#include <array>
#include <exception>

#include "dictionaries/dictionaries.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// The variable whose format renders the work journal's durations.
constexpr int32_t kWorkJournalVariable = 1016;

std::string Duration(const TDictionaries& dicts, uint32_t seconds, const char* function) {
  // Without a format vocabulary the raw seconds are printed. A formatting exception is logged
  // under the caller's name, and the slice then reads "?" instead of aborting the fill.
  if (!dicts.VocFormat) return std::to_string(seconds);
  try {
    return dicts.VocFormat->FormattingIndex(kWorkJournalVariable, TRawValue(seconds));
  } catch (const std::exception& e) {
    WriteLog(std::string("[") + function + "] Exception: " + e.what());
    return "?";
  }
}

}  // namespace

double TPieData::Total() const {
  double total = 0;
  for (const TPieSlice& s : Slices) total += s.Value;
  return total;
}

double TPieData::Percent(size_t i) const {
  const double total = Total();
  // Slices of 30 and 10 give Percent(0) = 75; an index past the end or a zero total gives 0 rather
  // than dividing by zero.
  return i < Slices.size() && total > 0 ? Slices[i].Value * 100.0 / total : 0.0;
}

uint32_t PieAutoColor(size_t index) {
  // Distinct, print-safe hues; neighbours differ in hue and lightness.
  static constexpr std::array<uint32_t, 16> kPalette = {
      0xD62728, 0x2CA02C, 0xFF7F0E, 0x1F77B4, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF,
      0xBCBD22, 0x7F7F7F, 0xAEC7E8, 0xFFBB78, 0x98DF8A, 0xFF9896, 0xC5B0D5, 0xC49C94};
  // The palette repeats: index 17 takes the same colour as index 1.
  return kPalette[index % kPalette.size()];
}

void ClearPie(TPieData& pie) {
  pie.Slices.clear();
}

void FillPieWork(TPieData& pie, const SessionContext& ctx, const TDictionaries& dicts) {
  ClearPie(pie);
  pie.Kind = TPieKind::Work;
  pie.MarksPercent = true;
  pie.LegendPercent = false;
  const uint32_t work = ctx.Journal.WorkTime, idle = ctx.Journal.IdleTime;
  pie.Slices.push_back(
      {"Работа: " + Duration(dicts, work, "FillPieWork"), double(work), kPieWorkColor});
  // The work slice is always added, even at zero; the idle slice only when there was idle time.
  if (idle == 0) return;
  pie.Slices.push_back(
      {"Простой: " + Duration(dicts, idle, "FillPieWork"), double(idle), kPieIdleColor});
}

std::vector<TStopCount> StopsByReason(const SessionContext& ctx, const TDictionaries& dicts) {
  const TEventVocabulary* vocabulary = nullptr;
  // Protocols above 2 get no vocabulary, so the list comes back empty.
  if (ctx.iProtocol < 2) {
    vocabulary = dicts.VocEvent.get();
  } else if (ctx.iProtocol == 2) {
    vocabulary = dicts.KsuVocEvent.get();
  }
  std::vector<TStopCount> stops;
  if (!vocabulary) return stops;
  for (int i = 0; i < vocabulary->Count(); ++i) {
    const TEvent* e = vocabulary->At(i);
    // Null entries and descriptions with a zero counter are skipped.
    if (e && e->Counter != 0) stops.push_back({e->Name, e->Counter});
  }
  return stops;
}

void FillPieStops(TPieData& pie, const SessionContext& ctx, const TDictionaries& dicts) {
  ClearPie(pie);
  pie.Kind = TPieKind::Stops;
  pie.MarksPercent = false;
  pie.LegendPercent = true;
  for (const TStopCount& stop : StopsByReason(ctx, dicts)) {
    pie.Slices.push_back({stop.Name, double(stop.Count), PieAutoColor(pie.Slices.size())});
  }
}

std::string PieTitle(const SessionContext& ctx) {
  if (ctx.Journal.StartCount == 0) return {};
  // Unsigned: a counter above 2^31 must not read negative.
  return Format("%s: %u", "Кол-во пусков двигателя", static_cast<unsigned>(ctx.Journal.StartCount));
}

TPieData FillPie(TPieKind kind, const SessionContext& ctx, const TDictionaries& dicts) {
  TPieData pie;
  pie.Title = PieTitle(ctx);
  if (kind == TPieKind::Stops) {
    FillPieStops(pie, ctx, dicts);
  } else {
    FillPieWork(pie, ctx, dicts);
  }
  return pie;
}

}  // namespace kalmet::graphs
