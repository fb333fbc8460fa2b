// The read-outs of an event mark on a graph page: the status panel's line, the text of its
// box (and tooltip) and the box's caption. On the archive page a mark reads as its label
// alone; elsewhere with its point number among the marks shown and its time.
#pragma once

#include <string>

#include "graphs/page_model.h"

namespace kalmet::graphs {

// time: the mark's moment as the page reads it (TGraphPageView::TimeText).
std::string MarkStatusText(TGraphPage page, const TMark& mark, int pointIndex,
                           const std::string& time);
// Lines separated by CR, as the message boxes take them.
std::string MarkBoxText(TGraphPage page, const TMark& mark, int pointIndex,
                        const std::string& time);
std::string MarkBoxCaption(TGraphPage page);

}  // namespace kalmet::graphs
