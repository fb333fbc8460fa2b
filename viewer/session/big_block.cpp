#include "session/big_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace kalmet {
namespace {

size_t PageSize() {
  static const size_t page = [] {
    const long n = sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<size_t>(n) : size_t{4096};
  }();
  return page;
}

// The length of the mapping that holds size bytes: whole small pages, so that a tail
// shorter than a huge page stays on small pages and costs only what it touches.
size_t MappedLength(size_t size) {
  const size_t page = PageSize();
  return (size + page - 1) / page * page;
}

}  // namespace

void* AllocateBig(size_t size) {
  if (size < kBigBlockSize) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  const size_t length = MappedLength(size);
  if (length < size || length > SIZE_MAX - kBigBlockSize) throw std::bad_alloc();
  // Map a huge page more than needed and cut the ends off so the block starts on a
  // 2 MB boundary: only whole aligned 2 MB ranges can be huge pages.
  const size_t span = length + kBigBlockSize;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (base + kBigBlockSize - 1) & ~(uintptr_t{kBigBlockSize} - 1);
  if (start > base) munmap(raw, start - base);
  const uintptr_t end = start + length, rawEnd = base + span;
  if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
  auto* block = reinterpret_cast<void*>(start);
  // Refused (no transparent huge pages in this kernel): the block works on small pages.
  (void)madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void ReleaseBigTail(void* block, size_t size, size_t from) noexcept {
  if (!block || size < kBigBlockSize || from >= size) return;
  const size_t page = PageSize();
  const size_t start = (from + page - 1) / page * page, end = MappedLength(size);
  if (start < end) madvise(static_cast<char*>(block) + start, end - start, MADV_DONTNEED);
}

void FreeBig(void* block, size_t size) noexcept {
  if (!block) return;
  if (size < kBigBlockSize) {
    std::free(block);
    return;
  }
  munmap(block, MappedLength(size));
}

}  // namespace kalmet
