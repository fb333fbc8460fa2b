/*
 * Maps an errno value from a failed open or read to a short Russian cause for a user message,
 * giving related codes such as ENOENT and ENOTDIR the same text.
 */
#include "session/file_error.h"

#include <cerrno>

#include "session/delphi_text.h"

namespace kalmet {

std::string FileErrorCause(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "Файл не найден";
    case EACCES:
    case EPERM:
      return "Нет доступа к файлу";
    case EISDIR:
      return "Это папка, а не файл";
    case ENAMETOOLONG:
      return "Слишком длинное имя файла";
    case ELOOP:
      return "Слишком много символических ссылок в пути к файлу";
    case EMFILE:
    case ENFILE:
      return "Открыто слишком много файлов";
    case ENOMEM:
      return "Недостаточно памяти";
    case EIO:
      return "Ошибка ввода-вывода при чтении файла";
    default:
      // Any other code falls back to a generic cause that shows the number itself.
      return Format("Ошибка чтения файла (код %d)", error);
  }
}

}  // namespace kalmet
