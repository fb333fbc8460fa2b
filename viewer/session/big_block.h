// Memory for the large arrays of an open session (record and value stores, journal
// lists, the XML text, graph points). A first touch of a 4 KB page costs several
// microseconds here, so blocks of at least 2 MB are mapped 2 MB-aligned and advised for
// transparent huge pages (one fault per 2 MB instead of 512); where the kernel refuses
// the advice they stay on normal pages. Smaller blocks come from the ordinary heap, so a
// small session touches no more than it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace kalmet {

// Blocks from this size on are mapped and advised for huge pages.
inline constexpr size_t kBigBlockSize = size_t{2} << 20;

// size bytes, not zeroed; std::bad_alloc when there is no memory.
void* AllocateBig(size_t size);
// Frees what AllocateBig(size) gave (nothing for nullptr).
void FreeBig(void* block, size_t size) noexcept;
// Gives the memory of a mapped block (one of kBigBlockSize or more) back to the system
// from byte `from` on, in whole pages: the part read for the last time, while the rest is
// still in use. Those bytes read as zero afterwards. Smaller blocks are left as they are.
void ReleaseBigTail(void* block, size_t size, size_t from) noexcept;

// An owning array of trivially destructible T from AllocateBig.
template <class T>
class TBigArray {
 public:
  TBigArray() = default;
  explicit TBigArray(size_t n) : data_(static_cast<T*>(AllocateBig(n * sizeof(T)))), size_(n) {}
  TBigArray(TBigArray&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  TBigArray& operator=(TBigArray&& other) noexcept {
    if (this != &other) {
      FreeBig(data_, size_ * sizeof(T));
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  TBigArray(const TBigArray&) = delete;
  TBigArray& operator=(const TBigArray&) = delete;
  ~TBigArray() { FreeBig(data_, size_ * sizeof(T)); }

  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  void reset() { *this = TBigArray(); }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

// A standard allocator over AllocateBig, for vectors that may grow large.
template <class T>
struct TBigAllocator {
  using value_type = T;
  TBigAllocator() = default;
  template <class U>
  TBigAllocator(const TBigAllocator<U>&) noexcept {}  // NOLINT: implicit, as allocators are
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBig(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { FreeBig(p, n * sizeof(T)); }
  friend bool operator==(TBigAllocator, TBigAllocator) { return true; }
};

template <class T>
using TBigVector = std::vector<T, TBigAllocator<T>>;

}  // namespace kalmet
