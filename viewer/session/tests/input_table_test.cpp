#include "session/input_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace kalmet {
namespace {

std::unique_ptr<TInputData> Rec(int32_t id, TData data, TDateTime time = 0) {
  auto r = std::make_unique<TInputData>();
  r->Id = id;
  r->Data = std::move(data);
  r->Time = time;
  return r;
}

TEST(InputTable, OrderIsKeyTextThenNewestFirst) {
  TInputTable t;
  t.Add(Rec(9401, {1}));
  t.Add(Rec(10315, {2}));
  t.Add(Rec(62, {3}));
  t.Add(Rec(10315, {4}));
  t.Add(Rec(100, {5}));
  ASSERT_EQ(t.Count(), 5);
  const char* keys[] = {"100", "10315", "10315", "62", "9401"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.Key(i), keys[i]) << i;
  // The later duplicate comes first and is what lookups find.
  EXPECT_EQ(t.Object(1)->Data, TData{4});
  EXPECT_EQ(t.Object(2)->Data, TData{2});
  EXPECT_EQ(t.GetValueData(10315), TData{4});
  EXPECT_EQ(t.IndexOf(10315), 1);
  EXPECT_EQ(t.IndexOf(1), -1);
}

TEST(InputTable, ValueAccessorsAndMissingIds) {
  TInputTable t;
  t.Add(Rec(16370, {2, 1, 9}, 40000.5));
  t.Add(Rec(5, {0xAB}));
  t.Add(Rec(6, {}));
  EXPECT_EQ(t.GetValueWord(16370), 258);
  EXPECT_EQ(t.GetValueWord(5), 0xAB);  // missing high byte counts as 0
  EXPECT_EQ(t.GetValueWord(6), 0);
  EXPECT_EQ(t.GetValueWord(7), 0);
  EXPECT_DOUBLE_EQ(t.GetValueTime(16370), 40000.5);
  EXPECT_DOUBLE_EQ(t.GetValueTime(7), 0);
  EXPECT_TRUE(t.GetValueData(7).empty());
  EXPECT_EQ(t.Object(-1), nullptr);
  EXPECT_EQ(t.Object(3), nullptr);
  EXPECT_EQ(t.Find(7), nullptr);
  EXPECT_EQ(t.Key(3), "");
}

TEST(InputTable, DeleteAndClear) {
  TInputTable t;
  for (int id : {3, 1, 2}) t.Add(Rec(id, {static_cast<uint8_t>(id)}));
  t.Delete(t.IndexOf(2));
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Key(0), "1");
  EXPECT_EQ(t.Key(1), "3");
  t.Delete(7);  // out of range: nothing happens
  EXPECT_EQ(t.Count(), 2);
  // A record added after a delete is placed among the remaining ones.
  t.Add(Rec(2, {9}));
  EXPECT_EQ(t.Key(1), "2");
  EXPECT_EQ(t.Count(), 3);
  t.ClearValues();
  EXPECT_EQ(t.Count(), 0);
  t.Add(Rec(4, {4}));
  EXPECT_EQ(t.GetValueWord(4), 4);
}

// Every field survives the compact storage: values that fit in a slot, and those that
// do not (array index or quality outside 0..255, data of 9 bytes and more, data of 65535
// bytes and more, negative ids, ids far apart).
TEST(InputTable, RecordsComeBackAsTheyWereAdded) {
  struct Case {
    int32_t id, arrayIndex, quality;
    TDateTime time;
    size_t length;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0},
      {2, 255, 255, 1.5, 8},
      {3, 256, 0, 2.25, 1},
      {4, 0, -1, 0, 9},
      {5, -7, 300, 3, 0},
      {6, 1, 2, 4, 65534},
      {7, 1, 2, 5, 65535},
      {8, 0, 0, 6, 300000},
      {-9, 3, 4, 7, 2},
      {2147483647, 0, 0, 8, 3},
      {-2147483647 - 1, 0, 0, 9, 3},
  };
  TInputTable t;
  std::vector<TData> datas;
  for (const Case& c : cases) {
    TData d(c.length);
    for (size_t k = 0; k < d.size(); ++k) d[k] = static_cast<uint8_t>(k * 7 + c.id);
    datas.push_back(d);
    t.Add(c.id, c.arrayIndex, c.quality, c.time, d);
  }
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    const TInputRef r = t.Find(c.id);
    ASSERT_TRUE(r) << c.id;
    EXPECT_EQ(r->Id, c.id);
    EXPECT_EQ(r->ArrayIndex, c.arrayIndex) << c.id;
    EXPECT_EQ(r->Quality, c.quality) << c.id;
    EXPECT_EQ(r->Time, c.time) << c.id;
    EXPECT_EQ(r->Data, datas[n]) << c.id;
    EXPECT_EQ(t.GetValueData(c.id), datas[n]) << c.id;
  }
  // "-" sorts before the digits.
  EXPECT_EQ(t.Key(0), "-2147483648");
  EXPECT_EQ(t.Key(1), "-9");
  EXPECT_EQ(t.Key(2), "1");
  EXPECT_EQ(t.Key(3), "2");
  EXPECT_EQ(t.Key(4), "2147483647");
}

// Against a plain model (decimal text keys, stable sort, newest first) over many records,
// with reads between the adds so that new records are merged into a settled order, and
// with ids both close together and far apart (counting sort and comparison sort).
TEST(InputTable, OrderMatchesTheTextKeyModel) {
  for (const int32_t spread : {50, 3000, 100000, 2000000000}) {
    SCOPED_TRACE(spread);
    std::mt19937 rng(static_cast<unsigned>(spread));
    TInputTable t;
    struct Model {
      std::string key;
      int serial;
    };
    std::vector<Model> model;
    for (int serial = 0; serial < 20000; ++serial) {
      const int32_t id =
          static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * uint64_t(spread))) - spread);
      const uint8_t byte = static_cast<uint8_t>(serial);
      t.Add(id, serial & 0xFF, 0, serial, std::span<const uint8_t>(&byte, 1));
      model.push_back({std::to_string(id), serial});
      if (serial % 4999 == 0) {
        EXPECT_GE(t.IndexOf(id), 0);
      }
    }
    std::stable_sort(model.begin(), model.end(), [](const Model& a, const Model& b) {
      return a.key != b.key ? a.key < b.key : a.serial > b.serial;
    });
    ASSERT_EQ(t.Count(), static_cast<int>(model.size()));
    for (size_t i = 0; i < model.size(); ++i) {
      const TInputRef r = t.Object(static_cast<int>(i));
      ASSERT_EQ(std::to_string(r->Id), model[i].key) << i;
      ASSERT_EQ(r->Time, model[i].serial) << i;
    }
  }
}

// A reader writes data straight into the table; a read that fails midway adds nothing,
// and the room it had is used by the next record.
TEST(InputTable, AFillThatFailsAddsNothing) {
  for (const size_t length : {size_t{5}, size_t{100}, size_t{300000}}) {
    SCOPED_TRACE(length);
    TInputTable t;
    t.Add(Rec(1, {1}));
    EXPECT_THROW(t.Add(2, 0, 0, 0, length,
                       [length](uint8_t* d) {
                         std::fill(d, d + length / 2, uint8_t{7});
                         throw std::runtime_error("cut");
                       }),
                 std::runtime_error);
    EXPECT_EQ(t.Count(), 1);
    t.Add(3, 0, 0, 0, length, [length](uint8_t* d) { std::fill(d, d + length, uint8_t{9}); });
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Find(2), nullptr);
    EXPECT_EQ(t.Find(3)->Data, TData(length, 9));
    EXPECT_EQ(t.Find(1)->Data, TData{1});
  }
}

// The data a record gives views the table: it stays put while the table grows and
// copies made of it own their bytes.
TEST(InputTable, DataViewsStayValidWhileTheTableGrows) {
  TInputTable t;
  t.Add(Rec(1, TData(20, 0x11)));
  t.Add(Rec(2, {1, 2, 3}));
  const TInputRef long_one = t.Find(1), short_one = t.Find(2);
  TInputData copy = *short_one;
  for (int i = 0; i < 200000; ++i) t.Add(Rec(3 + i % 1000, TData(i % 40, 0x22)));
  EXPECT_EQ(long_one->Data, TData(20, 0x11));
  EXPECT_EQ(short_one->Data, (TData{1, 2, 3}));
  EXPECT_EQ(t.Find(1)->Data, TData(20, 0x11));
  copy.Data.resize(4);
  EXPECT_EQ(copy.Data, (TData{1, 2, 3, 0}));
  EXPECT_EQ(t.Find(2)->Data, (TData{1, 2, 3}));
  const TData moved = std::move(copy.Data);
  EXPECT_EQ(moved, (TData{1, 2, 3, 0}));
}

// Large records taken out and deleted free their blocks; the records left keep their
// data (inline, in a shared block, wide), and adding goes on after the release.
TEST(InputTable, ReleasingUnusedBytesKeepsTheRemainingData) {
  TInputTable t;
  for (int i = 0; i < 40; ++i) {
    t.Add(Rec(1000 + i, TData(65000, uint8_t(i))));
    t.Add(Rec(1 + i, TData(size_t(i % 3 == 0 ? 4 : 30), uint8_t(0x80 + i))));
  }
  auto wide = Rec(500, TData(12, 0x55));
  wide->ArrayIndex = 300;
  t.Add(std::move(wide));
  for (int id = 1000; id < 1040; ++id) t.Delete(t.IndexOf(id));
  t.ReleaseUnusedBytes();
  t.Add(Rec(600, TData(40, 0x66)));
  ASSERT_EQ(t.Count(), 42);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(t.Find(1 + i)->Data, TData(size_t(i % 3 == 0 ? 4 : 30), uint8_t(0x80 + i))) << i;
  }
  EXPECT_EQ(t.Find(500)->ArrayIndex, 300);
  EXPECT_EQ(t.Find(500)->Data, TData(12, 0x55));
  EXPECT_EQ(t.Find(600)->Data, TData(40, 0x66));
}

}  // namespace
}  // namespace kalmet
