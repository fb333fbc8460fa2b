#include "graphs/mark_texts.h"

#include <gtest/gtest.h>

namespace kalmet::graphs {
namespace {

// The archive page reads a mark as its label; the other pages number it among the marks
// shown and give its time. The status line is one line; the box keeps the label's breaks.
TEST(MarkTexts, ArchiveShowsTheLabelOthersNumberAndTime) {
  TMark mark;
  mark.Label = "Время:  12:00\nСобытие:  Пуск 100%.";
  struct Case {
    TGraphPage page;
    const char* status;
    const char* box;
    const char* caption;
  } cases[] = {
      {TGraphPage::Archive, "  Время:  12:00 Событие:  Пуск 100%.",
       "Время:  12:00\nСобытие:  Пуск 100%.", "Событие"},
      {TGraphPage::Five,
       "Номер события: 3  Время: 01.02.2024 12:00:00  Событие: Время:  12:00 Событие:  Пуск 100%.",
       "Номер события: 3\rВремя: 01.02.2024 12:00:00\rСобытие: Время:  12:00\nСобытие:  Пуск 100%.",
       "Kalmet"},
      {TGraphPage::Hour,
       "Номер события: 3  Время: 01.02.2024 12:00:00  Событие: Время:  12:00 Событие:  Пуск 100%.",
       "Номер события: 3\rВремя: 01.02.2024 12:00:00\rСобытие: Время:  12:00\nСобытие:  Пуск 100%.",
       "Kalmet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(MarkStatusText(c.page, mark, 3, "01.02.2024 12:00:00"), c.status);
    EXPECT_EQ(MarkBoxText(c.page, mark, 3, "01.02.2024 12:00:00"), c.box);
    EXPECT_EQ(MarkBoxCaption(c.page), c.caption);
  }
}

}  // namespace
}  // namespace kalmet::graphs
