/*
 * Journal holds one copy of an image assembled from caller blocks and reads and writes records in
 * it through a Ring. create copies the image, then either analyses it or formats it, and sets the
 * write position, the boundary and the newest label. open puts a read cursor at the write
 * position, and readFirst/readNext walk backwards from it, newest record first, towards the
 * boundary. write stamps each record with a counter of 16 ms ticks and the calendar seconds, then
 * writes it at the write position, pushing the read cursor and the boundary ahead of the cells it
 * overwrites. imageLock_ guards the image, ring, layout and read state, and labelLock_ guards the
 * counter; create takes them in that order.
 */
#include "trelbo/journal.h"

#include <chrono>
#include <cstring>
#include <new>

namespace kalmet::trelbo {

namespace {

class SystemClock : public Clock {
 public:
  // steady_clock never goes back, so with this clock a tick is never below lastTick_ and the
  // difference write adds to the counter cannot underflow.
  uint64_t tickMs() override {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint32_t calendarSeconds() override {
    using namespace std::chrono;
    // Seconds since the epoch, kept to the low 32 bits; this becomes the high half of every label.
    return uint32_t(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
  }
};

// Error out-parameters are optional: a null pointer is skipped.
void setError(int16_t* error, int16_t value) {
  if (error) *error = value;
}

// The label counter runs in units of 16 ms.
constexpr uint64_t kTickUnitMs = 16;

}  // namespace

Clock& systemClock() {
  // One instance serves the whole program, built on the first call.
  static SystemClock clock;
  return clock;
}

// image_ is left alone so create can reuse its buffer; clearing open_ ends any reading in
// progress.
void Journal::reset() {
  ring_ = Ring();
  layout_ = RingLayout();
  readPos_ = 0;
  filter_ = nullptr;
  open_ = false;
}

int32_t Journal::create(uint8_t* const* blocks, const uint16_t* lengths, uint32_t count,
                        int16_t* error) {
  std::lock_guard imageGuard(imageLock_);
  reset();
  count &= 0xFF;  // the count is one byte wide
  // With a count of 0 both arrays may be null, and the image is then empty.
  if (count > 0 && (!blocks || !lengths)) {
    setError(error, kErrorNoMemory);
    return kFailed;
  }
  size_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // A zero-length block may be null; the copy below skips it.
    if (lengths[i] > 0 && !blocks[i]) {
      setError(error, kErrorNoMemory);
      return kFailed;
    }
    total += lengths[i];
  }
  // The buffer of an earlier image is reused when the new one fits and takes at least
  // half of it; a much smaller image (an empty one after reading) frees the large block.
  if (total > image_.size() || total < image_.size() / 2) {
    // Example: a 1000-byte buffer is kept for a 600-byte image but replaced for a 400-byte or
    // 1200-byte one; a total of 0 leaves no buffer.
    image_.reset();
    if (total > 0) {
      try {
        image_ = kalmet::TBigArray<uint8_t>(total);
      } catch (const std::bad_alloc&) {
        // The old buffer is already gone and the state reset, so a failed create leaves an empty
        // journal.
        setError(error, kErrorNoMemory);
        return kFailed;
      }
    }
  }
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Blocks are laid end to end, so one cell may span two blocks.
    if (lengths[i] > 0) std::memcpy(image_.get() + at, blocks[i], lengths[i]);
    at += lengths[i];
  }

  ring_ = Ring(image_.get(), total);
  // A matching header with at least one cell is analysed; anything else is formatted, with cells
  // zeroed and the header written, and the layout stays empty.
  if (ring_.usable()) {
    layout_ = ring_.analyse();
  } else {
    ring_.format();
  }
  {
    std::lock_guard labelGuard(labelLock_);
    // Labels continue after the newest one in the image; an empty layout starts them at 1.
    counter_ = layout_.newest + 1;
    // Baseline for the ticks that write adds to the counter.
    lastTick_ = clock_.tickMs() / kTickUnitMs;
  }
  setError(error, kErrorNone);
  return kOk;
}

int32_t Journal::open(Filter filter, int16_t* error) {
  std::lock_guard guard(imageLock_);
  if (open_) {
    setError(error, kErrorAlreadyOpen);
    // A second open reports kErrorAlreadyOpen but still succeeds, keeping the cursor and filter of
    // the first.
    return kOk;
  }
  // Reading starts at the write position and moves backwards, so the first record returned is the
  // newest.
  readPos_ = layout_.writePos;
  filter_ = filter;
  open_ = true;
  setError(error, kErrorNone);
  return kOk;
}

void Journal::close() {
  std::lock_guard guard(imageLock_);
  // Only the flag is cleared; the next open sets the cursor and the filter again.
  open_ = false;
}

int32_t Journal::readFirst(uint32_t* label, uint16_t* code, uint8_t* buffer, uint16_t* length) {
  return read(true, label, code, buffer, length);
}

int32_t Journal::readNext(uint32_t* label, uint16_t* code, uint8_t* buffer, uint16_t* length) {
  return read(false, label, code, buffer, length);
}

int32_t Journal::read(bool fromNewest, uint32_t* label, uint16_t* code, uint8_t* buffer,
                      uint16_t* length) {
  // Null out-parameters fail before anything is touched. buffer alone may be null, which leaves
  // room only for empty records.
  if (!label || !code || !length) return kFailed;
  std::lock_guard guard(imageLock_);
  // Before open the call fails with *length untouched.
  if (!open_) return kFailed;
  if (fromNewest) readPos_ = layout_.writePos;
  if (ring_.cellCount() == 0) {
    *length = 0;
    return kFailed;
  }
  // stop is the cell just behind the boundary, where the oldest record begins.
  const uint32_t stop = ring_.prev(layout_.boundary);
  uint32_t pos = readPos_;
  RecordSpan found;
  const uint8_t* first;
  for (;;) {
    if (!ring_.findPrevious(pos, stop, layout_.writePos, &found)) {
      *length = 0;
      return kFailed;
    }
    pos = found.start;
    first = ring_.cell(pos);
    // The filter sees the label's high half and the code. A false result skips the record, and the
    // search goes on from its start.
    if (!filter_ || filter_(cellLabel(first).high, cellCode(first))) break;
  }
  const Label stamp = cellLabel(first);
  label[0] = stamp.low;
  label[1] = stamp.high;
  *code = cellCode(first);
  // A record larger than the buffer is left for a later call with more room.
  const uint32_t room = buffer ? *length : 0;
  // Label and code are already set, *length keeps the capacity and readPos_ does not move, so
  // readNext with more room finds this same record.
  if (found.length > room) return kFailed;
  if (found.length > 0) ring_.copyData(found, buffer);
  *length = uint16_t(found.length);
  // The next readNext continues backwards from this record's start.
  readPos_ = pos;
  return kOk;
}

int32_t Journal::write(uint32_t* label, uint32_t code, const uint8_t* data, uint32_t length,
                       int16_t* error) {
  // Code and length are 16-bit values passed in 32-bit slots.
  const uint16_t code16 = uint16_t(code);
  // Example: a length of 65536 becomes 0 and writes an empty record.
  const uint16_t length16 = uint16_t(length);
  if (!label || (length16 > 0 && !data)) {
    setError(error, kErrorWrite);
    return kFailed;
  }
  Label stamp;
  {
    std::lock_guard labelGuard(labelLock_);
    const uint64_t tick = clock_.tickMs() / kTickUnitMs;
    // The counter moves by the 16 ms units elapsed since the last stamp: ticks 100 then 103 add 3.
    // Two writes in the same unit share a low label, and the sum wraps modulo 2^32.
    counter_ += uint32_t(tick - lastTick_);
    lastTick_ = tick;
    stamp = {counter_, clock_.calendarSeconds()};
  }

  std::lock_guard imageGuard(imageLock_);
  // With no cells, because no blocks were given or the image was too small, there is nowhere to
  // write.
  if (ring_.cellCount() == 0) {
    setError(error, kErrorOutsideImage);
    return kFailed;
  }
  // advance marks a record whose label is not older than the newest so far, and equal labels count
  // as advancing. analyseFull ends its search for the newest label at such a record.
  const bool advance = !labelNewer(layout_.newest, stamp.low);
  if (advance) layout_.newest = stamp.low;
  // Writing onto the read position or the boundary pushes it on: the oldest cells go.
  layout_.writePos = ring_.writeRecord(layout_.writePos, stamp, code16, data, length16, advance,
                                       [this](uint32_t pos) {
                                         // The read cursor is pushed one cell past the cell being
                                         // overwritten.
                                         if (pos == readPos_) readPos_ = ring_.next(readPos_);
                                         if (pos == layout_.boundary) {
                                           layout_.boundary = ring_.next(layout_.boundary);
                                           // Once the boundary has been pushed, the ring has
                                           // wrapped onto its oldest records.
                                           layout_.full = true;
                                         }
                                       });
  label[0] = stamp.low;
  label[1] = stamp.high;
  setError(error, kErrorNone);
  return kOk;
}

// The two locks are taken one after the other and never together, so counter may come from a
// slightly later moment than the other fields.
JournalState Journal::state() const {
  JournalState s;
  {
    std::lock_guard guard(imageLock_);
    s.cells = ring_.cellCount();
    s.writePos = layout_.writePos;
    s.boundary = layout_.boundary;
    s.newest = layout_.newest;
    s.open = open_;
    s.full = layout_.full;
  }
  std::lock_guard guard(labelLock_);
  s.counter = counter_;
  return s;
}

// A copy of the whole image, header included; empty when no image exists.
std::vector<uint8_t> Journal::image() const {
  std::lock_guard guard(imageLock_);
  const uint8_t* bytes = ring_.image();
  return bytes ? std::vector<uint8_t>(bytes, bytes + ring_.imageSize()) : std::vector<uint8_t>();
}

}  // namespace kalmet::trelbo
