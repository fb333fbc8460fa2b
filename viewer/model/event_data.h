// One decoded journal event or graph sample, with its decoded extended values. Texts are
// views: of the dictionaries (names, units), of literals, or of the session's text pool
// (TEventStore), so that a record holds no heap block of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/event_key.h"
#include "model/keyed_list.h"

namespace kalmet {

// "%5.5u" of a number, the key of extended values.
std::string ExNumberKey(uint32_t number);

struct TExData {
  TExData() = default;
  TExData(std::string_view name, std::string_view text, std::array<uint8_t, 4> raw,
          std::string_view ed, uint32_t num = 0)
      : Name(name), Text(text), Raw(raw), Ed(ed), Num(num) {}

  std::string_view Name;
  std::string_view Text;
  std::array<uint8_t, 4> Raw{};
  std::string_view Ed;
  // The extra value's number, its list key spelled "%5.5u".
  uint32_t Num = 0;

  // "Name Text Ed", as the views show a value.
  std::string DisplayText() const;
};

// The extended values of an event: absent (null), or a list sorted by number. While a
// decoder fills it, the values are held by the list; TEventStore::Seal moves them into the
// session's shared array. Written as a pointer (ExData->Count(), ExData == nullptr) as the
// list used to be.
class TExList {
 public:
  bool Present() const { return present_; }
  explicit operator bool() const { return present_; }
  friend bool operator==(const TExList& list, std::nullptr_t) { return !list.present_; }
  const TExList* operator->() const { return this; }
  TExList* operator->() { return this; }

  TExList() = default;
  TExList(const TExList&) = delete;
  TExList& operator=(const TExList&) = delete;
  ~TExList() { DropOwn(); }

  int Count() const { return static_cast<int>(sealed_ ? count_ : own_ ? own_->size() : 0); }
  const TExData* Object(int i) const;
  // "%5.5u" of the value's number.
  std::string Key(int i) const;
  std::span<const TExData> Values() const;

  // Makes the list present (and empty).
  void Create();
  void Add(const TExData& value);
  // Orders the values by number, equal numbers in the order added.
  void Sort();
  // Refers to values held elsewhere (the store); drops the list's own.
  void Refer(const TExData* values, uint32_t count);

 private:
  void DropOwn();

  // The values being filled (own_) or, once sealed, those held elsewhere (sealed_ true):
  // one pointer either way, as a session holds a million lists.
  union {
    std::vector<TExData>* own_ = nullptr;
    const TExData* held_;
  };
  uint32_t count_ = 0;
  bool present_ = false;
  bool sealed_ = false;
};

class TEventData {
 public:
  static constexpr int kValueCount = 27;

  explicit TEventData(float initial = 0);
  TEventData(const TEventData&) = delete;
  TEventData& operator=(const TEventData&) = delete;
  ~TEventData();

  // (Fields ordered to leave no padding: a session holds a million of them.)
  TEventKey Key;
  double DateTime = 0;
  uint32_t Id = 0;
  uint32_t Code = 0;
  int32_t GraphPoint = 0;
  uint32_t Color = 0;  // 0x00BBGGRR
  int32_t Stop = 0;

 private:
  float initial_ = 0;

 public:
  std::string_view Name;
  // Extended values; null when the event has none.
  TExList ExData;

  void SetValue(int i, float v);
  float GetValue(int i) const;
  int ValueCount() const { return kValueCount; }

  // The 27 values live outside the record: in the store for the session's samples, in a
  // block of the record's own when it is made alone; a record without them (an event)
  // reads its initial value everywhere.
  void UseValues(float* values);

 private:
  static constexpr uintptr_t kOwnValues = 1;
  float* Values() const { return reinterpret_cast<float*>(values_ & ~kOwnValues); }

  // The value block; its lowest bit (free in a float's address) is set when the block is
  // the record's own, so that a record holds one word for its values.
  uintptr_t values_ = 0;
};

// Session lists of events and samples under their numeric keys. The records belong to
// the session's store; a record handed over alone (fixtures) is kept by the list.
class TEventList : public TKeyedListBase<TEventData, TEventData*, TEventKey> {
 public:
  void Add(TEventKey key, TEventData* event) { items_.emplace_back(key, event); }
  void Add(TEventKey key, std::unique_ptr<TEventData> event) {
    items_.emplace_back(key, event.get());
    adopted_.push_back(std::move(event));
  }
  void Reserve(size_t n) { items_.reserve(n); }
  void Clear() {
    items_.clear();
    adopted_.clear();
  }

 private:
  std::vector<std::unique_ptr<TEventData>> adopted_;
};
using TEventRefList = TRefList<TEventData, TEventKey>;

}  // namespace kalmet
