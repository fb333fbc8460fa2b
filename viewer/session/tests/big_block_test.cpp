#include "session/big_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kalmet {
namespace {

// Small and large blocks hold what is written into them, the large ones on a 2 MB
// boundary (the only place a huge page can start); a vector over them grows as usual.
TEST(BigBlock, BlocksOfEverySizeHoldTheirBytes) {
  for (const size_t size :
       {size_t{1}, size_t{4096}, kBigBlockSize - 1, kBigBlockSize, kBigBlockSize * 3 + 123}) {
    SCOPED_TRACE(size);
    TBigArray<uint8_t> block(size);
    std::memset(block.get(), 0x5A, size);
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[size - 1], 0x5A);
    if (size >= kBigBlockSize) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % kBigBlockSize, 0u);
    }
  }
  TBigVector<uint32_t> v;
  for (uint32_t i = 0; i < 2000000; ++i) v.push_back(i);
  EXPECT_EQ(v[1999999], 1999999u);
  EXPECT_EQ(v[12345], 12345u);
}

// Releasing the tail of a large block keeps every byte before the release point and
// only the whole pages after it read as zero; a small block is left alone.
TEST(BigBlock, ReleasingTheTailKeepsWhatComesBefore) {
  const size_t size = kBigBlockSize * 2;
  TBigArray<uint8_t> block(size);
  std::memset(block.get(), 0x77, size);
  const size_t from = kBigBlockSize + 5;
  ReleaseBigTail(block.get(), size, from);
  for (size_t i = 0; i < from; i += 997) ASSERT_EQ(block[i], 0x77) << i;
  EXPECT_EQ(block[from], 0x77);  // the rest of its page stays
  EXPECT_EQ(block[size - 1], 0);
  EXPECT_EQ(block[from + 8192], 0);

  TBigArray<uint8_t> small(1000);
  std::memset(small.get(), 0x33, 1000);
  ReleaseBigTail(small.get(), 1000, 10);
  EXPECT_EQ(small[999], 0x33);
}

}  // namespace
}  // namespace kalmet
