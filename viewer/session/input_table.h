// The variable value table: every value of the open session, keyed by the decimal text
// of the variable number, sorted by key, the most recently added duplicate first.
// Values are kept in compact fixed-size slots and their bytes in large shared blocks, so
// a session of millions of small values costs a few dozen bytes a value and no heap
// object each. Readers get records by value (TInputRef) whose data views the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "session/big_block.h"
#include "session/conversions.h"
#include "session/date_time.h"

namespace kalmet {

// The data bytes of one value: owned (records built by callers) or a view of the bytes
// a table holds (records read from a table; valid until the table is cleared). It is a
// span of its bytes, so it passes to span parameters as it is, and converts to a TData.
class TInputBytes : public std::span<const uint8_t> {
 public:
  TInputBytes() = default;
  TInputBytes(TData bytes) : own_(std::move(bytes)) { Rebind(); }  // NOLINT: implicit
  TInputBytes(std::initializer_list<uint8_t> bytes) : own_(bytes) { Rebind(); }
  // A view of bytes owned elsewhere.
  static TInputBytes View(std::span<const uint8_t> bytes);

  TInputBytes(const TInputBytes& other);
  TInputBytes(TInputBytes&& other) noexcept;
  TInputBytes& operator=(const TInputBytes& other);
  TInputBytes& operator=(TInputBytes&& other) noexcept;

  std::span<const uint8_t> Span() const { return *this; }

  // Writing makes the bytes owned.
  template <class It>
  void assign(It first, It last) {
    own_.assign(first, last);
    view_ = false;
    Rebind();
  }
  void resize(size_t n);

  operator TData() const& { return TData(begin(), end()); }  // NOLINT: implicit
  operator TData() &&;                                       // NOLINT: implicit

  friend bool operator==(const TInputBytes& a, const TInputBytes& b);

 private:
  void Rebind();

  TData own_;
  bool view_ = false;
};

struct TInputData {
  int32_t Id = 0;
  int32_t ArrayIndex = 0;
  int32_t Quality = 0;
  TDateTime Time = 0;
  TInputBytes Data;
};

// One record of a table, by value; behaves like a pointer to it and is null when there
// is no such record. Its Data views the table's bytes until the table is cleared.
class TInputRef {
 public:
  TInputRef() = default;
  TInputRef(std::nullptr_t) {}  // NOLINT: implicit, as a null pointer
  explicit TInputRef(TInputData record) : record_(std::move(record)), valid_(true) {}

  const TInputData* operator->() const { return &record_; }
  const TInputData& operator*() const { return record_; }
  explicit operator bool() const { return valid_; }
  friend bool operator==(const TInputRef& r, std::nullptr_t) { return !r.valid_; }

 private:
  TInputData record_;
  bool valid_ = false;
};

class TInputTable {
 public:
  TInputTable() = default;
  TInputTable(const TInputTable&) = delete;
  TInputTable& operator=(const TInputTable&) = delete;
  ~TInputTable();

  // Adds a record under the decimal text of its Id; it goes before existing entries
  // with the same key. The bytes are copied into the table. Appending is O(1); the
  // order is settled on the next read. A record beyond 2^31 - 1 or data longer than
  // 2^32 - 1 bytes raise std::length_error.
  void Add(int32_t id, int32_t arrayIndex, int32_t quality, TDateTime time,
           std::span<const uint8_t> data);
  // The same with the data written by fill into the table's storage (length bytes at
  // the pointer it is given); when fill raises, nothing is added.
  void Add(int32_t id, int32_t arrayIndex, int32_t quality, TDateTime time, size_t length,
           const std::function<void(uint8_t*)>& fill);
  void Add(const TInputData& record);
  void Add(std::unique_ptr<TInputData> record);

  int Count() const { return static_cast<int>(order_.size() + (slots_ - settled_)); }
  // Position access in table order; out-of-range positions give empty/null.
  std::string Key(int index) const;
  TInputRef Object(int index) const;
  void Delete(int index);

  // Position of the first (most recently added) entry for id, or -1.
  int IndexOf(int32_t id) const;
  TInputRef Find(int32_t id) const;

  // Frees every record.
  void ClearValues();
  // Frees the byte blocks no remaining record's data lies in (after large records were
  // taken out and deleted). Views of deleted records' data become invalid.
  void ReleaseUnusedBytes();

  // Value access by id (the most recently added entry).
  uint16_t GetValueWord(int32_t id) const;
  TData GetValueData(int32_t id) const;
  TDateTime GetValueTime(int32_t id) const;

 private:
  static constexpr uint16_t kWide = 0xFFFF;
  // A value in 24 bytes: array index and quality of 0..255 and up to 8 data bytes are
  // held in the slot itself; anything wider goes to wide_, longer data to byte_blocks_.
  struct Slot {
    int32_t id;
    uint8_t arrayIndex;
    uint8_t quality;
    uint16_t length;  // data length, or kWide: the fields are in wide_[data]
    TDateTime time;
    uint64_t data;  // up to 8 bytes inline, else the block number << 32 | offset
  };
  static_assert(sizeof(Slot) == 24);
  struct Wide {
    int32_t arrayIndex;
    int32_t quality;
    uint64_t position;  // in byte_blocks_
    uint64_t length;
  };

  const Slot& SlotAt(uint32_t n) const;
  std::span<const uint8_t> Bytes(const Slot& slot) const;
  int32_t SlotArrayIndex(const Slot& slot) const;
  int32_t SlotQuality(const Slot& slot) const;
  // Room for the next record's data, and its position once written.
  uint8_t* ReserveBytes(size_t length);
  uint64_t CommitBytes(size_t length);
  // Table position -> slot, after settling; nullptr out of range.
  const Slot* SlotOf(int index) const;
  // Merges the slots added since the last settle into the order.
  void Settle() const;
  void SortPending(TBigVector<uint32_t>& out) const;

  // Chunk k holds kFirstChunk << k slots, so the table grows with what is read and
  // a slot is found without a search.
  std::vector<TBigArray<Slot>> slot_chunks_;
  uint32_t slots_ = 0;
  std::vector<Wide> wide_;
  std::vector<TBigArray<uint8_t>> byte_blocks_;
  // The block small data is appended to (an index into byte_blocks_) and its fill.
  size_t shared_block_ = 0, shared_used_ = 0, shared_size_ = 0;
  TBigArray<uint8_t> pending_block_;  // reserved for data too long to share
  // Slot numbers in table order; slots from settled_ on are not yet placed.
  mutable TBigVector<uint32_t> order_;
  mutable uint32_t settled_ = 0;
};

}  // namespace kalmet
