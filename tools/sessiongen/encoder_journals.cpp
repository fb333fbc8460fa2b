// The journals of each protocol: event and stop rings, trace, the protocol-2 journal image
// with its graph records, and the alarm log.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "byte_writer.h"
#include "common/cp1251.h"
#include "encoder.h"
#include "journal_encoder.h"
#include "marnel/codec/journal_image.h"
#include "marnel/codec/journal_writer.h"
#include "session/delphi_text.h"
#include "session/stream_writer.h"
#include "trelbo/image_builder.h"

namespace kalmet::sessiongen {

// Counts the recorded journal entries whose second lies in [first, last). With first 10:00:00 and
// last 10:10:00, an entry at 10:09:59 counts and one at 10:10:00 does not. Each entry in range
// adds a mark, and stop values 1 to 4 also add a bar under their value. Only entries CountEvent
// has already added are seen, so the journals must be encoded before the graphs ask for these
// facts.
void TEncoder::GraphFacts(TDateTime first, TDateTime last, std::map<int, int>& bars,
                          int& marks) const {
  // Journal keys are whole seconds (plus the decoder's millisecond of order): compare
  // seconds.
  const auto sec = [](TDateTime t) { return std::llround(t * 86400.0); };
  for (const auto& [t, stop] : journalStops_) {
    if (sec(t) < sec(first) || sec(t) >= sec(last)) continue;
    ++marks;
    if (stop >= 1 && stop <= 4) ++bars[stop];
  }
}

// Tallies a kept entry by code and stores it in journalStops_. It is then tallied by stop value: 1
// is a stop (also counted per code), 2 a start, 3 a power loss and 4 a power return; any other
// value is counted only by code.
void TEncoder::CountEvent(uint16_t code, TDateTime time) {
  ++f_.eventsByCode[code];
  journalStops_.emplace_back(time, StopValue(o_.protocol, code));
  switch (StopValue(o_.protocol, code)) {
    case 1:
      ++f_.stops;
      ++f_.stopsByCode[code];
      break;
    case 2:
      ++f_.starts;
      break;
    case 3:
      ++f_.powerOff;
      break;
    case 4:
      ++f_.powerOn;
      break;
    default:
      break;
  }
}

// Records a setting's old and new value under the setup variable that holds it in this protocol.
// Null events and events of other kinds add nothing.
void TEncoder::CountChange(const TStoryEvent* event) {
  if (!event || event->kind != TEventKind::kParameterChange) return;
  f_.settingChanges[SettingVariable(o_.protocol, event->setting)].push_back(
      {event->oldValue, event->newValue});
}

namespace {

// Keeps the newest kMaxTrace records in their order, so of 4500 records the first 500 are dropped.
std::vector<TTraceRecord> NewestTrace(std::vector<TTraceRecord> trace) {
  if (trace.size() > kMaxTrace) trace.erase(trace.begin(), trace.end() - kMaxTrace);
  return trace;
}

}  // namespace

void TEncoder::Journal0() {
  const std::vector<TEventRecord> records = EventRecords01(story_, 0);
  std::vector<TEventRecord> kept;
  Add(1014, EventJournal0(records, &kept));
  Add(1015, StopJournal0(records));
  // The facts count only the records EventJournal0 kept in its ring, so of 300 events only the 255
  // newest are counted.
  for (const TEventRecord& r : kept) {
    CountEvent(r.code, r.time);
    CountChange(r.event);
    if (r.event && IsTrip(r.event->kind)) ++f_.stopReasons[StopReasonName0(r.event->kind)];
  }
  // Writes five 32-bit words: zero, work seconds, idle seconds, start count and zero. The facts
  // repeat the three story values.
  Add(1016, TBytes()
                .U32(0)
                .U32(story_.WorkSeconds())
                .U32(story_.IdleSeconds())
                .U32(story_.StartCount())
                .U32(0)
                .take());
  f_.workTime = story_.WorkSeconds();
  f_.idleTime = story_.IdleSeconds();
  f_.startCount = story_.StartCount();
  const std::vector<TTraceRecord> trace = NewestTrace(TraceRecords01(story_, 0));
  Add(1024, TraceJournal(trace, 1));
  for (const TTraceRecord& r : trace) ++f_.traceByCode[r.code];
}

void TEncoder::Journal1() {
  const std::vector<TEventRecord> records = EventRecords01(story_, 1);
  std::vector<TEventRecord> kept;
  Add(10370, EventJournal1(records, &kept));
  for (const TEventRecord& r : kept) {
    CountEvent(r.code, r.time);
    CountChange(r.event);
  }
  const std::vector<TTraceRecord> trace = NewestTrace(TraceRecords01(story_, 1));
  Add(10371, TraceJournal(trace, 2));
  for (const TTraceRecord& r : trace) ++f_.traceByCode[r.code];
}

// Merges events and archive graph records into one time-ordered image and numbers the records. The
// image is then split into blocks, each stored under its own variable and listed by variable
// 16380.
void TEncoder::Journal2() {
  struct TImageRecord {
    TDateTime time;
    int order;  // events before graph records of the same second
    uint16_t code;
    std::string data;
    bool shareLabel;  // graph records of one moment share their record number
    const TStoryEvent* event = nullptr;
  };
  std::vector<TImageRecord> records;
  for (const TEventRecord& r : EventRecords2(story_)) {
    records.push_back({r.time, 0, r.code, r.data, false, r.event});
  }
  for (const TDateTime t : GraphMoments()) {
    const TMeasurement m = story_.Measure(t);
    for (const TArchiveChannel& ch : kArchive) {
      const bool valid = !ch.telemetry || m.telemetry;
      // Only the 0x9001 record, which is first in kArchive, takes a new record number, so a
      // moment's 15 records share one number.
      records.push_back(
          {t, 1, ch.code, TBytes().F32(m.*ch.field).U8(valid ? 1 : 0).take(), ch.code != 0x9001});
    }
    ++f_.graphSamples;
  }
  // The sort is stable, so a second's events keep story order and a moment's graph records keep
  // kArchive order. This keeps 0x9001 first, which the label sharing below relies on.
  std::stable_sort(records.begin(), records.end(),
                   [](const TImageRecord& a, const TImageRecord& b) {
                     return a.time < b.time || (a.time == b.time && a.order < b.order);
                   });

  size_t cells = 0;
  for (const TImageRecord& r : records) cells += trelbo::recordCellCount(uint32_t(r.data.size()));
  // Room to spare, as a controller's ring that has not filled up yet.
  const size_t spare = std::min<size_t>(cells / 8, 4096) + 16;
  // For example, 10000 cells give min(1250, 4096) + 16 = 1266 spare cells, so the image holds
  // 11266 cells after the header.
  const size_t imageSize = trelbo::kHeaderSize + trelbo::kCellSize * (cells + spare);
  // The block size doubles from 4096 until 255 blocks hold the image, never going beyond
  // kMaxRecordLength. An image of 2,000,000 bytes exceeds 4096 × 255 = 1,044,480, so 8192
  // (2,088,960) is chosen.
  size_t blockSize = 4096;
  while (imageSize > blockSize * kMaxImageBlocks && blockSize < trelbo::kMaxRecordLength)
    blockSize = std::min<size_t>(blockSize * 2, trelbo::kMaxRecordLength);
  if (imageSize > blockSize * kMaxImageBlocks)
    throw std::runtime_error("the journal image needs more than 255 blocks of 65535 bytes");

  trelbo::ImageBuilder image(imageSize);
  // Without a set start, the label follows the seed: seed 3 gives 1000 + 23757 % 100000 = 24757.
  uint32_t label = o_.labelStart >= 0 ? uint32_t(o_.labelStart)
                                      : uint32_t(1000 + story_.Options().seed * 7919 % 100000);
  bool first = true;
  for (const TImageRecord& r : records) {
    if (!first && !r.shareLabel) ++label;
    first = false;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(r.data.data()),
                                        r.data.size());
    image.append({label, StreamTime(r.time)}, r.code, data);
    // Graph records are only written. Events count in the journal facts and trace codes in the
    // trace facts, each by its own range, so a parameter change counts in both.
    if (r.code >= 0x9000 && r.code <= 0x9034) continue;
    if (InJournal2(r.code)) {
      CountEvent(r.code, r.time);
      CountChange(r.event);
    }
    if (InTrace2(r.code)) ++f_.traceByCode[r.code];
  }

  const auto blocks = image.blocks(blockSize);
  f_.imageBlocks = int(blocks.size());
  f_.imageRecords = int(records.size());
  for (size_t k = 0; k < blocks.size(); ++k)
    Add(16380, TBytes().U32(uint32_t(kFirstImageBlock + k)).take(), 0, uint32_t(k));
  for (size_t k = 0; k < blocks.size(); ++k)
    Add(uint16_t(kFirstImageBlock + k), std::string(blocks[k].begin(), blocks[k].end()));
}

void TEncoder::AlarmLog() {
  std::vector<marnel::Alarm> alarms;
  for (const TAlarmRecord& a : story_.Alarms()) {
    const TMeasurement m = story_.Measure(a.time - kSecond);
    marnel::Alarm alarm;
    alarm.name = TripName(a.kind);
    alarm.time = FormatDateTime("dd.mm.yyyy hh:nn:ss", a.time);
    alarm.context.push_back(marnel::AlarmParameter{"Загрузка ПЭД", Format("%.0f %%", m.load)});
    alarm.context.push_back(marnel::AlarmGroup{"Напряжения",
                                               {{"Uab", Format("%.0f В", m.uab)},
                                                {"Ubc", Format("%.0f В", m.ubc)},
                                                {"Uca", Format("%.0f В", m.uca)}}});
    alarm.context.push_back(marnel::AlarmGroup{"Токи",
                                               {{"Ia", Format("%.1f А", m.ia)},
                                                {"Ib", Format("%.1f А", m.ib)},
                                                {"Ic", Format("%.1f А", m.ic)}}});
    alarm.context.push_back(marnel::AlarmParameter{"Cos", Format("%.2f", m.cos)});
    alarm.context.push_back(
        marnel::AlarmParameter{"Температура двигателя", Format("%.0f °С", m.temperature)});
    alarms.push_back(std::move(alarm));
  }
  // Keep the newest alarms that the ring holds without overwriting any of them.
  const int32_t ring = int32_t(kAlarmImage) - 2 * marnel::kHeaderLength;
  // Walks back from the newest alarm, each costing its Cp1251 size plus a frame. It stops at the
  // first alarm that would bring the total to the ring size or beyond, so the kept alarms are
  // always the newest unbroken run.
  int32_t used = 0;
  size_t from = alarms.size();
  while (from > 0) {
    const int32_t need =
        int32_t(Utf8ToCp1251(marnel::AlarmData(alarms[from - 1])).size()) + marnel::kFrameLength;
    if (used + need >= ring) break;
    used += need;
    --from;
  }
  // The kept alarms are appended oldest first, so newestAlarm ends as the last one; a zero
  // returned from Append throws.
  marnel::JournalWriter writer(int32_t(kAlarmImage), uint32_t(1 + story_.Options().seed % 100000));
  for (size_t i = from; i < alarms.size(); ++i) {
    if (writer.Append(alarms[i]) == 0) throw std::runtime_error("alarm record does not fit");
    ++f_.alarms;
    f_.newestAlarm = alarms[i].name + "=" + alarms[i].time;
  }
  Add(15620, std::string(writer.image().begin(), writer.image().end()));
}

}  // namespace kalmet::sessiongen
