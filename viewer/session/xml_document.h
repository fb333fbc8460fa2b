// Loading the program's XML files, which are written in Windows-1251.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace kalmet {

// The declaration line every session file starts with.
inline constexpr std::string_view kSessionXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

enum class XmlDeclarationRule {
  // Session files: when the first line is not exactly kSessionXmlDeclaration, that
  // declaration is inserted before it (so a file declaring anything else fails to parse).
  kInsertSessionDeclaration,
  // Dictionaries: the encoding named by the file's own declaration is used
  // (Windows-1251 or UTF-8; no declaration means UTF-8).
  kHonourDeclaration,
};

// Reads and parses a file. On failure returns false with a readable reason in error.
bool LoadXmlFile(const std::string& path, XmlDeclarationRule rule, pugi::xml_document& doc,
                 std::string& error);
// The same on bytes already in memory.
bool ParseXmlBytes(std::string_view bytes, XmlDeclarationRule rule, pugi::xml_document& doc,
                   std::string& error);

// Reads a whole file; false with a reason when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

// A session file parsed in place under the session declaration rule. A file with bytes
// above 0x7F and no character reference ("&#") is parsed as it is, without decoding it
// whole: its texts are then the file's Windows-1251 bytes and cp1251 is true (the
// caller decodes the few texts it reads). Otherwise the texts are UTF-8, as
// ParseXmlBytes gives them. Parse errors read exactly as ParseXmlBytes reports them.
// Text that is an element's first child is kept as the element's value
// (pugi::parse_embed_pcdata).
struct TSessionXml {
  std::unique_ptr<char[]> buffer;  // the parsed text; the document refers to it
  pugi::xml_document doc;
  bool cp1251 = false;
};
bool ParseSessionXml(std::string_view bytes, TSessionXml& xml, std::string& error);
// The same reading the file; false with the reason of ReadFileBytes or of the parse.
bool LoadSessionXmlFile(const std::string& path, TSessionXml& xml, std::string& error);

}  // namespace kalmet
