/*
 * Checks ChooseParsers on one-variable sessions that are built as windows-1251 XML and loaded
 * through the XML reader. The cases cover a product-named version, a 0.x version, and protocol
 * values 2, 1 and 7, as well as a session without the protocol variable.
 */
#include "parsers/parser_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp1251.h"
#include "session/session_context.h"
#include "session/xml_session.h"

namespace kalmet {
namespace {

// A session of the controller software version with variable 16370 (the protocol) or,
// without one, some other variable.
std::string Session(const std::string& version, const char* protocolValue) {
  // Without a protocol value the session carries variable 5 instead, so the table has one entry
  // but no 16370.
  const std::string value = std::string("<Value VariableId=\"") + (protocolValue ? "16370" : "5") +
                            "\" VariableValueArrayIndex=\"0\" VariableValueQuality=\"0\" "
                            "VariableValueTime=\"0 0 0 0 0 0\">" +
                            (protocolValue ? protocolValue : "1") + "</Value>\r\n";
  return Utf8ToCp1251(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
      "<SessionReadedData CSCSoftwareVersion=\"" +
      version + "\">\r\n" + value + "</SessionReadedData>\r\n");
}

TEST(ChooseParsers, ByVersionAndProtocol) {
  struct Case {
    const char* version;
    const char* protocolValue;  // nullptr: variable absent
    int protocol;
    const char* parsers;  // in the order they run
  };
  // The test expects both "КСУ-1" and "0.5.1" to load as major version 0, so protocol 2 is still
  // forced to 0. "21" means the version-2 parser runs first and the version-1 parser after it.
  const Case cases[] = {
      {"КСУ-1", "2 0", 0, "0"}, {"0.5.1", "2 0", 0, "0"},   {"2.1.0", "2 0", 2, "21"},
      {"2.1.0", "1 0", 1, "1"}, {"2.1.0", nullptr, 1, "1"}, {"2.1.0", "7 0", 1, "1"},
  };
  for (const Case& c : cases) {
    SessionContext ctx;
    ASSERT_TRUE(LoadXmlSessionBytes(ctx, Session(c.version, c.protocolValue))) << c.version;
    std::string ran;
    for (const TParserKind kind : ChooseParsers(ctx)) {
      // Each kind is written as one digit, so both the parsers chosen and their order are compared
      // as a single string.
      ran += kind == TParserKind::Ver0 ? '0' : kind == TParserKind::Ver1 ? '1' : '2';
    }
    EXPECT_EQ(ctx.iProtocol, c.protocol) << c.version;
    EXPECT_EQ(ran, c.parsers) << c.version;
  }
}

}  // namespace
}  // namespace kalmet
