#include "model/event_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kalmet {
namespace {

// Blocks grow from 64 KB to 4 MB as the session fills them, so a small session takes
// little and a large one gets huge pages (big_block.h).
constexpr size_t kFirstBlock = size_t(64) << 10;
constexpr size_t kLargestBlock = size_t(4) << 20;

}  // namespace

TEventStore::~TEventStore() {
  Clear();
}

void* TEventStore::Allocate(size_t size, size_t align) {
  if (!blocks_.empty()) {
    TBlock& b = blocks_.back();
    const size_t at = (b.used + align - 1) / align * align;
    if (at + size <= b.data.size()) {
      b.used = at + size;
      return b.data.get() + at;
    }
  }
  const size_t grown =
      blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, blocks_.back().data.size() * 2);
  const size_t n = std::max(size, grown);
  // Blocks are aligned for any fundamental type. Not zeroed: every record and text is
  // written where it is placed.
  blocks_.push_back({TBigArray<std::byte>(n), size});
  bytes_ += n;
  return blocks_.back().data.get();
}

TEventData* TEventStore::NewEvent(float initial) {
  auto* e = new (Allocate(sizeof(TEventData), alignof(TEventData))) TEventData(initial);
  records_.push_back(e);
  ++events_;
  return e;
}

TEventData* TEventStore::NewSample(float initial) {
  TEventData* e = NewEvent(initial);
  e->UseValues(
      static_cast<float*>(Allocate(sizeof(float) * TEventData::kValueCount, alignof(float))));
  // Its values are the store's and a sample has no extended values to own.
  Settled(*e);
  return e;
}

std::string_view TEventStore::Text(std::string_view text) {
  if (text.empty()) return {};
  char* p = static_cast<char*>(Allocate(text.size(), 1));
  std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

void TEventStore::Seal(TEventData& event) {
  const std::span<const TExData> values = event.ExData.Values();
  if (values.empty() || values.data() == nullptr) {
    event.ExData.Refer(nullptr, 0);
    Settled(event);
    return;
  }
  auto* p = static_cast<TExData*>(Allocate(values.size_bytes(), alignof(TExData)));
  std::uninitialized_copy(values.begin(), values.end(), p);
  event.ExData.Refer(p, static_cast<uint32_t>(values.size()));
  Settled(event);
}

void TEventStore::Settled(TEventData& event) {
  // A sealed event owns nothing (its values, if any, are the store's): it needs no
  // destructor, and the one just made leaves the list of records to destroy.
  if (!records_.empty() && records_.back() == &event) records_.pop_back();
}

void TEventStore::Clear() {
  // The records own nothing once sealed; their destructors only release the value
  // blocks of records that were given their own.
  for (TEventData* e : records_) e->~TEventData();
  records_.clear();
  blocks_.clear();
  events_ = 0;
  bytes_ = 0;
}

}  // namespace kalmet
