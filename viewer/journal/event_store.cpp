#include "journal/event_store.h"

#include <cstring>
#include <new>

namespace kalmet {
namespace {

constexpr size_t kBlockSize = size_t(4) << 20;

}  // namespace

TEventStore::~TEventStore() {
  Clear();
}

void* TEventStore::Allocate(size_t size, size_t align) {
  if (!blocks_.empty()) {
    TBlock& b = blocks_.back();
    const size_t at = (b.used + align - 1) / align * align;
    if (at + size <= b.size) {
      b.used = at + size;
      return b.data.get() + at;
    }
  }
  const size_t n = size > kBlockSize ? size : kBlockSize;
  // operator new[] of std::byte is aligned for any fundamental type.
  // Not zeroed: every record and text is written where it is placed.
  blocks_.push_back({std::make_unique_for_overwrite<std::byte[]>(n), n, size});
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
    return;
  }
  auto* p = static_cast<TExData*>(Allocate(values.size_bytes(), alignof(TExData)));
  std::uninitialized_copy(values.begin(), values.end(), p);
  event.ExData.Refer(p, static_cast<uint32_t>(values.size()));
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
