// The image format: record cells, label order and the analysis of an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "journal_fixture.h"
#include "trelbo/ring.h"

namespace kalmet::trelbo::testing {
namespace {

// Expected cells of a record of `length` bytes: the type of each cell and the index of its last
// used byte.
struct CellShape {
  uint32_t length;
  std::vector<CellType> types;
  std::vector<unsigned> lastUsed;
};

TEST(TrelboCells, LengthsGiveTheDocumentedCells) {
  using enum CellType;
  // The first cell holds the label in bytes 1..8 and the code in bytes 9..10, so data starts at
  // byte 11. A whole cell therefore holds up to 4 bytes, ending at byte 14, and each later cell
  // holds 14 bytes from byte 1. So 5 bytes need a second cell holding 1 byte, and 19 bytes (4 + 14
  // + 1) need a third.
  const std::vector<CellShape> cases = {
      {0, {kWhole}, {10}},
      {3, {kWhole}, {13}},
      {4, {kWhole}, {14}},
      {5, {kFirst, kLast}, {14, 1}},
      {18, {kFirst, kLast}, {14, 14}},
      {19, {kFirst, kMiddle, kLast}, {14, 14, 1}},
      {32, {kFirst, kMiddle, kLast}, {14, 14, 14}},
  };
  for (const CellShape& c : cases) {
    SCOPED_TRACE(c.length);
    // A 4-byte header and eight 16-byte cells.
    ImageBuilder image(4 + 16 * 8);
    image.setWritePosition(6);  // the record wraps when it has more than two cells
    const Record r = makeRecord(77, c.length);
    ASSERT_EQ(append(image, r), 6u);
    ASSERT_EQ(recordCellCount(c.length), c.types.size());
    uint32_t pos = 6;
    // Positions wrap modulo 8, so a three-cell record takes cells 6, 7 and 0.
    for (size_t k = 0; k < c.types.size(); ++k, pos = (pos + 1) % 8) {
      const uint8_t* cell = image.cell(pos);
      EXPECT_EQ(cellType(cell), c.types[k]) << "cell " << k;
      EXPECT_EQ(cellLastUsed(cell), c.lastUsed[k]) << "cell " << k;
      // Every cell of the record carries the record's advance flag, not only the first.
      EXPECT_TRUE(cellAdvance(cell));
      EXPECT_TRUE(cellCheckOk(cell));
      // Bytes after the last used one are zero.
      for (unsigned b = cellLastUsed(cell) + 1; b < kCheckByte; ++b) EXPECT_EQ(cell[b], 0);
    }
    EXPECT_EQ(cellLabel(image.cell(6)), r.label);
    EXPECT_EQ(cellCode(image.cell(6)), r.code);
  }
}

TEST(TrelboCells, LongestRecordAndHeaderByte) {
  // The first cell takes 4 bytes and leaves 65531, and 65531 / 14 rounds up to 4681 further cells.
  EXPECT_EQ(recordCellCount(65535), 1u + 4681u);
  uint8_t cell[16];
  const std::vector<uint8_t> data = dataOf(65535, 3);
  // Cell index 4681 of the record is its last one.
  encodeRecordCell({1, 2}, 9, data.data(), 65535, false, 4681, cell);
  EXPECT_EQ(cellType(cell), CellType::kLast);
  EXPECT_EQ(cellLastUsed(cell), 11u);  // 65531 - 4680 * 14 bytes remain
  EXPECT_EQ(cell[11], data[65534]);

  const uint8_t three[3] = {0xAA, 0xBB, 0xCC};
  encodeRecordCell({0x04030201, 0x08070605}, 0x0A09, three, 3, true, 0, cell);
  // Label halves and code are stored little-endian: the low half in bytes 1..4, the high half in
  // 5..8, and 0x0A09 as 09 0A. Data follows from byte 11, and byte 14 stays zero.
  const uint8_t expected[16] = {0x5B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A, 0xAA, 0xBB, 0xCC, 0, 0};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(cell[i], expected[i]) << "byte " << i;
  EXPECT_EQ(cell[15], 0xC3);  // 0x5B + 1 + ... + 10 + 0xAA + 0xBB + 0xCC = 707
}

TEST(TrelboCells, CheckIsTheByteSumOfBytes0To14) {
  uint8_t cell[16];
  std::fill(cell, cell + 16, 0xFF);
  EXPECT_EQ(cellCheck(cell), 0xF1);  // 15 * 255 mod 256; byte 15 is not summed
  for (uint32_t seed = 1; seed < 200; ++seed) {
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) {
      // Byte 15 is filled too, to show that it never enters the sum.
      cell[i] = uint8_t(seed * 2654435761u >> (i % 24));
      if (i < 15) sum += cell[i];
    }
    EXPECT_EQ(cellCheck(cell), uint8_t(sum)) << seed;
  }
}

TEST(TrelboLabelOrder, ComparesOnTheCircle) {
  struct Case {
    uint32_t a, b;
    bool newer;
  };
  // At a distance of exactly 2^31 the answer depends on which label comes first: 0 counts as newer
  // than 0x80000000, but not the reverse.
  const Case cases[] =
      {
          {5, 3, true},           {3, 5, false},          {5, 5, false},
          {0, 0xFFFFFFFF, true},  {0xFFFFFFFF, 0, false}, {0x7FFFFFFF, 0, true},
          {0x80000000, 0, false},  // a - b = 2^31: not newer
          {0, 0x80000000, true},   // b - a = 2^31: newer
      };
  for (const Case& c : cases) {
    EXPECT_EQ(labelNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
  }
  // Distance is the shorter way round the circle: from 0xFFFFFFFE up to 2 is 4 steps, whichever
  // argument comes first.
  EXPECT_EQ(circularDistance(2, 0xFFFFFFFE), 4u);
  EXPECT_EQ(circularDistance(0xFFFFFFFE, 2), 4u);
}

// Single-cell records with the given labels, from cell `at` on, filling a ring of
// exactly that many cells.
std::vector<uint8_t> fullRing(const std::vector<std::pair<uint32_t, bool>>& labels,
                              uint32_t at = 0) {
  // Two-byte records take one cell each, so N labels fill the N-cell ring exactly; starting at
  // `at` makes them wrap past the last cell.
  ImageBuilder image(4 + 16 * labels.size());
  image.setWritePosition(at);
  for (const auto& [low, advance] : labels) append(image, makeRecord(low, 2), advance);
  return image.bytes();
}

// Taken by non-const reference because Ring is built over a writable pointer.
RingLayout analyse(std::vector<uint8_t>& bytes) {
  return Ring(bytes.data(), bytes.size()).analyse();
}

TEST(TrelboAnalysis, PartlyFilledRingWritesAfterTheLastRecord) {
  ImageBuilder image(4 + 16 * 40);
  image.setWritePosition(3);  // cells 0..2 stay empty
  // Lengths 0, 5, 10, 15, 20 and 25 take 1, 2, 2, 2, 3 and 3 cells, so the records fill cells
  // 3..15, with labels 900, 903, ... 915.
  for (uint32_t i = 0; i < 6; ++i) append(image, makeRecord(900 + i * 3, i * 5));
  std::vector<uint8_t> bytes = image.bytes();
  const RingLayout layout = analyse(bytes);
  EXPECT_FALSE(layout.empty);
  EXPECT_FALSE(layout.full);
  EXPECT_EQ(layout.writePos, image.writePosition());
  EXPECT_EQ(layout.boundary, 3u);
  EXPECT_EQ(layout.newest, 915u);
}

TEST(TrelboAnalysis, NewestOfAllRecordsEvenWhenNotLast) {
  ImageBuilder image(4 + 16 * 10);
  append(image, makeRecord(50, 1));
  append(image, makeRecord(70, 1));
  // The last record carries 60 without advance. In a ring that is not full every record start is
  // compared, so 70 wins.
  append(image, makeRecord(60, 1), false);
  std::vector<uint8_t> bytes = image.bytes();
  EXPECT_EQ(analyse(bytes).newest, 70u);
}

TEST(TrelboAnalysis, FullRingWritesOverTheOldestRecord) {
  // Labels 1..30 written into 20 cells: cells 0..9 hold 21..30, cells 10..19 hold 11..20.
  ImageBuilder image(4 + 16 * 20);
  // The gap from 30 in cell 9 to 11 in cell 10 is the largest, 19, so cell 10 is overwritten next
  // and the boundary follows it. Going back from cell 10, cell 9 (30, advancing) ends the newest
  // search.
  for (uint32_t i = 1; i <= 30; ++i) append(image, makeRecord(i, 3));
  std::vector<uint8_t> bytes = image.bytes();
  const RingLayout layout = analyse(bytes);
  EXPECT_TRUE(layout.full);
  EXPECT_EQ(layout.writePos, 10u);
  EXPECT_EQ(layout.boundary, 11u);
  EXPECT_EQ(layout.newest, 30u);
}

TEST(TrelboAnalysis, FullRingSeamAcrossTheCounterWrap) {
  std::vector<std::pair<uint32_t, bool>> labels;
  for (uint32_t i = 0; i < 12; ++i) labels.push_back({0xFFFFFFF8u + i, true});  // ..F8 .. 03
  // From cell 5 of 12, 0xFFFFFFF8 lands in cell 5 and 3 in cell 4. Their distance of 11 beats the
  // 1 between all other neighbours, and 3 is newer across the wrap.
  std::vector<uint8_t> bytes = fullRing(labels, 5);
  const RingLayout layout = analyse(bytes);
  EXPECT_EQ(layout.writePos, 5u);  // the oldest label, 0xFFFFFFF8
  EXPECT_EQ(layout.newest, 3u);
}

TEST(TrelboAnalysis, FullRingNewestStopsAtTheFirstAdvancingRecord) {
  // Oldest 100 at the seam; before it, backwards: 116 and 115 (written with an
  // older label, bit 0 clear), then 118 (bit 0 set), which ends the walk, so
  // the 125 before it does not count.
  std::vector<std::pair<uint32_t, bool>> labels;
  for (uint32_t l = 100; l <= 110; ++l) labels.push_back({l, true});
  labels.insert(labels.end(), {{125, true}, {118, true}, {115, false}, {116, false}});
  // Placed from cell 4 of 15, labels 100..110 fill cells 4..14 and 125, 118, 115, 116 fill cells
  // 0..3. The jump from 116 to 100 (16) beats the one from 110 to 125 (15), so cell 4 is the seam.
  std::vector<uint8_t> bytes = fullRing(labels, 4);
  const RingLayout layout = analyse(bytes);
  EXPECT_EQ(layout.writePos, 4u);
  EXPECT_EQ(layout.newest, 118u);
}

TEST(TrelboAnalysis, DamagedCellsAreNotRecordStarts) {
  ImageBuilder image(4 + 16 * 30);
  append(image, makeRecord(10, 2));   // cell 0
  // Twenty bytes take three cells, holding 4, 14 and 2 bytes.
  append(image, makeRecord(11, 20));  // cells 1..3
  append(image, makeRecord(12, 2));   // cell 4
  std::vector<uint8_t> bytes = image.bytes();
  Ring ring(bytes.data(), bytes.size());
  ring.cell(0)[15] ^= 0xFF;  // damaged whole record
  ring.cell(2)[15] ^= 0xFF;  // damaged middle cell
  // A start fails when its own check fails (cell 0) or when any cell of its chain fails (cell 2,
  // inside the record at cell 1).
  EXPECT_FALSE(ring.isCheckedStart(0));
  EXPECT_FALSE(ring.isCheckedStart(1));
  EXPECT_TRUE(ring.isCheckedStart(4));
  const RingLayout layout = ring.analyse();
  // Only the record at cell 4 is left, so it is both the first and the last, and writing goes on
  // in the empty cell after it.
  EXPECT_EQ(layout.boundary, 4u);
  EXPECT_EQ(layout.writePos, 5u);
  EXPECT_EQ(layout.newest, 12u);
}

TEST(TrelboAnalysis, ImagesWithoutRecordsAreEmpty) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"zero cells", std::vector<uint8_t>(4 + 16 * 8)},
      {"orphan middle and last cells", std::vector<uint8_t>(4 + 16 * 8)},
      {"first cell without last", std::vector<uint8_t>(4 + 16 * 8)},
  };
  // All three carry the header, so each is analysed rather than rejected as unusable.
  for (Case& c : cases) std::copy(kHeader, kHeader + 4, c.bytes.begin());
  Ring orphans(cases[1].bytes.data(), cases[1].bytes.size());
  uint8_t cell[16];
  const std::vector<uint8_t> data = dataOf(40, 1);
  // A 40-byte record has four cells, indexes 0..3; writing only indexes 1..3 leaves middle and
  // last cells with no first.
  for (uint32_t k = 1; k < 4; ++k) {
    encodeRecordCell({1, 1}, 1, data.data(), 40, true, k, cell);
    std::copy(cell, cell + 16, orphans.cell(k));
  }
  Ring unfinished(cases[2].bytes.data(), cases[2].bytes.size());
  for (uint32_t k = 0; k < 8; ++k) {
    // Indexes 0, 1, 2 and then 1 in every later cell make a first cell followed by middles that
    // never end, so the chain walk runs out of steps.
    encodeRecordCell({1, 1}, 1, data.data(), 40, true, k < 3 ? k : 1, cell);
    std::copy(cell, cell + 16, unfinished.cell(k));  // 3, 4, 4, 4, ... never 5
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RingLayout layout = analyse(c.bytes);
    EXPECT_TRUE(layout.empty);
    // An analysis that finds no record start returns the default layout.
    EXPECT_EQ(layout.writePos, 0u);
    EXPECT_EQ(layout.newest, 0u);
  }
}

// Every record the search finds from `from` on, each search going on from the last
// start, with its data as the copy gives it.
struct Found {
  uint32_t start;
  uint32_t length;
  std::vector<uint8_t> data;
  friend bool operator==(const Found&, const Found&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "{cell " << f.start << ", " << f.length << " bytes}";
  }
};

std::vector<Found> searchAll(const Ring& ring, uint32_t from, uint32_t stop, uint32_t writePos,
                             bool inlinePath) {
  std::vector<Found> out;
  RecordSpan found;
  // The size cap ends the loop if the search keeps finding records without ever reaching stop.
  while (out.size() <= ring.cellCount() &&
         (inlinePath ? ring.findPrevious(from, stop, writePos, &found)
                     : ring.previousRecord(from, stop, writePos, &found))) {
    // The buffer is sized to the length the search reported, and the copy fills it.
    std::vector<uint8_t> data(found.length);
    if (inlinePath) {
      ring.copyData(found, data.data());
    } else {
      ring.copyData(found.start, data.data());
    }
    out.push_back({found.start, found.length, std::move(data)});
    from = found.start;
  }
  return out;
}

// The inline search of the common case and the full backward search must find the same
// records with the same data, from the write position and from any other cell.
TEST(TrelboRecordSearch, InlinePathAgreesWithTheFullSearch) {
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Only the top three bits of byte 0 change and the check byte stays as it was. analyse therefore
  // no longer counts the cell as checked, while previousRecord, which reads types and not checks,
  // follows the new type.
  auto setType = [](Ring& ring, uint32_t index, CellType type) {
    uint8_t* c = ring.cell(index);
    c[0] = uint8_t((c[0] & 0x1F) | unsigned(type) << 5);
  };
  // Builds a ring of `cells` cells with records of the given lengths from cell `at`, labels from
  // 100 up, then applies the damage.
  auto built = [&](std::string name, size_t cells, uint32_t at, const std::vector<size_t>& lengths,
                   const std::function<void(Ring&)>& damage = {}) {
    ImageBuilder image(4 + 16 * cells);
    image.setWritePosition(at);
    uint32_t low = 100;
    for (size_t length : lengths) append(image, makeRecord(low++, length));
    std::vector<uint8_t> bytes = image.bytes();
    Ring ring(bytes.data(), bytes.size());
    if (damage) damage(ring);
    cases.push_back({std::move(name), std::move(bytes)});
  };
  built("empty", 16, 0, {});
  built("one record", 16, 5, {30});
  built("one cell", 1, 0, {2});
  built("one two-cell record filling the ring", 2, 1, {10});
  // These lengths take 30 cells, so from cell 17 the 24-cell ring wraps and its oldest records are
  // overwritten.
  built("wrapped full ring", 24, 17, {2, 30, 5, 0, 18, 19, 40, 3, 60, 2, 2, 33, 7});
  // Records of 4, 4, 1 and 4 cells from cell 15 run past the end of the 20-cell ring.
  built("records round the seam", 20, 15, {40, 40, 2, 40});
  built("middle cell made empty", 24, 0, {40, 40, 2, 40},
        [&](Ring& r) { setType(r, 4, CellType::kEmpty); });
  // Sixty bytes take five cells (4 + 4 × 14), so cell 2 lies inside the first record.
  built("start cell inside a chain", 24, 0, {60, 2, 60},
        [&](Ring& r) { setType(r, 2, CellType::kFirst); });
  built("last cell made middle", 24, 0, {40, 2, 40},
        [&](Ring& r) { setType(r, 2, CellType::kMiddle); });
  // Cell 1 starts the 40-byte record; emptying it leaves cells 2..4 with no first.
  built("orphan last cell", 24, 0, {2, 40, 2}, [&](Ring& r) { setType(r, 1, CellType::kEmpty); });
  // Two hundred bytes need 15 cells (4 + 14 × 14), more than the ring's 12.
  built("ring of middle cells with one first and one last", 12, 0, {200}, [&](Ring& r) {
    for (uint32_t k = 0; k < 12; ++k) setType(r, k, CellType::kMiddle);
    setType(r, 3, CellType::kFirst);
    setType(r, 9, CellType::kLast);
  });
  built("largest record", recordCellCount(kMaxRecordLength) + 3, 2, {2, kMaxRecordLength});
  // Random cells of the record types, as a damaged or foreign image gives them.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    // Rings of 9, 14, ... 44 cells, every byte filled by an xorshift generator.
    std::vector<uint8_t> bytes(4 + 16 * (4 + seed * 5));
    uint32_t x = seed * 2654435761u;
    for (uint8_t& b : bytes) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      b = uint8_t(x);
    }
    // Byte 0 of each cell gets a type from 1 to 5 in its top three bits with zero low bits; all
    // other bytes, checks included, stay random.
    for (size_t i = 4; i < bytes.size(); i += 16) bytes[i] = uint8_t((bytes[i] % 5 + 1) << 5);
    cases.push_back({"random cells " + std::to_string(seed), std::move(bytes)});
  }

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ring ring(c.bytes.data(), c.bytes.size());
    const RingLayout layout = ring.analyse();
    const uint32_t cells = ring.cellCount();
    // The same stop that Journal::read uses.
    const uint32_t stop = ring.prev(layout.boundary);
    EXPECT_EQ(searchAll(ring, layout.writePos, stop, layout.writePos, true),
              searchAll(ring, layout.writePos, stop, layout.writePos, false));
    // Every start, stop and write position of the small rings.
    if (cells > 64) continue;
    // Rings of at most 64 cells are also searched from every cell against every write position.
    for (uint32_t writePos = 0; writePos < cells; ++writePos) {
      for (uint32_t from = 0; from < cells; ++from) {
        // A stop at `from` is met only after a full turn, a stop at prev(from) ends the search at
        // once, and the third stop lies half a ring away.
        for (uint32_t at : {from, ring.prev(from), (from + cells / 2) % cells}) {
          SCOPED_TRACE(::testing::Message()
                       << "write " << writePos << ", from " << from << ", stop " << at);
          ASSERT_EQ(searchAll(ring, from, at, writePos, true),
                    searchAll(ring, from, at, writePos, false));
        }
      }
    }
  }
}

}  // namespace
}  // namespace kalmet::trelbo::testing
