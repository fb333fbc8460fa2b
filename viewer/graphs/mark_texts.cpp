/*
 * Builds the three read-outs of an event mark from the page's ShortMarkTexts flag, so the archive
 * page shows the bare label while other pages add the point number and time.
 */
#include "graphs/mark_texts.h"

#include <algorithm>

#include "graphs/page_table.h"

namespace kalmet::graphs {

std::string MarkStatusText(TGraphPage page, const TMark& mark, int pointIndex,
                           const std::string& time) {
  // One line: the label's line breaks become blanks.
  std::string label = mark.Label;
  // Both CR and LF become blanks, so a label spanning lines fits the single status line.
  std::replace(label.begin(), label.end(), '\n', ' ');
  std::replace(label.begin(), label.end(), '\r', ' ');
  if (PageInfo(page).ShortMarkTexts) return "  " + label;
  return "Номер события: " + std::to_string(pointIndex) + "  Время: " + time +
         "  Событие: " + label;
}

std::string MarkBoxText(TGraphPage page, const TMark& mark, int pointIndex,
                        const std::string& time) {
  if (PageInfo(page).ShortMarkTexts) return mark.Label;
  return "Номер события: " + std::to_string(pointIndex) + "\rВремя: " + time +
         "\rСобытие: " + mark.Label;
}

std::string MarkBoxCaption(TGraphPage page) {
  return PageInfo(page).ShortMarkTexts ? "Событие" : "Kalmet";
}

}  // namespace kalmet::graphs
