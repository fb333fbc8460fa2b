/*
 * Builds the custom event graph, a step line of one variable's values over the session. The values
 * come from journal events that carry them or, failing that, from the input table as a flat line.
 * Show picks the first variant whose rule codes occur in the journal, collects a before/after pair
 * per matching record, sorts them by key, chains each start to the previous end, stretches the
 * line over the graph samples and emits two points per step. graph_, variant_, series_ and points_
 * carry state between these steps within one Show. FillCustomChart puts the result into the page
 * model's custom chart.
 */
#include "graphs/custom_graph_data.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <exception>

#include "dictionaries/dictionaries.h"
#include "journal/journal01_helpers.h"
#include "session/conversions.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// NaN stands for no value throughout; FillGraph turns it into a gap point.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One hour in TDateTime units (days), the half-width of the flat line SeekIndex draws when there
// are no graph samples.
constexpr double kHour = 1.0 / 24.0;
// Progress is reported once per this many records of a scan.
constexpr int kProgressStep = 1 << 14;

// The status text of the journal scans, followed by the percent done.
constexpr const char* kCustomStatus = "Формирование графиков событий";

// These log prefixes name the step that writes the message.
const std::string kShow = "[TCustomGraphData.Show] ";
const std::string kSeekVariant = "[TCustomGraphData.SeekVariant] ";
const std::string kFill = "[TCustomGraphData.Fill] ";
const std::string kCheckSelect = "[TCustomGraphData.CheckSelect] ";
const std::string kGetValue = "[TCustomGraphData.GetValue] ";
const std::string kExDataToDouble = "[TCustomGraphData.ExDataToDouble] ";
const std::string kIndexToDouble = "[TCustomGraphData.IndexToDouble] ";
const std::string kPutCompletion = "[TCustomGraphData.PutCompletion] ";
const std::string kFillGraph = "[TCustomGraphData.FillGraph] ";
const std::string kSeekIndex = "[TCustomGraphData.SeekIndex] ";

// Returns the first extra value with that number, or null when the record has no extras or none
// matches.
const TExData* FindExData(const TEventData& record, uint32_t number) {
  if (!record.ExData) return nullptr;
  for (const TExData& ex : record.ExData->Values()) {
    if (ex.Num == number) return &ex;
  }
  return nullptr;
}

double SystemNow() {
  // Local wall-clock time as a TDateTime.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The sub-second part comes from the epoch count, since to_time_t drops it.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms.count()));
}

}  // namespace

// Date and time on two lines, in the regional short-date and long-time formats.
std::string CustomPointLabel(double time) {
  const FormatSettings& r = RegionalSettings();
  return FormatDateTime(r.shortDateFormat, time) + "\r" + FormatDateTime(r.longTimeFormat, time);
}

// Every outcome starts from a cleared series, and series_ is reset at the end so no pointer to the
// caller's series outlives the call. Fill reports true even after an exception, so the branch
// rests on whether points_ got any point.
void TCustomGraphData::Show(const TCustomGraph* graph, TCustomSeries& series) {
  series.Clear();
  if (!graph) return;
  try {
    graph_ = graph;
    variant_ = nullptr;
    series_ = &series;
    points_.clear();
    // At debug level 1 or more the points show markers, and PutCompletion then skips filling every
    // sample.
    series.Markers = Debug >= 1;
    if (SeekVariant() && Fill() && !points_.empty()) {
      series.LeftAxisTitle = graph->ShortName;
      SortPoints();
      ChainValues();
      PutCompletion();
      FillGraph();
    } else if (SeekIndex()) {
      series.LeftAxisTitle = graph->ShortName;
    } else {
      WriteLog(kShow + graph->Name + ": Нет данных.");
    }
  } catch (const std::exception& e) {
    WriteLog(kShow + " Exception: " + e.what());
  }
  series_ = nullptr;
}

// Visits the journal records with the given code, in order. The visitor returns false to stop, and
// the result says whether it stopped. A visitor that always returns false therefore asks whether
// the code occurs at all; one that always returns true scans everything.
template <class Visit>
bool TCustomGraphData::ScanCode(uint32_t code, Visit&& visit) {
  const TJournalCollection& journal = ctx_.Journal;
  const int n = journal.Count();
  for (int i = 0; i < n; ++i) {
    // Progress goes out every 16384 records starting at index 0. Pump runs on every record so the
    // host keeps processing messages during long scans.
    if (i % kProgressStep == 0) Report(i, n);
    ctx_.Host.Pump();
    const TEventData* record = journal.GetEvent(i);
    if (record && record->Code == code && !visit(i, *record)) return true;
  }
  return false;
}

// Variants and their rules are tried in order. The first variant with any rule code present in the
// journal is chosen, even if its records later fail CheckSelect.
bool TCustomGraphData::SeekVariant() {
  try {
    for (int v = 0; v < graph_->Variants.Count(); ++v) {
      const TCustomVariant* variant = graph_->Variants.Object(v);
      if (!variant) continue;
      for (int r = 0; r < variant->Events.Count(); ++r) {
        const TCustomEvent* rule = variant->Events.Object(r);
        if (!rule) continue;
        if (ScanCode(static_cast<uint32_t>(rule->Code),
                     [](int, const TEventData&) { return false; })) {
          variant_ = variant;
          return true;
        }
      }
    }
  } catch (const std::exception& e) {
    WriteLog(kSeekVariant + " Exception: " + e.what());
  }
  return false;
}

bool TCustomGraphData::Fill() {
  try {
    const TJournalCollection& journal = ctx_.Journal;
    const int n = journal.Count();
    // Points are appended rule by rule, so they stay unsorted until Show calls SortPoints.
    for (int r = 0; r < variant_->Events.Count(); ++r) {
      const TCustomEvent* rule = variant_->Events.Object(r);
      if (!rule) continue;
      ScanCode(static_cast<uint32_t>(rule->Code), [&](int i, const TEventData& record) {
        if (!CheckSelect(*rule, record)) return true;
        TCustomData point;
        point.Time = record.DateTime;
        point.KeyTime = KeyTime(journal.GetKey(i));
        point.After = GetValue(*rule, record, false);
        point.Before = GetValue(*rule, record, true);
        points_.emplace_back(journal.GetKey(i), point);
        return true;
      });
    }
    // Reports 100 % at the end, whatever the last scan step reported.
    Report(n, n);
  } catch (const std::exception& e) {
    WriteLog(kFill + " Exception: " + e.what());
  }
  return true;
}

// A rule without a test accepts every record of its code. With a test, the record's extra value
// SelectNum must equal SelectValue as a raw word, and a record lacking that extra is rejected.
bool TCustomGraphData::CheckSelect(const TCustomEvent& rule, const TEventData& record) const {
  try {
    if (!rule.HasTest) return true;
    if (!record.ExData) return false;
    const TExData* ex = FindExData(record, static_cast<uint32_t>(rule.SelectNum));
    if (!ex) {
      WriteLog(kCheckSelect +
               Format("ERROR: CustomGrapfEvent=%u, Select=%u не найден в  JournalEvent.ExDataList",
                      static_cast<unsigned>(rule.Code), static_cast<unsigned>(rule.SelectNum)));
      return false;
    }
    return RawWord(ex->Raw) == static_cast<uint32_t>(rule.SelectValue);
  } catch (const std::exception& e) {
    WriteLog(kCheckSelect + " Exception: " + e.what());
    return false;
  }
}

// before picks the rule's Begin* fields, otherwise its Value* fields. Each is either a constant or
// an extra value. With a test, the extra is decoded through the dictionary index SelectValue;
// without one, through the event vocabulary's type for that extra. Missing data gives NaN.
double TCustomGraphData::GetValue(const TCustomEvent& rule, const TEventData& record,
                                  bool before) const {
  double result = kNaN;
  try {
    const bool fromExtra = before ? rule.BeginFromExtra : rule.ValueFromExtra;
    if (!fromExtra) return before ? rule.BeginConst : rule.ValueConst;
    const uint32_t number = static_cast<uint32_t>(before ? rule.BeginNum : rule.ValueNum);
    const TExData* ex = FindExData(record, number);
    if (!ex) {
      WriteLog(kGetValue +
               Format(before ? "ERROR: EventID=%u, BeginExData=%u не найден в  EventData.ExDataList"
                             : "ERROR: EventID=%u, ExData=%u не найден в  EventData.ExDataList",
                      static_cast<unsigned>(rule.Code), number));
      return result;
    }
    const uint32_t raw = RawWord(ex->Raw);
    result = rule.HasTest ? IndexToDouble(rule.SelectValue, raw)
                          : ExDataToDouble(static_cast<uint32_t>(rule.Code), number, raw);
  } catch (const std::exception& e) {
    WriteLog(kGetValue + " Exception: " + e.what());
  }
  return result;
}

double TCustomGraphData::ExDataToDouble(uint32_t code, uint32_t number, uint32_t raw) const {
  try {
    // A protocol-2 session uses the KsuVocEvent vocabulary; others use VocEvent.
    const TEventVocabulary* vocabulary =
        ctx_.iProtocol == 2 ? static_cast<const TEventVocabulary*>(dicts_.KsuVocEvent.get())
                            : static_cast<const TEventVocabulary*>(dicts_.VocEvent.get());
    const TEvent* event = vocabulary ? vocabulary->SeekEvent(code) : nullptr;
    if (!event) {
      WriteLog(kExDataToDouble + Format("ERROR: Event N 0x%x не описан в словаре.", code));
      return kNaN;
    }
    const TExEvent* description = nullptr;
    for (const TExEvent& ex : event->ExEvents) {
      if (ex.Num >= 0 && static_cast<uint32_t>(ex.Num) == number) {
        description = &ex;
        break;
      }
    }
    if (!description) {
      WriteLog(kExDataToDouble +
               Format("ERROR: CustomEvent=%u, ExData=%u не найден в  EventVoc.ExDataList", code,
                      number));
      return kNaN;
    }
    // Type names compare case-insensitively. Signed types cut the raw word to their width and
    // sign-extend: raw 0x0000FFFF gives -1 as INT16S and 65535 as INT16U.
    const std::string type = UpperAscii(description->Type);
    if (type == "FP32") return std::bit_cast<float>(raw);
    if (type == "INT32S") return static_cast<int32_t>(raw);
    if (type == "INT16S") return static_cast<int16_t>(raw & 0xFFFF);
    if (type == "INT8S") return static_cast<int8_t>(raw & 0xFF);
    if (type == "INT32U") return raw;
    if (type == "INT16U") return raw & 0xFFFF;
    if (type == "INT8U") return raw & 0xFF;
    WriteLog(kExDataToDouble + "ERROR: Не обрабатывается тип: " + description->Type);
  } catch (const std::exception& e) {
    WriteLog(kExDataToDouble + "Exception: " + e.what());
  }
  return kNaN;
}

// The same decoding as ExDataToDouble, but driven by the dictionary entry's variable type; an
// absent dictionary or index gives NaN.
double TCustomGraphData::IndexToDouble(int32_t index, uint32_t raw) const {
  if (!dicts_.Dictionary) {
    WriteLog(kIndexToDouble + "ERROR: Словарь не определен.");
    return kNaN;
  }
  const TDictIndex* entry = dicts_.Dictionary->GetDict(index);
  if (!entry) {
    WriteLog(kIndexToDouble + "ERROR: Индекс:" + std::to_string(index) + " отсутствует в словаре.");
    return kNaN;
  }
  const std::string type = UpperAscii(entry->VariableType);
  if (type == "T_BOOL" || type == "T_CHAR") return raw & 0xFF;
  if (type == "T_SHORT") return raw & 0xFFFF;
  if (type == "T_INT") return raw;
  if (type == "T_S_CHAR") return static_cast<int8_t>(raw & 0xFF);
  if (type == "T_S_SHORT") return static_cast<int16_t>(raw & 0xFFFF);
  if (type == "T_S_INT") return static_cast<int32_t>(raw);
  if (type == "T_FLOAT") return std::bit_cast<float>(raw);
  WriteLog(kIndexToDouble + "ERROR: Не обрабатывается тип: " + entry->VariableType);
  return kNaN;
}

// Each point's Before becomes the previous point's After, so the recorded before-value survives
// only on the first point. Afters 5, 7, 9 give Befores (its own), 5, 7. This needs points_ already
// sorted.
void TCustomGraphData::ChainValues() {
  for (size_t i = 1; i < points_.size(); ++i)
    points_[i].second.Before = points_[i - 1].second.After;
}

// Needs points_ sorted by key, because HasPoint searches it.
void TCustomGraphData::PutCompletion() {
  try {
    const TEventList& samples = ctx_.slGraph;
    if (samples.Empty() || points_.empty()) return;
    const TEventKey firstKey = samples.Key(0), lastKey = samples.Key(samples.Count() - 1);
    const double firstTime = KeyTime(firstKey), lastTime = KeyTime(lastKey);
    // The line is stretched to the first and last graph samples. A new front point takes the first
    // point's Before as its After, and its own Before stays NaN. A new back point takes the last
    // point's After as its Before.
    if (points_.front().second.KeyTime > firstTime && !HasPoint(firstKey)) {
      TCustomData p;
      p.Time = samples.Object(0)->DateTime;
      p.KeyTime = firstTime;
      p.After = points_.front().second.Before;
      points_.insert(points_.begin(), {firstKey, p});
      SortPoints();
    }
    if (points_.back().second.KeyTime < lastTime && !HasPoint(lastKey)) {
      TCustomData p;
      p.Time = samples.Object(samples.Count() - 1)->DateTime;
      p.KeyTime = lastTime;
      p.Before = points_.back().second.After;
      points_.emplace_back(lastKey, p);
      SortPoints();
    }
    // At debug level 1 or more, only the real events and the two ends are drawn.
    if (Debug >= 1) return;
    // Every sample time gets a point, and the known values carry forward over the gaps.
    std::vector<std::pair<TEventKey, TCustomData>> added;
    for (int i = 0; i < samples.Count(); ++i) {
      const TEventKey key = samples.Key(i);
      if (HasPoint(key)) continue;
      TCustomData p;
      if (const TEventData* sample = samples.Object(i)) p.Time = sample->DateTime;
      p.KeyTime = KeyTime(key);
      added.emplace_back(key, p);
    }
    if (!added.empty()) {
      // Both runs are in key order (the samples as their list keeps them): merged, not
      // sorted again.
      const auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
      const size_t known = points_.size();
      points_.insert(points_.end(), added.begin(), added.end());
      // The sample keys are checked rather than assumed sorted; if they are out of order, the
      // whole vector is sorted again.
      if (std::is_sorted(points_.begin() + static_cast<std::ptrdiff_t>(known), points_.end(),
                         less)) {
        std::inplace_merge(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(known),
                           points_.end(), less);
      } else {
        SortPoints();
      }
    }
    // Forward fill: each NaN is replaced by the previous point's After, which may itself have been
    // filled one step earlier, so a value runs on until the next event. The first point's NaN
    // Before has no predecessor and becomes a gap.
    for (size_t i = 1; i < points_.size(); ++i) {
      TCustomData& p = points_[i].second;
      const double previous = points_[i - 1].second.After;
      if (std::isnan(p.After)) p.After = previous;
      if (std::isnan(p.Before)) p.Before = previous;
    }
  } catch (const std::exception& e) {
    WriteLog(kPutCompletion + "Exception: " + e.what());
  }
}

// Each entry becomes two points at the same X, Before then After, which draws the vertical step of
// the value change. LabelTimes runs parallel to Points and holds the entry's moment.
void TCustomGraphData::FillGraph() {
  try {
    TCustomSeries& s = *series_;
    s.Points.reserve(s.Points.size() + 2 * points_.size());
    s.LabelTimes.reserve(s.Points.capacity());
    for (const auto& [key, p] : points_) {
      for (const double value : {p.Before, p.After}) {
        s.Points.push_back({p.KeyTime, std::isnan(value) ? kGap : value});
        s.LabelTimes.push_back(p.Time);
      }
    }
  } catch (const std::exception& e) {
    WriteLog(kFillGraph + "Exception: " + e.what());
  }
}

// Fallback without journal events. The first variant that has a VarID, an input-table row with the
// matching SubID, a dictionary entry and a value that decodes gives a flat line.
bool TCustomGraphData::SeekIndex() {
  try {
    const TInputTable& table = ctx_.slInputData;
    if (table.Count() == 0) return false;
    for (int v = 0; v < graph_->Variants.Count(); ++v) {
      const TCustomVariant* variant = graph_->Variants.Object(v);
      if (!variant || variant->VarID == 0) continue;
      const int32_t id = variant->VarID;
      TInputRef entry;
      // IndexOf gives the starting row for id, and a negative result skips the loop. The scan
      // walks forward only while the id stays the same.
      for (int i = table.IndexOf(id); i >= 0 && i < table.Count(); ++i) {
        TInputRef candidate = table.Object(i);
        if (!candidate || candidate->Id != id) break;
        if (candidate->ArrayIndex == variant->SubID) {
          entry = std::move(candidate);
          break;
        }
      }
      if (!entry) continue;
      if (!dicts_.Dictionary || !dicts_.Dictionary->GetDict(id)) {
        WriteLog(kSeekIndex + " Индекс: " + std::to_string(id) + " отсутствует в словаре.");
        continue;
      }
      // The first four value bytes, lowest first; a shorter value reads as zero-padded.
      uint32_t raw = 0;
      const std::span<const uint8_t> bytes = entry->Data.Span();
      for (size_t b = 0; b < 4 && b < bytes.size(); ++b) raw |= uint32_t(bytes[b]) << (8 * b);
      const double value = IndexToDouble(id, raw);
      if (std::isnan(value)) continue;
      // Uses the row's own time when it is set, otherwise the Now hook, else the local clock.
      const double t = entry->Time != 0 ? entry->Time : (Now ? Now() : SystemNow());
      const TEventList& samples = ctx_.slGraph;
      // With graph samples the value is placed at the first sample and PutCompletion extends it
      // over the samples. Without samples, the X values are times one hour either side of t.
      if (!samples.Empty()) {
        TCustomData p;
        p.Time = t;
        p.KeyTime = KeyTime(samples.Key(0));
        p.Before = p.After = value;
        points_.clear();
        points_.emplace_back(samples.Key(0), p);
        PutCompletion();
        FillGraph();
      } else {
        for (const double x : {t - kHour, t + kHour}) {
          series_->Points.push_back({x, value});
          series_->LabelTimes.push_back(x);
        }
      }
      return true;
    }
  } catch (const std::exception& e) {
    WriteLog(kSeekIndex + " Exception: " + e.what());
  }
  return false;
}

// On protocol 2 a record key's X is its record number.
double TCustomGraphData::KeyTime(TEventKey key) const {
  if (ctx_.iProtocol == 2 && key.IsRecord()) return static_cast<double>(key.RecordNumber());
  // A time key's fields straight from the key; anything else (or an impossible date) goes
  // through the text, which logs what it cannot read.
  int year = 0, month = 0, day = 0;
  int64_t ms = 0;
  TDateTime date = 0, time = 0;
  // The milliseconds of the day split into hours, minutes, seconds and milliseconds: 3723004 gives
  // 1:02:03.004.
  if (ctx_.iProtocol != 2 && key.TimeFields(year, month, day, ms) &&
      TryEncodeDate(year, month, day, date) &&
      TryEncodeTime(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000),
                    time)) {
    return date + time;
  }
  return ConvertKeyToDouble(key.Text(), ctx_.iProtocol);
}

// A binary search, so points_ must be sorted by key.
bool TCustomGraphData::HasPoint(TEventKey key) const {
  const auto it = std::lower_bound(points_.begin(), points_.end(), key,
                                   [](const auto& p, TEventKey k) { return p.first < k; });
  return it != points_.end() && it->first == key;
}

// Stable, so points with equal keys keep their scan order: rule order, then journal order.
void TCustomGraphData::SortPoints() {
  std::stable_sort(points_.begin(), points_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void TCustomGraphData::Report(int64_t done, int64_t total) const {
  if (Progress) Progress(done, total);
}

// Resets the custom chart before anything else, so even a false result leaves it empty and hidden.
// The last chart and series with the custom names are used, and a missing series is created at the
// front.
bool FillCustomChart(const SessionContext& ctx, const TDictionaries& dicts,
                     const TPageFillOptions& options, TPageModel& model) {
  TChart* chart = nullptr;
  for (TChart& c : model.Charts) {
    if (c.Name == kCustomChart) chart = &c;
  }
  if (!chart) return false;
  TSeries* target = nullptr;
  for (TSeries& s : chart->Series) {
    if (s.Name == kCustomSeries) target = &s;
  }
  if (!target) {
    TSeries custom;
    custom.Name = kCustomSeries;
    custom.Title = "Custom";
    custom.Color = 0x0000FF;
    chart->Series.insert(chart->Series.begin(), std::move(custom));
    target = &chart->Series.front();
  }
  target->Points.clear();
  target->SortedByX = true;
  target->Markers = false;
  chart->LeftAxisTitle = kCustomNoData;
  chart->Shown = false;
  // With no graph chosen, the empty, hidden chart counts as success.
  if (options.CustomName.empty()) return true;

  const TCustomGraph* graph = nullptr;
  if (dicts.CustomGraphs) {
    for (const auto& item : dicts.CustomGraphs->Items()) {
      if (item.Graph && item.Text == options.CustomName) {
        graph = item.Graph;
        break;
      }
    }
  }
  // A name with no graph in the dictionary returns false.
  if (!graph) return false;

  TCustomGraphData data(ctx, dicts);
  // A negative Debug option means the session's own level.
  data.Debug = options.Debug >= 0 ? options.Debug : ctx.iDebug;
  int shown = -1;
  // The status changes only when the whole percent changes: 8192 of 65536 records shows 12 %.
  data.Progress = [&ctx, &shown](int64_t done, int64_t total) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (percent == shown) return;
    shown = percent;
    ctx.Host.Status(Format("%s: %d %%", kCustomStatus, percent));
  };
  TCustomSeries series;
  data.Show(graph, series);
  // The status is cleared only if progress was shown.
  if (shown >= 0) ctx.Host.Status("");
  target->Points = std::move(series.Points);
  target->Markers = series.Markers;
  target->Title = options.CustomName;  // the legend names the graph chosen
  if (!series.LeftAxisTitle.empty()) chart->LeftAxisTitle = series.LeftAxisTitle;
  // The chart is shown even when Show found no data; its axis then keeps the no-data title.
  chart->Shown = true;
  return true;
}

}  // namespace kalmet::graphs
