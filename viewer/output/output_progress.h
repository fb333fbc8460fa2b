// How a long output (a workbook, a printed or PDF document) reports how far it is and
// learns whether to go on, without knowing who shows it: the window's progress dialog,
// a test, or nothing on the command line.
#pragma once

#include <functional>

namespace kalmet {

// Called with the work done of the whole (rows, pages); false asks the output to stop,
// which then leaves its target as it was (TOutputCancelled).
using TOutputProgress = std::function<bool(int done, int total)>;

}  // namespace kalmet
