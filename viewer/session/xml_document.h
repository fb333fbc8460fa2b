// Loading the program's XML files, which are written in Windows-1251.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "session/big_block.h"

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
  // The file could not be read (LoadSessionXmlFile); error holds why.
  bool Unread = false;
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

// A session file parsed in place under the session declaration rule. A file with bytes
// above 0x7F and no character reference ("&#") is parsed as it is, without decoding it
// whole: its texts are then the file's Windows-1251 bytes and cp1251 is true (the
// caller decodes the few texts it reads). Otherwise the texts are UTF-8, as
// ParseXmlBytes gives them. The declaration rule, the parse errors and a cut document
// (with an outcome) are as ParseXmlBytes has them.
// Text that is an element's first child is kept as the element's value
// (pugi::parse_embed_pcdata).
struct TSessionXml {
  TBigArray<char> buffer;  // the parsed text; the document refers to it
  pugi::xml_document doc;
  bool cp1251 = false;
};
bool ParseSessionXml(std::string_view bytes, TSessionXml& xml, std::string& error,
                     TXmlParseOutcome* outcome = nullptr);
// The same reading the file; false with the reason of ReadFileBytes (outcome->Unread) or
// of the parse.
bool LoadSessionXmlFile(const std::string& path, TSessionXml& xml, std::string& error,
                        TXmlParseOutcome* outcome = nullptr);

}  // namespace kalmet
