#include <gtest/gtest.h>

#include <string>

#include "common/cp1251.h"
#include "common/xml_text.h"

namespace kalmet {
namespace {

TEST(XmlEscaped, EscapesTheSpecialsAndBlanksControlBytes) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a & b", "a &amp; b"},
      {"<ПЭД>", "&lt;ПЭД&gt;"},
      {"N=\"1\"", "N=&quot;1&quot;"},
      {"it's", "it's"},                // attributes are written in double quotes
      {"a\tb\nc\rd\x01", "a b c d "},  // no raw control byte reaches the XML
      {"\xC6\xF3\xF0\xED\xE0\xEB", "\xC6\xF3\xF0\xED\xE0\xEB"},  // Windows-1251 bytes copied
      {"&amp;", "&amp;amp;"},  // escaped once more, not taken as an escape
  };
  for (const auto& c : cases) EXPECT_EQ(XmlEscaped(c.text), c.escaped) << c.text;
}

TEST(Cp1251, MalformedUtf8GivesOneQuestionMarkPerByteThatIsNotACharacter) {
  const struct {
    std::string utf8, cp1251;
  } cases[] = {
      {"\xD0", "?"},       // sequence cut at the end
      {"\xE2\x82", "??"},  // three-byte sequence cut at the end
      {"\xE0\x80"
       "A",
       "??A"},  // lead byte followed by too few continuation bytes
      {"\x80"
       "A",
       "?A"},            // continuation byte without a lead byte
      {"\xFF", "?"},     // never a lead byte
      {"中€", "?\x88"},  // no Windows-1251 byte for the first
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
}

}  // namespace
}  // namespace kalmet
