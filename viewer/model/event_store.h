// The records of one session: events, samples' values, extended values and texts, laid
// out in a few large blocks. The session lists refer to them; clearing the store frees
// the blocks at once.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/event_data.h"
#include "session/big_block.h"

namespace kalmet {

class TEventStore {
 public:
  TEventStore() = default;
  TEventStore(const TEventStore&) = delete;
  TEventStore& operator=(const TEventStore&) = delete;
  ~TEventStore();

  // A journal or trace event: all values read `initial`, no value block.
  TEventData* NewEvent(float initial = 0);
  // A graph sample: 27 values in the store, each `initial`.
  TEventData* NewSample(float initial);
  // A copy of the text in the store (the empty text needs none).
  std::string_view Text(std::string_view text);
  // Moves the event's extended values into the store's shared array. A sealed record owns
  // nothing; giving it values of its own afterwards (SetValue) is not allowed.
  void Seal(TEventData& event);

  void Clear();
  size_t EventCount() const { return events_; }
  // Bytes held in blocks.
  size_t Bytes() const { return bytes_; }

 private:
  struct TBlock {
    TBigArray<std::byte> data;
    size_t used = 0;
  };
  // size bytes aligned to align, from the current block or a new one.
  void* Allocate(size_t size, size_t align);

  std::vector<TBlock> blocks_;
  // Drops the record just made from records_ once it owns nothing.
  void Settled(TEventData& event);

  // The records that may own memory (made but not sealed), destroyed on Clear.
  TBigVector<TEventData*> records_;
  size_t events_ = 0, bytes_ = 0;
};

}  // namespace kalmet

namespace kalmet {

// Where a decoder puts the texts it makes: the store of the session it is parsing, or,
// when its formatting is called alone, a store of its own.
class TDecoderTexts {
 public:
  TDecoderTexts() : own_(std::make_unique<TEventStore>()), store_(own_.get()) {}

  std::string_view Text(std::string_view text) const { return store_->Text(text); }

  // Texts go to the session's store while the scope lives.
  class TScope {
   public:
    TScope(TDecoderTexts& texts, TEventStore& session) : texts_(texts) { texts_.store_ = &session; }
    ~TScope() { texts_.store_ = texts_.own_.get(); }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TDecoderTexts& texts_;
  };

 private:
  std::unique_ptr<TEventStore> own_;
  TEventStore* store_;
};

}  // namespace kalmet
