#include "session/xml_document.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "session/cp1251.h"
#include "session/delphi_text.h"

namespace kalmet {
namespace {

std::string_view FirstLine(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

// The encoding named in a leading XML declaration, lower-cased; empty when none.
std::string DeclaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return {};
  const size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view decl = bytes.substr(0, end);
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  const size_t q = decl.find_first_of("\"'", at);
  if (q == std::string_view::npos) return {};
  const size_t q2 = decl.find(decl[q], q + 1);
  if (q2 == std::string_view::npos) return {};
  return LowerAscii(decl.substr(q + 1, q2 - q - 1));
}

bool IsCp1251Name(const std::string& encoding) {
  return encoding == "windows-1251" || encoding == "cp1251" || encoding == "cp-1251";
}

// Reads a whole file into the memory alloc(size) gives.
template <class Alloc>
bool ReadWholeFile(const std::string& path, std::string& error, Alloc alloc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot open file \"" + path + "\". " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "Cannot read file \"" + path + "\".";
    return false;
  }
  in.seekg(0, std::ios::beg);
  char* dst = alloc(static_cast<size_t>(size));
  if (size > 0 && !in.read(dst, size)) {
    error = "Cannot read file \"" + path + "\".";
    return false;
  }
  return true;
}

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;
// A session document keeps the text that is an element's first child in the element
// itself, which saves a node per value (the same parse otherwise).
constexpr unsigned kSessionParseOptions = kParseOptions | pugi::parse_embed_pcdata;
// What the session rule puts before a file whose first line is not the declaration.
constexpr std::string_view kInsertedDeclaration = "<?xml version=\"1.0\"?>\r\n";

// The checks after a parse; the offset of a parse error is given by the caller, counted
// in the text after any inserted declaration.
bool CheckParse(const pugi::xml_parse_result& result, long long offset,
                const pugi::xml_document& doc, std::string& error) {
  if (!result) {
    error = Format("%s at offset %lld", result.description(), offset);
    return false;
  }
  // A declaration anywhere but at the very start (as after an inserted one) is an error.
  int declarations = 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_declaration) ++declarations;
  }
  if (declarations > 1) {
    error = "XML declaration allowed only at the start of the document";
    return false;
  }
  if (!doc.document_element()) {
    error = "No document element";
    return false;
  }
  return true;
}

// Parses a session text held at buffer + kInsertedDeclaration.size() (size bytes) in
// place. On a parse error, rawOffset is where it is in the file's own bytes and mapped
// is false when the caller must still turn it into an offset in the UTF-8 text.
bool ParseSessionText(std::unique_ptr<char[]> buffer, size_t size, TSessionXml& xml,
                      pugi::xml_parse_result& result, long long& offset, bool& mapped) {
  constexpr size_t kRoom = kInsertedDeclaration.size();
  std::string_view bytes(buffer.get() + kRoom, size);
  const bool insert = FirstLine(bytes) != kSessionXmlDeclaration;
  const bool ascii = IsAscii(bytes);
  // Character references put UTF-8 into the texts, which then could not be told from
  // the file's own bytes: such a file is decoded whole first.
  xml.cp1251 = !ascii && bytes.find("&#") == std::string_view::npos;
  if (!ascii && !xml.cp1251) {
    const size_t decoded_size = Cp1251Utf8Size(bytes);
    auto decoded = std::make_unique_for_overwrite<char[]>(kRoom + decoded_size);
    Cp1251ToUtf8(bytes, decoded.get() + kRoom);
    buffer = std::move(decoded);
    size = decoded_size;
  }
  char* text = buffer.get() + kRoom;
  size_t prefix = 0;
  if (insert) {
    prefix = kInsertedDeclaration.size();
    text -= prefix;
    std::memcpy(text, kInsertedDeclaration.data(), prefix);
  }
  xml.buffer = std::move(buffer);
  result = xml.doc.load_buffer_inplace(text, prefix + size, kSessionParseOptions,
                                       pugi::encoding_utf8);
  offset = static_cast<long long>(result.offset) - static_cast<long long>(prefix);
  mapped = !xml.cp1251 || offset <= 0;
  return static_cast<bool>(result);
}

// The offset in the UTF-8 form of a parse error found at offset in the file's bytes.
long long Utf8Offset(std::string_view bytes, long long offset) {
  const size_t end = std::min(static_cast<size_t>(offset), bytes.size());
  return offset + static_cast<long long>(Cp1251Utf8Size(bytes.substr(0, end)) - end);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  return ReadWholeFile(path, error, [&](size_t size) {
    bytes.resize(size);
    return bytes.data();
  });
}

bool ParseXmlBytes(std::string_view bytes, XmlDeclarationRule rule, pugi::xml_document& doc,
                   std::string& error) {
  std::string_view prefix;
  bool cp1251 = true;
  if (rule == XmlDeclarationRule::kInsertSessionDeclaration) {
    if (FirstLine(bytes) != kSessionXmlDeclaration) prefix = kInsertedDeclaration;
  } else {
    std::string_view body = bytes;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body = body.substr(3);
    cp1251 = IsCp1251Name(DeclaredEncoding(body));
    if (!cp1251) bytes = body;
  }

  // The buffer handed to the parser: an optional prefix, then the text as UTF-8.
  // Pure ASCII needs no decoding.
  const bool decode = cp1251 && !IsAscii(bytes);
  const size_t text_size = decode ? Cp1251Utf8Size(bytes) : bytes.size();
  const size_t size = prefix.size() + text_size;
  void* buffer = pugi::get_memory_allocation_function()(size == 0 ? 1 : size);
  if (!buffer) {
    error = "Out of memory";
    return false;
  }
  char* text = static_cast<char*>(buffer);
  if (!prefix.empty()) std::memcpy(text, prefix.data(), prefix.size());
  if (decode) {
    Cp1251ToUtf8(bytes, text + prefix.size());
  } else if (!bytes.empty()) {
    std::memcpy(text + prefix.size(), bytes.data(), bytes.size());
  }
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace_own(buffer, size, kParseOptions, pugi::encoding_utf8);
  return CheckParse(result,
                    static_cast<long long>(result.offset) - static_cast<long long>(prefix.size()),
                    doc, error);
}

bool ParseSessionXml(std::string_view bytes, TSessionXml& xml, std::string& error) {
  constexpr size_t kRoom = kInsertedDeclaration.size();
  auto buffer = std::make_unique_for_overwrite<char[]>(kRoom + bytes.size());
  if (!bytes.empty()) std::memcpy(buffer.get() + kRoom, bytes.data(), bytes.size());
  pugi::xml_parse_result result;
  long long offset = 0;
  bool mapped = true;
  ParseSessionText(std::move(buffer), bytes.size(), xml, result, offset, mapped);
  if (!mapped) offset = Utf8Offset(bytes, offset);
  return CheckParse(result, offset, xml.doc, error);
}

bool LoadSessionXmlFile(const std::string& path, TSessionXml& xml, std::string& error) {
  constexpr size_t kRoom = kInsertedDeclaration.size();
  std::unique_ptr<char[]> buffer;
  size_t size = 0;
  if (!ReadWholeFile(path, error, [&](size_t n) {
        size = n;
        buffer = std::make_unique_for_overwrite<char[]>(kRoom + n);
        return buffer.get() + kRoom;
      })) {
    return false;
  }
  pugi::xml_parse_result result;
  long long offset = 0;
  bool mapped = true;
  ParseSessionText(std::move(buffer), size, xml, result, offset, mapped);
  if (!mapped) {
    // The text was parsed in place: the file's bytes are read again to count them.
    std::string bytes, ignored;
    if (ReadFileBytes(path, bytes, ignored)) offset = Utf8Offset(bytes, offset);
  }
  return CheckParse(result, offset, xml.doc, error);
}

bool LoadXmlFile(const std::string& path, XmlDeclarationRule rule, pugi::xml_document& doc,
                 std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  return ParseXmlBytes(bytes, rule, doc, error);
}

}  // namespace kalmet
