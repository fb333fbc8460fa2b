/*
 * Stores values in 24-byte slots held in chunks that double in size. Data of up to 8 bytes sits
 * inside the slot, and longer data goes into shared byte blocks or a block of its own. Add only
 * appends a slot. The next read calls Settle, which sorts the new slots by the decimal text of
 * their id and merges them into order_, the slot numbers in table order. Delete only removes a
 * number from order_, so the bytes stay until ReleaseUnusedBytes or ClearValues.
 */
#include "session/input_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kalmet {
namespace {

constexpr size_t kInline = sizeof(uint64_t);
constexpr int kFirstChunkBits = 8;  // the first chunk's slots: 256 (6 KB); each next doubles
// Shared byte blocks grow from 64 KB to 2 MB; data at least kOwnBlock long gets its own.
constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = size_t{2} << 20;
constexpr size_t kOwnBlock = size_t{256} << 10;
// The counting sort's array costs the id range; it is used while that range is at most
// this many times the slots to sort (else a comparison sort).
constexpr int64_t kDenseFactor = 4;
constexpr uint32_t kMaxRecords = static_cast<uint32_t>(std::numeric_limits<int>::max());

// Widening to int64_t first keeps INT32_MIN valid: its magnitude 2147483648 does not fit an
// int32_t.
uint64_t Magnitude(int32_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v))
               : static_cast<uint64_t>(v);
}

// Counts decimal digits, 1 for zero; for example 999 gives 3 and 1000 gives 4.
int Digits(uint64_t v) {
  int n = 1;
  for (uint64_t limit = 10; n < 20 && v >= limit; limit *= 10) ++n;
  return n;
}

// The chunk of slot n and its place there (chunk k starts at slot (2^k - 1) << 8).
struct TChunkPlace {
  size_t chunk;
  size_t offset;
};
// For n = 300: q = 2, k = 1, offset = 300 - 256 = 44; slot 768 gives q = 4, k = 2, offset 0, the
// start of chunk 2.
TChunkPlace ChunkOf(uint32_t n) {
  const uint32_t q = (n >> kFirstChunkBits) + 1;
  const int k = std::bit_width(q) - 1;
  return {static_cast<size_t>(k), n - (((size_t{1} << k) - 1) << kFirstChunkBits)};
}

// A number ordered as the decimal text of id, character by character ("-" before
// digits; a text before the longer texts it begins): the sign, then the magnitude padded
// with "0" (the lowest digit) to ten digits, then the number of digits, so that of two
// texts equal after padding the shorter sorts first.
uint64_t TextOrder(int32_t id) {
  static constexpr uint64_t kPad[11] = {0,     1000000000, 100000000, 10000000, 1000000, 100000,
                                        10000, 1000,       100,       10,       1};
  const uint64_t magnitude = Magnitude(id);
  const int digits = Digits(magnitude);
  // Example: 1 gives 1000000000 << 4 | 1 and 10 the same magnitude with 2 digits, so "1" sorts
  // first; 12 pads to 1200000000, below 2000000000 for 2, as "12" < "2". Negative ids lack bit 62
  // and sort before all others.
  return uint64_t{id >= 0} << 62 | (magnitude * kPad[digits]) << 4 | uint64_t(digits);
}

// Whether the decimal text of a sorts before that of b, without making the texts.
bool KeyLess(int32_t a, int32_t b) {
  return a != b && TextOrder(a) < TextOrder(b);
}

}  // namespace

TInputBytes TInputBytes::View(std::span<const uint8_t> bytes) {
  TInputBytes view;
  // Only the span part is pointed at the outside bytes; own_ stays empty.
  static_cast<std::span<const uint8_t>&>(view) = bytes;
  view.view_ = true;
  return view;
}

TInputBytes::TInputBytes(const TInputBytes& other)
    : std::span<const uint8_t>(other), own_(other.own_), view_(other.view_) {
  // The copied span still points at other's bytes, so it is repointed at this object's own copy
  // unless it is a view.
  Rebind();
}

TInputBytes::TInputBytes(TInputBytes&& other) noexcept
    : std::span<const uint8_t>(other), own_(std::move(other.own_)), view_(other.view_) {
  Rebind();
  other.own_.clear();
  other.view_ = false;
  other.Rebind();
}

TInputBytes& TInputBytes::operator=(const TInputBytes& other) {
  // Copies into a temporary and moves it in, so own_ and the span stay in step.
  if (this != &other) *this = TInputBytes(other);
  return *this;
}

TInputBytes& TInputBytes::operator=(TInputBytes&& other) noexcept {
  if (this == &other) return *this;
  static_cast<std::span<const uint8_t>&>(*this) = other;
  own_ = std::move(other.own_);
  view_ = other.view_;
  Rebind();
  other.own_.clear();
  other.view_ = false;
  other.Rebind();
  return *this;
}

void TInputBytes::resize(size_t n) {
  // A view is first copied into own_, so resizing never writes through to the table's bytes.
  if (view_) {
    own_.assign(begin(), end());
    view_ = false;
  }
  own_.resize(n);
  Rebind();
}

TInputBytes::operator TData() && {
  if (view_) return TData(begin(), end());
  // The owned bytes are moved out and this object is left empty.
  TData out = std::move(own_);
  own_.clear();
  Rebind();
  return out;
}

bool operator==(const TInputBytes& a, const TInputBytes& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void TInputBytes::Rebind() {
  // Owned bytes are repointed after each change to own_, since that may move its storage; a view
  // keeps its outside span.
  if (!view_) static_cast<std::span<const uint8_t>&>(*this) = own_;
}

TInputTable::~TInputTable() = default;

const TInputTable::Slot& TInputTable::SlotAt(uint32_t n) const {
  const TChunkPlace at = ChunkOf(n);
  return slot_chunks_[at.chunk][at.offset];
}

std::span<const uint8_t> TInputTable::Bytes(const Slot& slot) const {
  uint64_t position = slot.data, length = slot.length;
  // A wide slot's data is an index into wide_, whose entry holds the real position and length,
  // even for data of 8 bytes or less.
  if (slot.length == kWide) {
    const Wide& w = wide_[slot.data];
    position = w.position;
    length = w.length;
  } else if (length <= kInline) {
    // Inline bytes are viewed inside the slot itself, so the span lives as long as the slot's
    // chunk.
    return {reinterpret_cast<const uint8_t*>(&slot.data), length};
  }
  if (length == 0) return {};
  return {byte_blocks_[position >> 32].get() + (position & 0xFFFFFFFFu), length};
}

int32_t TInputTable::SlotArrayIndex(const Slot& slot) const {
  return slot.length == kWide ? wide_[slot.data].arrayIndex : slot.arrayIndex;
}

int32_t TInputTable::SlotQuality(const Slot& slot) const {
  return slot.length == kWide ? wide_[slot.data].quality : slot.quality;
}

uint8_t* TInputTable::ReserveBytes(size_t length) {
  if (length == 0) return nullptr;
  if (length > 0xFFFFFFFFu) throw std::length_error("value data longer than 4 GiB");
  // Data of 256 KB or more gets a block of exactly its length, which joins byte_blocks_ only in
  // CommitBytes.
  if (length >= kOwnBlock) {
    pending_block_ = TBigArray<uint8_t>(length);
    return pending_block_.get();
  }
  pending_block_.reset();
  if (shared_size_ - shared_used_ < length) {
    // A new shared block is twice the last, from 64 KB up to 2 MB, and never smaller than the
    // data: 128 KB follows 64 KB, and the rest of the old block is left unused.
    const size_t grown =
        shared_size_ == 0 ? kFirstBlock : std::min(kLargestBlock, shared_size_ * 2);
    const size_t size = std::max(grown, length);
    byte_blocks_.emplace_back(size);
    shared_block_ = byte_blocks_.size() - 1;
    shared_used_ = 0;
    shared_size_ = size;
  }
  return byte_blocks_[shared_block_].get() + shared_used_;
}

uint64_t TInputTable::CommitBytes(size_t length) {
  if (length == 0) return 0;
  if (pending_block_) {
    byte_blocks_.push_back(std::move(pending_block_));
    return static_cast<uint64_t>(byte_blocks_.size() - 1) << 32;
  }
  const uint64_t position = static_cast<uint64_t>(shared_block_) << 32 | shared_used_;
  // Space is counted as used only here, so a reserve whose fill raised is handed to the next
  // record.
  shared_used_ += length;
  return position;
}

void TInputTable::Add(int32_t id, int32_t arrayIndex, int32_t quality, TDateTime time,
                      std::span<const uint8_t> data) {
  Add(id, arrayIndex, quality, time, data.size(),
      [&data](uint8_t* dst) { std::memcpy(dst, data.data(), data.size()); });
}

void TInputTable::Add(int32_t id, int32_t arrayIndex, int32_t quality, TDateTime time,
                      size_t length, const std::function<void(uint8_t*)>& fill) {
  if (slots_ >= kMaxRecords) throw std::length_error("too many values in the table");
  const TChunkPlace at = ChunkOf(slots_);
  // A chunk is allocated when the first slot that falls in it is added; chunk k has 256 << k
  // slots.
  if (at.chunk == slot_chunks_.size())
    slot_chunks_.emplace_back(size_t{1} << (kFirstChunkBits + at.chunk));
  Slot slot{id, 0, 0, 0, time, 0};
  // A slot is narrow when array index and quality fit a byte and the length is below kWide, the
  // value marking a wide slot.
  const bool narrow =
      arrayIndex >= 0 && arrayIndex <= 0xFF && quality >= 0 && quality <= 0xFF && length < kWide;
  if (narrow && length <= kInline) {
    // fill writes into a zeroed local array, so unused inline bytes are zero.
    uint8_t bytes[kInline] = {};
    if (length > 0) fill(bytes);
    std::memcpy(&slot.data, bytes, sizeof bytes);
  } else {
    // The bytes are written where they stay and counted in once fill has returned.
    uint8_t* dst = ReserveBytes(length);
    if (length > 0) fill(dst);
    slot.data = CommitBytes(length);
  }
  if (narrow) {
    slot.arrayIndex = static_cast<uint8_t>(arrayIndex);
    slot.quality = static_cast<uint8_t>(quality);
    slot.length = static_cast<uint16_t>(length);
  } else {
    // A wide slot keeps its full fields in wide_ and stores only the entry's index in data.
    wide_.push_back({arrayIndex, quality, slot.data, length});
    slot.length = kWide;
    slot.data = wide_.size() - 1;
  }
  // The slot is stored and counted only after fill has returned, so a raising fill adds nothing.
  slot_chunks_[at.chunk][at.offset] = slot;
  ++slots_;
}

void TInputTable::Add(const TInputData& record) {
  Add(record.Id, record.ArrayIndex, record.Quality, record.Time, record.Data);
}

void TInputTable::Add(std::unique_ptr<TInputData> record) {
  if (record) Add(*record);
}

void TInputTable::SortPending(TBigVector<uint32_t>& out) const {
  const uint32_t first = settled_, n = slots_ - settled_;
  int32_t low = SlotAt(first).id, high = low;
  for (uint32_t s = first; s < slots_; ++s) {
    low = std::min(low, SlotAt(s).id);
    high = std::max(high, SlotAt(s).id);
  }
  out.resize(n);
  // Computed in 64 bits, because high - low can reach 2^32 - 1.
  const int64_t range = int64_t{high} - low + 1;
  if (range <= kDenseFactor * int64_t{n}) {
    // Counting sort: the distinct ids in key order give each id its first position;
    // walking the slots from the newest puts the newest first among equal keys.
    std::vector<uint32_t> next(static_cast<size_t>(range), 0);
    // Example: pending ids 5, 12, 5 in slots 0..2 give range 8, within 4 * 3. The counts are 5:2
    // and 12:1, and key order "12", "5" gives starts 0 and 1. Walking back puts slot 2 at 1, slot
    // 1 at 0 and slot 0 at 2, so out is 1, 2, 0.
    for (uint32_t s = first; s < slots_; ++s) ++next[static_cast<size_t>(SlotAt(s).id - low)];
    std::vector<int32_t> ids;
    for (size_t k = 0; k < next.size(); ++k) {
      if (next[k] != 0) ids.push_back(static_cast<int32_t>(low + static_cast<int64_t>(k)));
    }
    std::sort(ids.begin(), ids.end(), KeyLess);
    uint32_t position = 0;
    for (int32_t id : ids) {
      uint32_t& slot_count = next[static_cast<size_t>(id - low)];
      const uint32_t count = slot_count;
      slot_count = position;
      position += count;
    }
    for (uint32_t s = slots_; s-- > first;)
      out[next[static_cast<size_t>(SlotAt(s).id - low)]++] = s;
  } else {
    // By key, the newest (highest slot) first among equal keys.
    for (uint32_t k = 0; k < n; ++k) out[k] = first + k;
    std::sort(out.begin(), out.end(), [this](uint32_t a, uint32_t b) {
      const uint64_t x = TextOrder(SlotAt(a).id), y = TextOrder(SlotAt(b).id);
      return x != y ? x < y : a > b;
    });
  }
}

void TInputTable::Settle() const {
  if (settled_ == slots_) return;
  if (order_.empty()) {
    SortPending(order_);
  } else {
    // Only the new slots are sorted, then merged with the already sorted order_ in one pass.
    TBigVector<uint32_t> pending, merged(order_.size() + (slots_ - settled_));
    SortPending(pending);
    // Ties take the pending (newer) slot first.
    std::merge(pending.begin(), pending.end(), order_.begin(), order_.end(), merged.begin(),
               [this](uint32_t a, uint32_t b) { return KeyLess(SlotAt(a).id, SlotAt(b).id); });
    order_.swap(merged);
  }
  settled_ = slots_;
}

const TInputTable::Slot* TInputTable::SlotOf(int index) const {
  Settle();
  if (index < 0 || static_cast<size_t>(index) >= order_.size()) return nullptr;
  return &SlotAt(order_[static_cast<size_t>(index)]);
}

std::string TInputTable::Key(int index) const {
  const Slot* slot = SlotOf(index);
  return slot ? std::to_string(slot->id) : std::string();
}

TInputRef TInputTable::Object(int index) const {
  const Slot* slot = SlotOf(index);
  if (!slot) return nullptr;
  return TInputRef(TInputData{slot->id, SlotArrayIndex(*slot), SlotQuality(*slot), slot->time,
                              TInputBytes::View(Bytes(*slot))});
}

void TInputTable::Delete(int index) {
  Settle();
  if (index < 0 || static_cast<size_t>(index) >= order_.size()) return;
  // Only the slot number leaves the order; the slot and its bytes stay allocated.
  order_.erase(order_.begin() + index);
}

int TInputTable::IndexOf(int32_t id) const {
  Settle();
  // lower_bound finds the first entry with the key, which is the newest for that id.
  auto it = std::lower_bound(order_.begin(), order_.end(), id, [this](uint32_t s, int32_t key) {
    return KeyLess(SlotAt(s).id, key);
  });
  if (it == order_.end() || SlotAt(*it).id != id) return -1;
  return static_cast<int>(it - order_.begin());
}

TInputRef TInputTable::Find(int32_t id) const {
  return Object(IndexOf(id));
}

void TInputTable::ReleaseUnusedBytes() {
  Settle();
  std::vector<bool> used(byte_blocks_.size(), false);
  for (uint32_t s : order_) {
    const Slot& slot = SlotAt(s);
    const std::span<const uint8_t> bytes = Bytes(slot);
    // Narrow slots of more than 8 bytes and wide slots with data lie in a block; inline and empty
    // data do not.
    const bool inBlock = slot.length == kWide ? !bytes.empty() : slot.length > kInline;
    if (inBlock) used[(slot.length == kWide ? wide_[slot.data].position : slot.data) >> 32] = true;
  }
  // The block being filled stays: the next small record goes there.
  if (shared_size_ != 0 && shared_block_ < used.size()) used[shared_block_] = true;
  for (size_t b = 0; b < used.size(); ++b) {
    // A freed block stays in byte_blocks_ as an empty entry, so other block numbers in positions
    // stay valid.
    if (!used[b]) byte_blocks_[b].reset();
  }
}

void TInputTable::ClearValues() {
  std::vector<TBigArray<Slot>>().swap(slot_chunks_);
  std::vector<Wide>().swap(wide_);
  std::vector<TBigArray<uint8_t>>().swap(byte_blocks_);
  pending_block_.reset();
  TBigVector<uint32_t>().swap(order_);
  slots_ = settled_ = 0;
  shared_block_ = shared_used_ = shared_size_ = 0;
}

uint16_t TInputTable::GetValueWord(int32_t id) const {
  const Slot* slot = SlotOf(IndexOf(id));
  if (!slot) return 0;
  const std::span<const uint8_t> d = Bytes(*slot);
  const uint16_t lo = d.size() > 0 ? d[0] : 0;
  const uint16_t hi = d.size() > 1 ? d[1] : 0;
  // Little-endian from the first two bytes, with missing bytes as 0: {0x34, 0x12} gives 0x1234,
  // and an unknown id gives 0.
  return static_cast<uint16_t>(lo + 256 * hi);
}

TData TInputTable::GetValueData(int32_t id) const {
  const Slot* slot = SlotOf(IndexOf(id));
  if (!slot) return {};
  const std::span<const uint8_t> d = Bytes(*slot);
  return TData(d.begin(), d.end());
}

TDateTime TInputTable::GetValueTime(int32_t id) const {
  const Slot* slot = SlotOf(IndexOf(id));
  return slot ? slot->time : 0;
}

}  // namespace kalmet
