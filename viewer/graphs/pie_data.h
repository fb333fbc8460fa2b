// The content of the work/idle pie: its slices (name, value, colour), how the marks and the
// legend read, and the title with the number of motor starts. Filled from the journal
// collection's counters and the event descriptions' stop counters; the pie widget only
// paints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalmet {
class SessionContext;
struct TDictionaries;
}  // namespace kalmet

namespace kalmet::graphs {

// The radio group's items, in their order.
enum class TPieKind { Work = 0, Stops = 1 };

struct TPieSlice {
  std::string Name;
  double Value = 0;
  uint32_t Color = 0;  // 0xRRGGBB
};

struct TPieData {
  TPieKind Kind = TPieKind::Work;
  std::vector<TPieSlice> Slices;
  // Marks show each slice's share in percent (work kind) or its value (stops kind).
  bool MarksPercent = true;
  // The legend puts the share in percent before each name (stops kind).
  bool LegendPercent = false;
  // "Кол-во пусков двигателя: N", empty when there were no starts.
  std::string Title;

  double Total() const;
  // Share of slice i in percent (0 when the total is 0).
  double Percent(size_t i) const;
};

// Work slice blue, idle slice red.
inline constexpr uint32_t kPieWorkColor = 0x0000FF;
inline constexpr uint32_t kPieIdleColor = 0xFF0000;

// The colour a stop-reason slice takes by its position: a fixed palette of distinct hues,
// repeated when there are more reasons than colours.
uint32_t PieAutoColor(size_t index);

// The motor stops of one reason: an event description and the stops it counted.
struct TStopCount {
  std::string Name;
  int64_t Count = 0;
};

// The session's stops by reason, counted once for every consumer (the pie's stop slices,
// the fleet summary): the stop counters of the event descriptions of the session's
// protocol (the event vocabulary below protocol 2, the controller event vocabulary at 2),
// in the vocabulary's order; descriptions that counted no stop are left out.
std::vector<TStopCount> StopsByReason(const SessionContext& ctx, const TDictionaries& dicts);

// Removes every slice (the title stays: the open sets it).
void ClearPie(TPieData& pie);
// The working and idle time, rendered by the format of the work journal variable.
void FillPieWork(TPieData& pie, const SessionContext& ctx, const TDictionaries& dicts);
// One slice per reason of StopsByReason.
void FillPieStops(TPieData& pie, const SessionContext& ctx, const TDictionaries& dicts);
// The title after an open.
std::string PieTitle(const SessionContext& ctx);

// The pie of one kind with its title, as the window shows it after an open.
TPieData FillPie(TPieKind kind, const SessionContext& ctx, const TDictionaries& dicts);

}  // namespace kalmet::graphs
