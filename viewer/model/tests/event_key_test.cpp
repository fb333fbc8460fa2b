#include "model/event_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/date_time.h"
#include "session/delphi_text.h"

namespace kalmet {
namespace {

// The text of a record key as the decoders write it.
std::string RecordKey(uint64_t number) {
  return Format("$%15.15llX", static_cast<unsigned long long>(number));
}

// Keys of every kind, across the borders where text and number order could part: record
// numbers 9/A/10 and around 2^32 (wrapped labels), times across a millisecond, a second,
// a day, a month and a year, a time of no date, and the empty key.
std::vector<std::string> KeyTexts() {
  std::vector<std::string> texts = {"",
                                    RecordKey(0),
                                    RecordKey(9),
                                    RecordKey(10),
                                    RecordKey(0x10),
                                    RecordKey(0xFFFFFFFF),
                                    RecordKey(0x100000004),
                                    "0000.00.00 00:00:00.000",
                                    "1899.12.30 00:00:00.000"};
  const TDateTime base = EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 59, 998);
  for (int ms = 0; ms < 4; ++ms) texts.push_back(DateTimeKey(base + ms / 86400000.0));
  for (TDateTime t : {EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 1), EncodeDate(2010, 3, 15),
                      EncodeDate(2024, 2, 29) + EncodeTime(12, 30, 0, 1)}) {
    texts.push_back(DateTimeKey(t));
  }
  return texts;
}

TEST(EventKey, OrdersAndSpellsExactlyAsItsText) {
  std::vector<std::string> texts = KeyTexts();
  std::shuffle(texts.begin(), texts.end(), std::mt19937(7));
  for (const std::string& a : texts) {
    const TEventKey ka(a);
    EXPECT_EQ(ka.Text(), a);
    for (const std::string& b : texts) {
      const int byText = CompareText(a, b);
      const TEventKey kb(b);
      EXPECT_EQ(ka < kb, byText < 0) << a << " / " << b;
      EXPECT_EQ(ka == kb, byText == 0) << a << " / " << b;
    }
  }
}

TEST(EventKey, MadeFromNumbersAndMoments) {
  EXPECT_EQ(TEventKey::Record(10).Text(), "$00000000000000A");
  EXPECT_EQ(TEventKey::Record(0x100000004).RecordNumber(), 0x100000004u);
  EXPECT_TRUE(TEventKey::Record(0).IsRecord());
  EXPECT_TRUE(TEventKey().Empty());
  // A moment's key is its text form, whatever the day fraction's rounding.
  for (TDateTime t : {0.0, EncodeDate(2010, 3, 15) + EncodeTime(12, 30, 0, 1) + 1 / 86400000.0,
                      EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999), -1.25, 1e9}) {
    EXPECT_EQ(TEventKey::Time(t).Text(), DateTimeKey(t)) << t;
  }
  // Case folds as the text comparison does.
  EXPECT_EQ(TEventKey("$00000000000000a"), TEventKey::Record(10));
}

TEST(EventKey, RefusesTextsThatAreNoKeys) {
  for (const char* text :
       {"A", "$A", "$0000000000000G0", "2024.13.01 00:00:00.000", "2024.01.01 24:00:00.000",
        "2024.01.01 00:00:00", "2024-01-01 00:00:00.000"}) {
    TEventKey key = TEventKey::Record(1);
    EXPECT_FALSE(TEventKey::Parse(text, key)) << text;
    EXPECT_EQ(key, TEventKey::Record(1));
    EXPECT_THROW(TEventKey{std::string(text)}, std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace kalmet
