#include "session/xml_document.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "session/cp1251.h"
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

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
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
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return fail(ENOMEM);
  }
  if (size > 0 && !in.read(bytes.data(), size)) return fail(EIO);
  return true;
}

namespace {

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

}  // namespace

bool ParseXmlBytes(std::string_view bytes, XmlDeclarationRule rule, pugi::xml_document& doc,
                   std::string& error, TXmlParseOutcome* outcome) {
  std::string_view prefix;
  bool cp1251 = true;
  if (rule == XmlDeclarationRule::kInsertSessionDeclaration) {
    const std::string_view line = FirstLine(bytes);
    if (line != kSessionXmlDeclaration) {
      const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
      const std::string_view body = bom ? bytes.substr(3) : bytes;
      const bool declared = body.substr(0, 5) == "<?xml" && body.size() > 5 && IsXmlBlank(body[5]);
      if (bom || declared) {
        const std::string encoding = DeclaredEncoding(body);
        if (bom || !IsCp1251Name(encoding)) {
          if (outcome) outcome->WrongEncoding = true;
          error = bom ? "Файл записан в кодировке UTF-8 (с меткой BOM)"
                  : encoding.empty() ? "В объявлении XML не указана кодировка (значит, UTF-8)"
                                     : "Файл записан в кодировке «" + encoding + "»";
          error += ", ожидается «windows-1251»";
          return false;
        }
      } else {
        prefix = "<?xml version=\"1.0\"?>\r\n";
      }
    }
  } else {
    std::string_view body = bytes;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body = body.substr(3);
    cp1251 = IsCp1251Name(DeclaredEncoding(body));
    if (!cp1251) bytes = body;
  }

  // The buffer handed to the parser: an optional prefix, then the text as UTF-8.
  // Pure ASCII needs no decoding, which keeps large session files cheap.
  std::string decoded;
  std::string_view text = bytes;
  if (cp1251 && !IsAscii(bytes)) {
    decoded = Cp1251ToUtf8(bytes);
    text = decoded;
  }
  const size_t size = prefix.size() + text.size();
  void* buffer = pugi::get_memory_allocation_function()(size == 0 ? 1 : size);
  if (!buffer) {
    error = "Недостаточно памяти";
    return false;
  }
  if (!prefix.empty()) std::memcpy(buffer, prefix.data(), prefix.size());
  if (!text.empty())
    std::memcpy(static_cast<char*>(buffer) + prefix.size(), text.data(), text.size());

  // A declaration anywhere but at the very start (as after an inserted one) is an error.
  const unsigned options = pugi::parse_default | pugi::parse_declaration;
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace_own(buffer, size, options, pugi::encoding_utf8);
  if (!result) {
    long long offset =
        static_cast<long long>(result.offset) - static_cast<long long>(prefix.size());
    if (offset < 0) offset = 0;
    if (!decoded.empty()) {
      // The position in the file's own bytes: one per decoded character.
      long long chars = 0;
      for (long long i = 0; i < offset && i < static_cast<long long>(text.size()); ++i) {
        chars += (static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80;
      }
      offset = chars;
    }
    error = Format("Ошибка XML в позиции %lld: ", offset) + ParseStatusText(result.status);
    pugi::xml_node root = doc.document_element();
    if (!outcome || !root || result.status == pugi::status_out_of_memory) return false;
    // Keep what was read before the break; a last element whose end was not reached may
    // hold a cut value and goes.
    outcome->Cut = true;
    const pugi::xml_node last = root.last_child();
    if (last && last.type() == pugi::node_element) {
      const ptrdiff_t at = last.offset_debug() - static_cast<ptrdiff_t>(prefix.size());
      if (at < 0 || !ElementEnds(text, static_cast<size_t>(at), last.name())) {
        root.remove_child(last);
      }
    }
    return true;
  }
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

bool LoadXmlFile(const std::string& path, XmlDeclarationRule rule, pugi::xml_document& doc,
                 std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  return ParseXmlBytes(bytes, rule, doc, error);
}

}  // namespace kalmet
