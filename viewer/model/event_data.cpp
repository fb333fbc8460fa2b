/*
 * Implements the extended-value list, whose values live either in a heap vector being filled or,
 * once sealed, in an array held elsewhere, with sealed_ telling which union member is live. A
 * record's 27 values sit in a block whose address carries an ownership flag in its lowest bit, so
 * destruction frees only blocks the record allocated itself.
 */
#include "model/event_data.h"

#include <algorithm>

namespace kalmet {

// Digits come out least significant first and are read back in reverse after zero padding to five:
// 42 gives "00042", while 123456 gives "123456", neither padded nor cut.
std::string ExNumberKey(uint32_t number) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = char('0' + number % 10);
    number /= 10;
  } while (number != 0);
  std::string key(n < 5 ? size_t(5 - n) : 0, '0');
  while (n > 0) key += digits[--n];
  return key;
}

std::string TExData::DisplayText() const {
  std::string out;
  out.reserve(Name.size() + Text.size() + Ed.size() + 2);
  out.append(Name).append(" ").append(Text).append(" ").append(Ed);
  return out;
}

const TExData* TExList::Object(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return sealed_ ? held_ + i : &(*own_)[static_cast<size_t>(i)];
}

std::string TExList::Key(int i) const {
  const TExData* v = Object(i);
  return v ? ExNumberKey(v->Num) : std::string();
}

std::span<const TExData> TExList::Values() const {
  if (sealed_) return {held_, count_};
  if (!own_) return {};
  return {own_->data(), own_->size()};
}

void TExList::Create() {
  present_ = true;
}

void TExList::Add(const TExData& value) {
  present_ = true;
  if (sealed_) {
    // Values added after sealing: the list holds its own copy again.
    auto* values = new std::vector<TExData>(held_, held_ + count_);
    sealed_ = false;
    own_ = values;
  }
  if (!own_) own_ = new std::vector<TExData>();
  own_->push_back(value);
}

void TExList::Sort() {
  if (sealed_ || !own_) return;
  // By the key text: numeric order while the numbers have at most five digits.
  std::stable_sort(own_->begin(), own_->end(), [](const TExData& a, const TExData& b) {
    // Below 100000 every key has five digits, so numeric order equals text order; otherwise the
    // texts decide, putting 100000 ("100000") before 99999 ("99999").
    if (a.Num < 100000 && b.Num < 100000) return a.Num < b.Num;
    return ExNumberKey(a.Num) < ExNumberKey(b.Num);
  });
}

void TExList::Refer(const TExData* values, uint32_t count) {
  DropOwn();
  held_ = values;
  count_ = count;
  // A null array leaves an empty, unsealed list; present_ is not changed.
  sealed_ = values != nullptr;
}

void TExList::DropOwn() {
  // Only an own vector is deleted; held values belong to their holder.
  if (!sealed_) delete own_;
  own_ = nullptr;
  sealed_ = false;
}

TEventData::TEventData(float initial) : initial_(initial) {}

TEventData::~TEventData() {
  // Only a block this record allocated (low bit set) is freed; a store's block is left alone.
  if (values_ & kOwnValues) delete[] Values();
}

static_assert(sizeof(TEventData) <= 80, "a session holds a million records");

void TEventData::UseValues(float* values) {
  values_ = reinterpret_cast<uintptr_t>(values);
  std::fill(values, values + kValueCount, initial_);
}

void TEventData::SetValue(int i, float v) {
  // Indexes run from 1 to 27; any other index is ignored, and GetValue reads 0 for it.
  if (i < 1 || i > kValueCount) return;
  if (!values_) {
    // new float[] gives an address whose lowest bit is zero, leaving room for the ownership flag.
    UseValues(new float[kValueCount]);
    values_ |= kOwnValues;
  }
  Values()[i - 1] = v;
}

float TEventData::GetValue(int i) const {
  if (i < 1 || i > kValueCount) return 0.0f;
  return values_ ? Values()[i - 1] : initial_;
}

}  // namespace kalmet
