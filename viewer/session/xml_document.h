// Loading the program's XML files, which are written in Windows-1251.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace kalmet {

// The declaration line every session file starts with.
inline constexpr std::string_view kSessionXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

enum class XmlDeclarationRule {
  // Session files: a first line that is no XML declaration gets kSessionXmlDeclaration
  // inserted before it. A declaration of its own is accepted when it names Windows-1251
  // (either quotes, any letter case, a standalone attribute); any other encoding, a
  // declaration without one or a UTF-8 byte order mark fails with a text that names the
  // encoding found and the one expected.
  kInsertSessionDeclaration,
  // Dictionaries: the encoding named by the file's own declaration is used
  // (Windows-1251 or UTF-8; no declaration means UTF-8).
  kHonourDeclaration,
};

// How a parse that was let go on early ended (ParseXmlBytes with an outcome).
struct TXmlParseOutcome {
  // The document ended early or broke off: the elements before the break are kept, the
  // document element's last child is dropped when its end was not reached, and error
  // holds the parser's complaint.
  bool Cut = false;
  // The declaration named another encoding than the rule accepts.
  bool WrongEncoding = false;
};

// Reads and parses a file. On failure returns false with a readable Russian reason in
// error.
bool LoadXmlFile(const std::string& path, XmlDeclarationRule rule, pugi::xml_document& doc,
                 std::string& error);
// The same on bytes already in memory. With an outcome, a document that breaks off
// after its document element began is kept as far as it was read (outcome->Cut, true).
bool ParseXmlBytes(std::string_view bytes, XmlDeclarationRule rule, pugi::xml_document& doc,
                   std::string& error, TXmlParseOutcome* outcome = nullptr);

// Reads a whole regular file; false with a Russian reason when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

}  // namespace kalmet
