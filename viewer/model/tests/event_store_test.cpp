#include "model/event_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kalmet {
namespace {

TEST(EventStore, RecordsTextsAndValuesLiveInTheStoreUntilItIsCleared) {
  TEventStore store;
  TEventData* event = store.NewEvent();
  TEventData* sample = store.NewSample(INFINITY);
  // An event reads its initial value; a sample has 27 values of its own.
  EXPECT_EQ(event->GetValue(5), 0.0f);
  EXPECT_TRUE(std::isinf(sample->GetValue(27)));
  sample->SetValue(3, 1.5f);
  EXPECT_EQ(sample->GetValue(3), 1.5f);
  EXPECT_EQ(sample->GetValue(0), 0.0f);

  // A text made by the caller is copied; the copy outlives it.
  {
    std::string made = "Изменение параметра [Ток]";
    event->Name = store.Text(made);
    made.assign(made.size(), 'x');
  }
  EXPECT_EQ(event->Name, "Изменение параметра [Ток]");
  EXPECT_TRUE(store.Text("").empty());

  // Values added while decoding are sorted by number and moved into the shared array.
  EXPECT_EQ(event->ExData, nullptr);
  event->ExData.Add(TExData("Б", store.Text("2"), {2, 0, 0, 0}, "", 7));
  event->ExData.Add(TExData("А", store.Text("1"), {1, 0, 0, 0}, "В", 3));
  event->ExData.Sort();
  store.Seal(*event);
  ASSERT_EQ(event->ExData->Count(), 2);
  EXPECT_EQ(event->ExData->Key(0), "00003");
  EXPECT_EQ(event->ExData->Object(0)->DisplayText(), "А 1 В");
  EXPECT_EQ(event->ExData->Object(1)->Raw[0], 2);
  EXPECT_EQ(event->ExData->Object(2), nullptr);
  // An event whose list was made but stayed empty keeps a present, empty list.
  TEventData* empty = store.NewEvent();
  empty->ExData.Create();
  store.Seal(*empty);
  EXPECT_NE(empty->ExData, nullptr);
  EXPECT_EQ(empty->ExData->Count(), 0);

  EXPECT_EQ(store.EventCount(), 3u);
  EXPECT_GT(store.Bytes(), 0u);
  store.Clear();
  EXPECT_EQ(store.EventCount(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
}

TEST(EventStore, ExtendedValuesSortAsTheirKeyTexts) {
  TEventData event;
  for (uint32_t n : {100000u, 99999u, 2u}) event.ExData.Add(TExData("", "", {}, "", n));
  event.ExData.Sort();
  EXPECT_EQ(event.ExData->Key(0), "00002");
  EXPECT_EQ(event.ExData->Key(1), "100000");
  EXPECT_EQ(event.ExData->Key(2), "99999");
}

}  // namespace
}  // namespace kalmet
