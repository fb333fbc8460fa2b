#include "journal/parser_ver2.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dictionaries/dictionaries.h"
#include "journal/trelbo_binding.h"
#include "session/delphi_text.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

constexpr uint64_t kWrap = uint64_t(1) << 32;
constexpr uint32_t kHalfCircle = 0x80000000u;

uint32_t Low(uint64_t key) {
  return static_cast<uint32_t>(key);
}

}  // namespace

TParserVer2::TParserVer2(TDictionaries& dicts, TTrelbo& trelbo)
    : dicts_(dicts), trelbo_(trelbo), journal2_(dicts) {}

TParserVer2::~TParserVer2() = default;

bool TParserVer2::Parsing(SessionContext& ctx) {
  try {
    Clear();
    if (!GetDescriptor(ctx) || descriptors_.empty()) return true;
    if (!LoadJournal(ctx)) return true;
    if (!UnpackJournal(ctx) || delivered_.empty()) return true;
    SortRecords();
    if (CorrectLabel() && ParseJournal(ctx)) FillValues(ctx);
  } catch (const std::exception& e) {
    WriteLog(std::string("[TParserVer2.Parsing] Exception: ") + e.what());
  }
  if (!keepUnpacked_) FreeUnpacked();
  return true;
}

void TParserVer2::FreeUnpacked() {
  decltype(delivered_)().swap(delivered_);
  decltype(bytes_)().swap(bytes_);
  decltype(records_)().swap(records_);
  order_ = TOrder::kDelivered;
}

void TParserVer2::Clear() {
  descriptors_.clear();
  blocks_.clear();
  wrap_.clear();
}

void TParserVer2::AddDescriptor(std::string key, int32_t variable) {
  // Sorted by key; an equal key goes after the ones already there.
  auto pos = std::upper_bound(
      descriptors_.begin(), descriptors_.end(), key,
      [](const std::string& k, const auto& item) { return CompareText(k, item.first) < 0; });
  descriptors_.emplace(pos, std::move(key), variable);
}

bool TParserVer2::GetDescriptor(SessionContext& ctx) {
  try {
    TInputTable& table = ctx.slInputData;
    int i = table.IndexOf(kDescriptorId);
    if (i < 0) return false;
    for (TInputRef element = table.Object(i); element && element->Id == kDescriptorId;
         element = table.Object(i)) {
      ctx.Host.Pump();
      if (element->Data.empty()) {
        ++i;
        continue;
      }
      uint32_t v = 0;
      for (size_t b = 0; b < 4 && b < element->Data.size(); ++b) {
        v |= uint32_t(element->Data[b]) << (8 * b);
      }
      if (v != 0) {
        AddDescriptor(Format("%5.5u", static_cast<unsigned>(element->ArrayIndex)), int32_t(v));
      }
      table.Delete(i);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[TParserVer2.GetDescriptor] Exception: ") + e.what());
    return false;
  }
}

bool TParserVer2::LoadJournal(SessionContext& ctx) {
  static const std::string kPrefix = "[TParserVer2.LoadJournal] ";
  try {
    blocks_.assign(descriptors_.size(), TInputBytes());
    for (size_t k = 0; k < descriptors_.size(); ++k) {
      ctx.Host.Pump();
      const int32_t v = descriptors_[k].second;
      const int i = ctx.slInputData.IndexOf(v);
      if (i < 0) {
        WriteLog(kPrefix + "Не найдены данные для индекса " + std::to_string(v));
        continue;
      }
      const TInputRef piece = ctx.slInputData.Object(i);
      if (piece->Data.empty()) {
        WriteLog(kPrefix + "Ошибка при загрузке индекса " + std::to_string(v));
        return false;
      }
      // The piece's bytes stay in the table (a view of them is kept) until UnpackJournal
      // has handed them to the library, which copies them.
      blocks_[k] = piece->Data;
      ctx.slInputData.Delete(i);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(kPrefix + "Exception: " + e.what());
    return false;
  }
}

bool TParserVer2::UnpackJournal(SessionContext& ctx) {
  static const std::string kPrefix = "[TParserVer2.UnpackJournal] ";
  records_.clear();
  order_ = TOrder::kDelivered;
  delivered_.clear();
  bytes_.clear();
  try {
    // The image is the pieces joined in order. The library takes at most 255 blocks of
    // at most 65535 bytes, so longer pieces are cut into several blocks, and when that
    // makes too many the joined image is cut into blocks of the largest size.
    std::vector<uint8_t*> pointers;
    std::vector<uint16_t> lengths;
    // The library takes non-const block pointers but only copies from them.
    auto cut = [&](std::span<const uint8_t> bytes) {
      size_t at = 0;
      do {
        const size_t n = std::min(kMaxBlockLength, bytes.size() - at);
        pointers.push_back(n ? const_cast<uint8_t*>(bytes.data()) + at : nullptr);
        lengths.push_back(static_cast<uint16_t>(n));
        at += n;
      } while (at < bytes.size());
    };
    for (const TInputBytes& block : blocks_) cut(block);
    TData joined;
    if (pointers.size() > kMaxBlocks) {
      for (const TInputBytes& block : blocks_)
        joined.insert(joined.end(), block.begin(), block.end());
      pointers.clear();
      lengths.clear();
      cut(joined);
      if (pointers.size() > kMaxBlocks) {
        WriteLog(kPrefix + "Образ журнала длиннее " + std::to_string(kMaxBlocks * kMaxBlockLength) +
                 " байт, остаток не разобран");
        pointers.resize(kMaxBlocks);
        lengths.resize(kMaxBlocks);
      }
    }

    int16_t error = 0;
    if (trelbo_.JournalCreate(pointers.data(), lengths.data(), uint32_t(pointers.size()), &error) !=
        0) {
      return false;
    }
    // The library keeps a copy of the image: the pieces are not needed any more, and the
    // table's blocks that held them are freed.
    std::vector<TInputBytes>().swap(blocks_);
    TData().swap(joined);
    ctx.slInputData.ReleaseUnusedBytes();
    if (trelbo_.JournalOpen(nullptr) != 0) return false;

    std::vector<uint8_t> buffer(TTrelbo::kMaxRecordLength);
    uint32_t label[2] = {0, 0};
    uint16_t code = 0;
    uint16_t length = TTrelbo::kMaxRecordLength;
    // A counting pass first, so that the record lists and the byte array are allocated
    // once at their sizes instead of growing by doubling.
    size_t count = 0;
    size_t byteCount = 0;
    int32_t result = trelbo_.JournalReadFirst(label, &code, buffer.data(), &length);
    while (result == 0) {
      ++count;
      byteCount += length;
      length = TTrelbo::kMaxRecordLength;
      result = trelbo_.JournalReadNext(label, &code, buffer.data(), &length);
    }
    delivered_.reserve(count);
    bytes_.reserve(byteCount);
    length = TTrelbo::kMaxRecordLength;
    result = trelbo_.JournalReadFirst(label, &code, buffer.data(), &length);
    while (result == 0) {
      TJournalData record;
      record.Label[0] = label[0];
      record.Label[1] = label[1];
      record.Code = code;
      record.Len = length;
      record.Offset = static_cast<uint32_t>(bytes_.size());
      record.Delivered = label[0];
      bytes_.insert(bytes_.end(), buffer.begin(), buffer.begin() + length);
      delivered_.push_back(record);
      ctx.Host.Pump();
      length = TTrelbo::kMaxRecordLength;
      result = trelbo_.JournalReadNext(label, &code, buffer.data(), &length);
    }
    trelbo_.JournalClose();
    // Every record is out: an empty journal in the library frees its copy of the image.
    trelbo_.JournalCreate(nullptr, nullptr, 0, &error);
    // A length left as it was means a record the buffer could not take: the records read
    // so far are decoded as a partial journal.
    if (length != 0) WriteLog(kPrefix + "Error = " + std::to_string(result));
    return true;
  } catch (const std::exception& e) {
    trelbo_.JournalClose();
    WriteLog(kPrefix + "Exception: " + e.what());
    return false;
  }
}

uint64_t TParserVer2::KeyAt(size_t i) const {
  switch (order_) {
    case TOrder::kDelivered:
      return delivered_[i].Label[0];
    case TOrder::kReversed:
      return delivered_[delivered_.size() - 1 - i].Label[0];
    default:
      return records_[i].key;
  }
}

uint32_t TParserVer2::IndexAt(size_t i) const {
  switch (order_) {
    case TOrder::kDelivered:
      return static_cast<uint32_t>(i);
    case TOrder::kReversed:
      return static_cast<uint32_t>(delivered_.size() - 1 - i);
    default:
      return records_[i].index;
  }
}

void TParserVer2::ListRecords() {
  if (order_ == TOrder::kListed) return;
  TBigVector<TRecord> listed(delivered_.size());
  for (size_t i = 0; i < listed.size(); ++i) listed[i] = {KeyAt(i), IndexAt(i)};
  records_.swap(listed);
  order_ = TOrder::kListed;
}

void TParserVer2::SortRecords() {
  const auto less = [](const TRecord& a, const TRecord& b) { return a.key < b.key; };
  if (order_ != TOrder::kListed) {
    // The list is the delivery order, or its reverse, as long as no key changed: the
    // library delivers newest first, so a strictly descending delivery only needs turning.
    size_t ascending = 0, descending = 0;
    for (size_t i = 0; i + 1 < delivered_.size(); ++i) {
      const uint64_t a = KeyAt(i), b = KeyAt(i + 1);
      ascending += a <= b;
      descending += a > b;
    }
    const size_t pairs = delivered_.empty() ? 0 : delivered_.size() - 1;
    if (ascending == pairs) return;
    if (descending == pairs) {
      order_ = order_ == TOrder::kDelivered ? TOrder::kReversed : TOrder::kDelivered;
      return;
    }
    ListRecords();
  }
  // A list strictly descending only needs turning.
  const auto greaterEqual = [](const TRecord& a, const TRecord& b) { return a.key >= b.key; };
  if (std::is_sorted(records_.begin(), records_.end(), less)) return;
  if (std::is_sorted(records_.begin(), records_.end(), greaterEqual)) {
    std::reverse(records_.begin(), records_.end());
    return;
  }
  std::stable_sort(records_.begin(), records_.end(), less);
}

bool TParserVer2::CorrectLabel() {
  try {
    if (delivered_.empty()) return true;
    const uint32_t first = Low(KeyAt(0));
    const uint32_t last = Low(KeyAt(delivered_.size() - 1));
    if (uint32_t(last - first) < kHalfCircle) return true;
    size_t gap = delivered_.size();
    for (size_t i = 0; i + 1 < delivered_.size(); ++i) {
      if (uint32_t(Low(KeyAt(i + 1)) - Low(KeyAt(i))) > kHalfCircle) {
        gap = i;
        break;
      }
    }
    if (gap == delivered_.size()) return true;
    // The keys change: the list is written out.
    ListRecords();

    wrap_.assign(records_.size(), TWrapRow{});
    auto fill = [&](int column) {
      for (size_t i = 0; i < records_.size(); ++i) {
        wrap_[i].key[column] = records_[i].key;
        wrap_[i].label[column] = delivered_[records_[i].index].Label[0];
      }
    };
    fill(0);
    // The records before the gap are the newer ones: they come after the others.
    for (size_t i = 0; i <= gap; ++i) records_[i].key = Low(records_[i].key) + kWrap;
    SortRecords();
    fill(1);
    auto label = [&](size_t i) -> uint32_t& { return delivered_[records_[i].index].Label[0]; };
    uint32_t previous = label(0);
    label(0) = 0;
    for (size_t i = 1; i < records_.size(); ++i) {
      const uint32_t own = label(i);
      label(i) = label(i - 1) + (own - previous);
      previous = own;
    }
    fill(2);
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[TParserVer2.CorrectLabel] Exception: ") + e.what());
    return false;
  }
}

bool TParserVer2::ParseJournal(SessionContext& ctx) {
  try {
    TGraphIndex index(ctx.slGraph);
    const TKsuVocGroups* groups = dicts_.KsuVocGroups.get();
    // The journal gets at most the records outside group 7: room for them at once.
    size_t events = 0;
    for (const TJournalData& d : delivered_) events += !(groups && groups->InGroup7(d.Code));
    ctx.Journal.Reserve(size_t(ctx.Journal.Count()) + events);
    // Without the page "Unpacked" the delivered records are not read again: in the common
    // turned order they are read from the last one back, and the memory of those read
    // is given back as the decoding goes, so that it does not add to the decoded events.
    const bool release = !keepUnpacked_ && order_ == TOrder::kReversed;
    constexpr size_t kReleaseStep = 1 << 16;
    for (size_t i = 0; i < delivered_.size(); ++i) {
      if (release && i % kReleaseStep == 0 && i > 0) {
        const size_t read = IndexAt(i - 1);
        ReleaseBigTail(bytes_.data(), bytes_.capacity(), delivered_[read].Offset);
        ReleaseBigTail(delivered_.data(), delivered_.capacity() * sizeof(TJournalData),
                       read * sizeof(TJournalData));
      }
      const TJournalData& d = delivered_[IndexAt(i)];
      const TJournal2::TBytes data = Data(d);
      if (groups && groups->InGroup7(d.Code)) {
        journal2_.ParsingGraph(ctx, d.Label[0], d.Label[1], d.Code, data, &index);
      } else {
        journal2_.ParsingEvent(ctx, d.Label[0], d.Label[1], d.Code, data);
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[TParserVer2.ParseJournal] Exception: ") + e.what());
    return false;
  }
}

bool TParserVer2::FillValues(SessionContext& ctx) {
  try {
    const int n = ctx.slGraph.Count();
    if (n == 0 || ctx.iDebug != 0) return true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<TEventData*> events(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) events[size_t(i)] = ctx.slGraph.Object(i);
    // For each position, the next position (from there on) with a finite value, or the
    // last position when none follows.
    std::vector<int> next(static_cast<size_t>(n));
    for (int c = 1; c <= TEventData::kValueCount; ++c) {
      int following = -1;
      for (int i = n - 1; i >= 0; --i) {
        if (std::isfinite(events[size_t(i)]->GetValue(c))) following = i;
        next[size_t(i)] = following < 0 ? n - 1 : following;
      }
      TEventData* prev = events[size_t(following < 0 ? 0 : following)];
      if (std::isinf(prev->GetValue(c))) prev->SetValue(c, nan);
      for (int i = 0; i < n; ++i) {
        TEventData* e = events[size_t(i)];
        const float v = e->GetValue(c);
        if (std::isfinite(v)) {
          prev = e;
          continue;
        }
        if (!std::isinf(v)) continue;  // a value marked invalid stays as it is
        const TEventData* later = events[size_t(next[size_t(i)])];
        const float before = prev->GetValue(c);
        const float after = later->GetValue(c);
        if (!std::isnan(before) && !std::isnan(after)) {
          if (std::isinf(after)) {
            // No finite value follows: hold the last one.
            e->SetValue(c, before);
            continue;
          }
          e->SetValue(c, later->DateTime != prev->DateTime ? before : after);
        } else {
          e->SetValue(c, nan);
        }
        prev = e;
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("[TParserVer2.FillValues] Exception: ") + e.what());
    return false;
  }
}

std::string TParserVer2::RecordKeyAt(int i) const {
  return i >= 0 && i < RecordCount() ? RecordKey(KeyAt(size_t(i))) : std::string();
}

const TJournalData* TParserVer2::Record(int i) const {
  return i >= 0 && i < RecordCount() ? &delivered_[IndexAt(size_t(i))] : nullptr;
}

std::span<const uint8_t> TParserVer2::Data(const TJournalData& record) const {
  return std::span<const uint8_t>(bytes_).subspan(record.Offset, record.Len);
}

std::array<std::string, 6> TParserVer2::UnpackedRow(int i) const {
  if (i < 0 || i >= UnpackedCount()) return {};
  const TJournalData& u = delivered_[size_t(i)];
  std::string bytes;
  bytes.reserve(size_t(u.Len) * 3);
  for (uint8_t b : Data(u)) bytes += Format("%2.2X ", b);
  return {Format("%8.8u", static_cast<unsigned>(i + 1)),
          Format("0x%15.15X", u.Delivered),
          FormatDateTime("yyyy.mm.dd hh:nn:ss", TJournal2::RecordTime(u.Label[1])),
          Format("0x%5.5X", static_cast<unsigned>(u.Code)),
          Format("0x%3.3X", static_cast<unsigned>(u.Len)),
          bytes};
}

std::array<std::string, 6> TParserVer2::WrapRow(int i) const {
  if (i < 0 || i >= WrapCount()) return {};
  const TWrapRow& w = wrap_[size_t(i)];
  std::array<std::string, 6> row;
  for (int k = 0; k < 3; ++k) {
    row[size_t(2 * k)] = RecordKey(w.key[k]);
    row[size_t(2 * k + 1)] = std::to_string(w.label[k]);
  }
  return row;
}

}  // namespace kalmet
