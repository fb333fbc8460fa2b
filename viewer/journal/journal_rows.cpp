/*
 * Builds the journal view out of the session's lists. BuildJournal runs first and merges the
 * journal collection with slGraph by key, or with the measurement slices by time for a ".Z5K"
 * session, into slJournal. TJournalRows::Build then picks pointers from slJournal or the
 * collection by mode, order and key bounds into built_ and rows_. Cells are formatted only when
 * asked, in the layout the session selects. Search folds texts with FoldText and runs over built_,
 * while ShowOnly and ShowAll narrow or restore rows_ from built_.
 */
#include "journal/journal_rows.h"

#include <algorithm>
#include <cmath>

#include "dictionaries/format_mask.h"
#include "session/date_time.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

// Index 0 is the time column and 1..27 are the sample values, which is the range SampleCell
// accepts for this layout; index 20 is kRotationColumn.
const char* const kMeasurementCaptions[] = {
    "Время",       "Uab,В",    "Ubc,В",   "Uca,В",       "Дисб.Uвх,%", "Udc,В",    "Idc,A",
    "Uuv,В",       "Uvw,В",    "Uwu,В",   "Дисб.Uвых,%", "Iu,А",       "Iv,А",     "Iw,А",
    "Дисб.Iвых,%", "Pa,кВт",   "Ps,кВА",  "Cos",         "Загр.ПЭД,%", "F,Гц",     "Вращ",
    "Rиз,кОм",     "Pпэд,атм", "Tпэд,°C", "Pжид,атм",    "Tжид,°C",    "Виб.XY,g", "Виб.Z,g"};
// Twelve captions, so protocol-0 value columns run 1..11, matching kProtocol0Formats entry for
// entry.
const char* const kProtocol0Captions[] = {"Время",      "Uab(max), В", "Uab(ср.), В", "Uab(min), В",
                                          "Ia(max), А", "Ia(ср.), А",  "Ia(min), А",  "Cos(max), ",
                                          "Cos(ср.), ", "Cos(min), ",  "Tдвиг, °C",   "Pдвиг, МПа"};
// Sixteen captions (value columns 1..15); protocol 2 has the same count and shares
// kProtocol1Formats.
const char* const kProtocol1Captions[] = {
    "Время",   "Uab,В",  "Ubc,В",  "Uca,В",   "Ia, А",  "Ib, А",   "Ic, А",   "Cos,",
    "Rиз,Мом", "Загр,%", "Uвых,В", "Fвых,Гц", "Tдв,°C", "Pдв,МПа", "ВибXY,g", "ВибZ,g"};
const char* const kProtocol2Captions[] = {
    "Время",   "Uab,В",  "Ubc,В",  "Uca,В",   "Ia,А",   "Ib,А",    "Ic,А",    "Cos,",
    "Rиз,Мом", "Загр,%", "Uвых,В", "Fвых,Гц", "Tдв,°C", "Pдв,МПа", "ВибXY,g", "ВибZ,g"};

// Value formats by column, index 0 unused.
const char* const kProtocol0Formats[] = {"",      "%8.0f", "%8.0f", "%8.0f", "%8.1f", "%8.1f",
                                         "%8.1f", "%8.2f", "%8.2f", "%8.2f", "%8.1f", "%8.1f"};
const char* const kProtocol1Formats[] = {"",      "%8.0f", "%8.0f", "%8.0f", "%8.1f", "%8.1f",
                                         "%8.1f", "%8.2f", "%8.2f", "%8.1f", "%8.0f", "%8.2f",
                                         "%8.1f", "%8.1f", "%8.2f", "%8.2f"};
// Entry 20 is empty because the rotation column is written as a word and never goes through
// FormatMask.
const char* const kMeasurementFormats[] = {
    "",      "%4.0f", "%4.0f", "%4.0f", "%4.0f", "%4.0f", "%5.1f", "%4.0f", "%4.0f", "%4.0f",
    "%4.0f", "%5.1f", "%5.1f", "%5.1f", "%4.0f", "%5.1f", "%5.1f", "%3.2f", "%4.1f", "%5.1f",
    "",      "%4.0f", "%5.2f", "%4.0f", "%5.2f", "%4.0f", "%3.2f", "%3.2f"};
constexpr int kRotationColumn = 20;

// Column 0 (time) is 150 wide and every other column gets valueWidth; captions are trimmed, then
// given one leading blank.
template <size_t N>
std::vector<TJournalColumn> MakeColumns(const char* const (&captions)[N], int valueWidth) {
  std::vector<TJournalColumn> out;
  out.reserve(N);
  for (size_t i = 0; i < N; ++i) {
    out.push_back({" " + std::string(Trim(captions[i])), i == 0 ? 150 : valueWidth});
  }
  return out;
}

// A record with a positive GraphPoint is a graph sample; zero or negative marks a journal event.
bool IsEvent(const TEventData& r) {
  return r.GraphPoint <= 0;
}

}  // namespace

std::string JournalTimeText(double dateTime) {
  return FormatDateTime("DD.MM.YYYY HH:NN:SS", dateTime);
}

// bZ5K takes precedence over the protocol number; any protocol other than 0 or 2 falls back to the
// protocol-1 layout.
TJournalLayout TJournalRows::LayoutOf(const SessionContext& ctx) {
  if (ctx.bZ5K) return TJournalLayout::kMeasurement;
  switch (ctx.iProtocol) {
    case 0:
      return TJournalLayout::kProtocol0;
    case 2:
      return TJournalLayout::kProtocol2;
    default:
      return TJournalLayout::kProtocol1;
  }
}

std::vector<TJournalColumn> TJournalRows::ColumnsOf(TJournalLayout layout) {
  switch (layout) {
    case TJournalLayout::kMeasurement:
      return MakeColumns(kMeasurementCaptions, 55);
    case TJournalLayout::kProtocol0:
      return MakeColumns(kProtocol0Captions, 50);
    case TJournalLayout::kProtocol1:
      return MakeColumns(kProtocol1Captions, 50);
    case TJournalLayout::kProtocol2:
      return MakeColumns(kProtocol2Captions, 50);
  }
  return {};
}

// Out-of-range columns give an empty text. NaN gives the missing marker, which is "-" for the
// measurement and protocol-0 layouts and " -" for protocols 1 and 2. For example, kProtocol2
// column 3 formats with "%8.0f".
std::string TJournalRows::SampleCell(TJournalLayout layout, const TEventData& sample, int column) {
  const char* format = nullptr;
  const char* missing = " -";
  switch (layout) {
    case TJournalLayout::kMeasurement:
      if (column < 1 || column > 27) return {};
      format = kMeasurementFormats[column];
      missing = "-";
      break;
    case TJournalLayout::kProtocol0:
      if (column < 1 || column > 11) return {};
      format = kProtocol0Formats[column];
      missing = "-";
      break;
    case TJournalLayout::kProtocol1:
    case TJournalLayout::kProtocol2:
      if (column < 1 || column > 15) return {};
      format = kProtocol1Formats[column];
      break;
  }
  const float v = sample.GetValue(column);
  if (std::isnan(v)) return missing;
  // Only the exact values -1, 0 and 1 have words; any other rotation value shows as an empty cell.
  if (layout == TJournalLayout::kMeasurement && column == kRotationColumn) {
    if (v == -1) return "Обратное";
    if (v == 0) return "Останов";
    if (v == 1) return "Прямое";
    return {};
  }
  // A format that FormatMask rejects shows as missing rather than failing the whole row.
  try {
    return FormatMask(format, {static_cast<double>(v)});
  } catch (const std::exception&) {
    return missing;
  }
}

void TJournalRows::Clear() {
  rows_.clear();
  built_.clear();
}

// Reads slJournal in the "all" mode, so BuildJournal must have run for the current session.
// layout_ and columns_ are set even when no row passes the filters.
void TJournalRows::Build(const SessionContext& ctx, TJournalMode mode, TJournalOrder order,
                         std::string_view lower, std::string_view upper) {
  rows_.clear();
  layout_ = LayoutOf(ctx);
  columns_ = ColumnsOf(layout_);
  lower = Trim(lower);
  upper = Trim(upper);
  // Bounds are texts of any kind: keys are spelled out only when there are bounds.
  const bool bounded = !lower.empty() || !upper.empty();
  // Without bounds the key's text is never built, which saves work on long journals.
  auto inRange = [&](TEventKey key) { return !bounded || KeyInRange(key.Text(), lower, upper); };
  const bool oldestFirst = order == TJournalOrder::kOldestFirst;
  // Names the fill step for the log line, in the names the log has always used.
  const char* where = nullptr;
  try {
    if (mode == TJournalMode::kAll) {
      where = oldestFirst ? "FillAllInvert" : "FillAll";
      const int n = ctx.slJournal.Count();
      rows_.reserve(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        // Both lists are in key order, so newest-first walks from the end: for n = 3, i runs 2, 1,
        // 0.
        const int i = oldestFirst ? k : n - 1 - k;
        const TEventData* r = ctx.slJournal.Object(i);
        if (r && inRange(ctx.slJournal.Key(i))) rows_.push_back(r);
      }
    } else {
      const bool stops = mode == TJournalMode::kStops;
      where = stops ? (oldestFirst ? "FillStopInvert" : "FillStop")
                    : (oldestFirst ? "FillEventsInvert" : "FillEvents");
      const int n = ctx.Journal.Count();
      rows_.reserve(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        const int i = oldestFirst ? k : n - 1 - k;
        const TEventData* r = ctx.Journal.GetEvent(i);
        // The stops mode keeps only records whose Color equals kStopColor exactly; null entries
        // are skipped in every mode.
        if (!r || (stops && r->Color != kStopColor) || !inRange(ctx.Journal.GetKey(i))) continue;
        rows_.push_back(r);
      }
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("[TFrameJournal.") + where + "] Exception: " + e.what());
  }
  // built_ keeps the full build so that MatchRows numbering and ShowAll stay valid after ShowOnly
  // narrows rows_.
  built_ = rows_;
}

// Rows outside [0, Count()) give null, and Cell, ChildCount and Child then return empty results.
const TEventData* TJournalRows::Record(int row) const {
  return row >= 0 && row < Count() ? rows_[static_cast<size_t>(row)] : nullptr;
}

bool TJournalRows::IsSample(int row) const {
  const TEventData* r = Record(row);
  return r && !IsEvent(*r);
}

std::string TJournalRows::Cell(int row, int column) const {
  const TEventData* r = Record(row);
  if (!r) return {};
  if (column == 0) return JournalTimeText(r->DateTime);
  // An event fills only column 1; its other columns stay empty.
  if (IsEvent(*r)) return column == 1 ? std::string(r->Name) : std::string();
  return SampleCell(layout_, *r, column);
}

// Counts the same entries Child walks (non-null, non-empty name), so child indices 0..ChildCount-1
// always resolve.
int TJournalRows::ChildCount(int row) const {
  const TEventData* r = Record(row);
  if (!r || !IsEvent(*r) || !r->ExData) return 0;
  int n = 0;
  for (int i = 0; i < r->ExData->Count(); ++i) {
    const TExData* ex = r->ExData->Object(i);
    n += ex && !ex->Name.empty();
  }
  return n;
}

const TExData* TJournalRows::Child(int row, int child) const {
  const TEventData* r = Record(row);
  if (!r || !IsEvent(*r) || !r->ExData || child < 0) return nullptr;
  for (int i = 0; i < r->ExData->Count(); ++i) {
    const TExData* ex = r->ExData->Object(i);
    // child counts down over named entries only: child = 1 returns the second named entry,
    // skipping any unnamed ones between.
    if (ex && !ex->Name.empty() && child-- == 0) return ex;
  }
  return nullptr;
}

std::string TJournalRows::ChildText(int row, int child) const {
  const TExData* ex = Child(row, child);
  return ex ? ex->DisplayText() : std::string();
}

// Searches only the shown rows, so a record hidden by ShowOnly gives -1; the result is a shown-row
// index.
int TJournalRows::SeekNode(TEventKey key, uint32_t code) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->Key == key && rows_[i]->Code == code) return static_cast<int>(i);
  }
  return -1;
}

// Cyrillic capitals are two-byte sequences starting with D0. ++i skips the second byte, so a D0
// pair is never read twice. Example: "Я" (D0 AF) becomes D1 8F, and "Ё" (D0 81) becomes D1 91.
// Small letters and D0 pairs outside 80..AF are left as they are.
std::string FoldText(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xD0 && i + 1 < out.size()) {
      // U+0400..U+042F: D0 80..D0 AF.
      const auto d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x8F) {  // U+0400..U+040F -> U+0450..U+045F (D1 90..D1 9F)
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d + 0x10);
      } else if (d >= 0x90 && d <= 0x9F) {  // А..П -> а..п (D0 B0..D0 BF)
        out[i + 1] = static_cast<char>(d + 0x20);
      } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я (D1 80..D1 8F)
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d - 0x20);
      }
      ++i;
    }
  }
  return out;
}

// from and to are clamped to [0, BuiltCount()), and rows are indices into built_, not into the
// shown rows.
void TJournalRows::MatchRows(std::string_view foldedNeedle, int from, int to,
                             std::vector<int>& out) const {
  from = std::max(from, 0);
  to = std::min(to, BuiltCount());
  // Only the haystack is folded here; the needle must already be a FoldText result, or capitals in
  // it never match.
  const auto contains = [&](std::string_view text) {
    return FoldText(text).find(foldedNeedle) != std::string::npos;
  };
  const int columns = static_cast<int>(columns_.size());
  for (int row = from; row < to; ++row) {
    const TEventData& r = *built_[static_cast<size_t>(row)];
    bool found = false;
    if (IsEvent(r)) {
      found = contains(r.Name);
      for (int i = 0; !found && r.ExData && i < r.ExData->Count(); ++i) {
        const TExData* ex = r.ExData->Object(i);
        found = ex && !ex->Name.empty() && contains(ex->DisplayText());
      }
    } else {
      // Samples are matched on their formatted cells, so a search sees exactly what is shown,
      // including the missing marker for NaN values.
      for (int c = 1; !found && c < columns; ++c) found = contains(SampleCell(layout_, r, c));
    }
    if (found) out.push_back(row);
  }
}

// Indices outside the build are dropped, and the given order is kept as is.
void TJournalRows::ShowOnly(const std::vector<int>& builtRows) {
  rows_.clear();
  rows_.reserve(builtRows.size());
  for (int row : builtRows) {
    if (row >= 0 && row < BuiltCount()) rows_.push_back(built_[static_cast<size_t>(row)]);
  }
}

namespace {

// A ".Z5K" session's journal: its events with the measurement slices (in time order by
// now) merged in by time (a slice before the events of a later moment). The controller's
// graph samples stay out: they belong to the archive graphs, and their values are not
// measurement values. In a time-keyed journal a slice stands under the key of its moment,
// so that fragment bounds and the order of the keys agree; a protocol-2 journal keeps
// record numbers as keys.
void MergeMeasurementJournal(SessionContext& ctx) {
  // Protocol-2 slices keep their record-number keys; in other sessions they are keyed by their
  // moment, so key bounds in Build compare them like time keys.
  const TJournalCollection& journal = ctx.Journal;
  std::vector<std::pair<TEventKey, TEventData*>> slices;
  slices.reserve(static_cast<size_t>(ctx.slMeasurement.Count()));
  for (int i = 0; i < ctx.slMeasurement.Count(); ++i) {
    TEventData* s = ctx.slMeasurement.Object(i);
    slices.emplace_back(ctx.iProtocol == 2 ? s->Key : TEventKey::Time(s->DateTime), s);
  }
  ctx.slJournal.Reserve(static_cast<size_t>(journal.Count()) + slices.size());
  int j = 0;
  size_t m = 0;
  // A journal entry is taken while the next slice is not earlier, so on equal times the event
  // comes before the slice. When one source runs out, the rest of the other is appended.
  while (j < journal.Count() || m < slices.size()) {
    if (m == slices.size() ||
        (j < journal.Count() && !(slices[m].second->DateTime < journal.GetEvent(j)->DateTime))) {
      ctx.slJournal.Add(journal.GetKey(j), journal.GetEvent(j));
      ++j;
    } else {
      ctx.slJournal.Add(slices[m].first, slices[m].second);
      ++m;
    }
  }
}

}  // namespace

// Sorting slMeasurement here is what puts the slices in time order before MergeMeasurementJournal
// relies on it.
void BuildJournal(SessionContext& ctx) {
  ctx.slGraph.Sort();
  ctx.slTrasser.Sort();
  // The measurement slices once, by time (equal times in slice order): the journal lists
  // them and the measurement chart draws them in this order.
  ctx.slMeasurement.SortByObject(
      [](const TEventData& a, const TEventData& b) { return a.DateTime < b.DateTime; });
  // slJournal is emptied on both paths, so a second call never duplicates entries.
  ctx.slJournal.Clear();
  const TJournalCollection& journal = ctx.Journal;
  if (ctx.bZ5K) {
    MergeMeasurementJournal(ctx);
    return;
  }
  // Both sources are in key order: merge them, the journal's entry first of equal keys
  // (as appending the journal, then the samples, and sorting stably would).
  const TEventList& graph = ctx.slGraph;
  ctx.slJournal.Reserve(static_cast<size_t>(journal.Count() + graph.Count()));
  int j = 0, g = 0;
  while (j < journal.Count() || g < graph.Count()) {
    // A graph sample goes first only when its key is strictly smaller, so on equal keys the
    // journal entry precedes it.
    if (g == graph.Count() || (j < journal.Count() && !(graph.Key(g) < journal.GetKey(j)))) {
      ctx.slJournal.Add(journal.GetKey(j), journal.GetEvent(j));
      ++j;
    } else {
      ctx.slJournal.Add(graph.Key(g), graph.Object(g));
      ++g;
    }
  }
}

}  // namespace kalmet
