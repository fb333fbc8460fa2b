// Number conversion under the Russian regional settings, as a spreadsheet takes a text
// typed into a cell: blanks around, an optional sign, digits with a decimal comma, an
// optional exponent. A point is not a decimal separator here, so "1.5" and "15.06.19"
// stay texts.
#pragma once

#include <string_view>

namespace kalmet {

// True and the value when the whole text (blanks around allowed) is a finite number.
bool TryRegionalFloat(std::string_view text, double& value);

}  // namespace kalmet
