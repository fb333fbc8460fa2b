// XML text of the documents the program and its tools write.
#pragma once

#include <string>
#include <string_view>

namespace kalmet {

// The text with the XML specials escaped (&, <, >, and the quote, so that it serves
// attributes too) and every control byte below 0x20 written as a blank, which XML does
// not allow as it stands. Bytes above 0x7F are copied: the text may be Windows-1251 or
// UTF-8.
std::string XmlEscaped(std::string_view text);

}  // namespace kalmet
