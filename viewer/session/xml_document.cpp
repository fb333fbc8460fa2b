#include "session/xml_document.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>

#include "common/cp1251.h"
#include "session/delphi_text.h"
#include "session/file_error.h"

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

bool IsXmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsCp1251Name(const std::string& encoding) {
  return encoding == "windows-1251" || encoding == "cp1251" || encoding == "cp-1251";
}

// Reads a whole regular file into the memory alloc(size) gives; false with a Russian
// reason when it cannot be read.
template <class Alloc>
bool ReadWholeFile(const std::string& path, std::string& error, Alloc alloc) {
  const auto fail = [&](int err) {
    error = "Не удалось прочитать файл \"" + path + "\". " + FileErrorCause(err) + ".";
    return false;
  };
  // A folder or a device would read as endless or huge: only regular files are read.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (!S_ISREG(st.st_mode)) {
    error = "Не удалось прочитать файл \"" + path + "\". Это не обычный файл.";
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(errno != 0 ? errno : EIO);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return fail(EIO);
  in.seekg(0, std::ios::beg);
  char* dst = nullptr;
  try {
    dst = alloc(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return fail(ENOMEM);
  }
  if (size > 0 && !in.read(dst, size)) return fail(EIO);
  return true;
}

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;
// A session document keeps the text that is an element's first child in the element
// itself, which saves a node per value (the same parse otherwise).
constexpr unsigned kSessionParseOptions = kParseOptions | pugi::parse_embed_pcdata;
// What the session rule puts before a file whose first line is not the declaration.
constexpr std::string_view kInsertedDeclaration = "<?xml version=\"1.0\"?>\r\n";

// The session declaration rule on a file's bytes: whether kInsertedDeclaration goes
// before them. False, with the reason, when the file names another encoding.
bool SessionDeclaration(std::string_view bytes, bool& insert, std::string& error,
                        TXmlParseOutcome* outcome) {
  insert = false;
  if (FirstLine(bytes) == kSessionXmlDeclaration) return true;
  const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const std::string_view body = bom ? bytes.substr(3) : bytes;
  const bool declared = body.substr(0, 5) == "<?xml" && body.size() > 5 && IsXmlBlank(body[5]);
  if (!bom && !declared) {
    insert = true;
    return true;
  }
  const std::string encoding = DeclaredEncoding(body);
  if (!bom && IsCp1251Name(encoding)) return true;
  if (outcome) outcome->WrongEncoding = true;
  error = bom ? "Файл записан в кодировке UTF-8 (с меткой BOM)"
          : encoding.empty() ? "В объявлении XML не указана кодировка (значит, UTF-8)"
                             : "Файл записан в кодировке «" + encoding + "»";
  error += ", ожидается «windows-1251»";
  return false;
}

// The parser's complaint in Russian.
std::string ParseStatusText(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_out_of_memory:
      return "недостаточно памяти";
    case pugi::status_unrecognized_tag:
      return "нераспознанный тег";
    case pugi::status_bad_pi:
      return "ошибка в объявлении XML или инструкции обработки";
    case pugi::status_bad_comment:
      return "ошибка в комментарии";
    case pugi::status_bad_cdata:
      return "ошибка в секции CDATA";
    case pugi::status_bad_doctype:
      return "ошибка в объявлении типа документа";
    case pugi::status_bad_pcdata:
      return "ошибка в тексте элемента";
    case pugi::status_bad_start_element:
      return "ошибка в открывающем теге";
    case pugi::status_bad_attribute:
      return "ошибка в атрибуте";
    case pugi::status_bad_end_element:
      return "ошибка в закрывающем теге";
    case pugi::status_end_element_mismatch:
      return "закрывающий тег не совпадает с открывающим или документ оборван";
    case pugi::status_no_document_element:
      return "нет корневого элемента";
    default:
      return "документ не разобран";
  }
}

// The element whose name starts at nameOffset of text ends there: its start tag closes
// with "/>" or its end tag follows.
bool ElementEnds(std::string_view text, size_t nameOffset, std::string_view name) {
  if (nameOffset >= text.size()) return false;
  const size_t close = text.find('>', nameOffset);
  if (close == std::string_view::npos) return false;
  if (close > 0 && text[close - 1] == '/') return true;
  const std::string endTag = "</" + std::string(name);
  const size_t end = text.find(endTag, close);
  return end != std::string_view::npos && text.find('>', end) != std::string_view::npos;
}

// The offset in the file's Windows-1251 bytes of the UTF-8 offset in their decoding.
long long FileOffset(std::string_view bytes, long long utf8Offset) {
  long long size = 0;
  size_t i = 0;
  for (; i < bytes.size() && size < utf8Offset; ++i) {
    size += static_cast<unsigned char>(bytes[i]) < 0x80
                ? 1
                : static_cast<long long>(Cp1251Utf8Size(bytes.substr(i, 1)));
  }
  return static_cast<long long>(i);
}

// The checks after a parse of text (the parsed buffer starts prefix bytes before it).
// offset: where a parse error is, in the file's own bytes. With an outcome, a document
// that broke off after its document element began is kept as far as it was read;
// original() then gives the text as it was before the parse, so that the last element
// can be told whole or cut.
template <class Original>
bool CheckParse(const pugi::xml_parse_result& result, long long offset, size_t prefix,
                pugi::xml_document& doc, std::string& error, TXmlParseOutcome* outcome,
                Original original) {
  if (!result) {
    error = Format("Ошибка XML в позиции %lld: ", std::max(offset, 0LL)) +
            ParseStatusText(result.status);
    pugi::xml_node root = doc.document_element();
    if (!outcome || !root || result.status == pugi::status_out_of_memory) return false;
    // Keep what was read before the break; a last element whose end was not reached may
    // hold a cut value and goes.
    outcome->Cut = true;
    const pugi::xml_node last = root.last_child();
    if (last && last.type() == pugi::node_element) {
      const ptrdiff_t at = last.offset_debug() - static_cast<ptrdiff_t>(prefix);
      if (at < 0 || !ElementEnds(original(), static_cast<size_t>(at), last.name())) {
        root.remove_child(last);
      }
    }
    return true;
  }
  // A declaration anywhere but at the very start (as after an inserted one) is an error.
  int declarations = 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_declaration) ++declarations;
  }
  if (declarations > 1) {
    error = "Объявление XML допускается только в начале документа";
    return false;
  }
  if (!doc.document_element()) {
    error = "Нет корневого элемента";
    return false;
  }
  return true;
}

// Parses a session text held at buffer + kInsertedDeclaration.size() (size bytes) in
// place; file() gives the file's bytes again when a parse error needs them. The
// declaration rule has been applied by the caller (insert).
template <class File>
bool ParseSessionText(TBigArray<char> buffer, size_t size, bool insert, TSessionXml& xml,
                      std::string& error, TXmlParseOutcome* outcome, File file) {
  constexpr size_t kRoom = kInsertedDeclaration.size();
  std::string_view bytes(buffer.get() + kRoom, size);
  const bool ascii = IsAscii(bytes);
  // Character references put UTF-8 into the texts, which then could not be told from
  // the file's own bytes: such a file is decoded whole first.
  xml.cp1251 = !ascii && bytes.find("&#") == std::string_view::npos;
  const bool decoded = !ascii && !xml.cp1251;
  if (decoded) {
    const size_t decoded_size = Cp1251Utf8Size(bytes);
    TBigArray<char> utf8(kRoom + decoded_size);
    Cp1251ToUtf8(bytes, utf8.get() + kRoom);
    buffer = std::move(utf8);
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
  const pugi::xml_parse_result result =
      xml.doc.load_buffer_inplace(text, prefix + size, kSessionParseOptions, pugi::encoding_utf8);
  // The text was parsed in place: on an error the file's bytes are needed again, for a
  // decoded file to count its offset in them, and for the last element's end.
  std::string original;
  long long offset = static_cast<long long>(result.offset) - static_cast<long long>(prefix);
  if (!result && decoded && offset > 0) {
    original = file();
    offset = FileOffset(original, offset);
  }
  return CheckParse(result, offset, prefix, xml.doc, error, outcome, [&]() -> std::string_view {
    if (original.empty()) original = file();
    if (decoded) original = Cp1251ToUtf8(original);
    return original;
  });
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  return ReadWholeFile(path, error, [&](size_t size) {
    bytes.resize(size);
    return bytes.data();
  });
}

bool ParseXmlBytes(std::string_view bytes, XmlDeclarationRule rule, pugi::xml_document& doc,
                   std::string& error, TXmlParseOutcome* outcome) {
  std::string_view prefix;
  bool cp1251 = true;
  if (rule == XmlDeclarationRule::kInsertSessionDeclaration) {
    bool insert = false;
    if (!SessionDeclaration(bytes, insert, error, outcome)) return false;
    if (insert) prefix = kInsertedDeclaration;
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
    error = "Недостаточно памяти";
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
  long long offset = static_cast<long long>(result.offset) - static_cast<long long>(prefix.size());
  // The position in the file's own bytes.
  if (!result && decode && offset > 0) offset = FileOffset(bytes, offset);
  std::string original;
  return CheckParse(result, offset, prefix.size(), doc, error, outcome, [&]() -> std::string_view {
    if (!decode) return bytes;
    original = Cp1251ToUtf8(bytes);
    return original;
  });
}

bool ParseSessionXml(std::string_view bytes, TSessionXml& xml, std::string& error,
                     TXmlParseOutcome* outcome) {
  bool insert = false;
  if (!SessionDeclaration(bytes, insert, error, outcome)) return false;
  constexpr size_t kRoom = kInsertedDeclaration.size();
  TBigArray<char> buffer(kRoom + bytes.size());
  if (!bytes.empty()) std::memcpy(buffer.get() + kRoom, bytes.data(), bytes.size());
  return ParseSessionText(std::move(buffer), bytes.size(), insert, xml, error, outcome,
                          [&] { return std::string(bytes); });
}

bool LoadSessionXmlFile(const std::string& path, TSessionXml& xml, std::string& error,
                        TXmlParseOutcome* outcome) {
  constexpr size_t kRoom = kInsertedDeclaration.size();
  TBigArray<char> buffer;
  size_t size = 0;
  if (!ReadWholeFile(path, error, [&](size_t n) {
        size = n;
        buffer = TBigArray<char>(kRoom + n);
        return buffer.get() + kRoom;
      })) {
    if (outcome) outcome->Unread = true;
    return false;
  }
  bool insert = false;
  if (!SessionDeclaration(std::string_view(buffer.get() + kRoom, size), insert, error, outcome)) {
    return false;
  }
  return ParseSessionText(std::move(buffer), size, insert, xml, error, outcome, [&] {
    std::string bytes, ignored;
    ReadFileBytes(path, bytes, ignored);
    return bytes;
  });
}

bool LoadXmlFile(const std::string& path, XmlDeclarationRule rule, pugi::xml_document& doc,
                 std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  return ParseXmlBytes(bytes, rule, doc, error);
}

}  // namespace kalmet
