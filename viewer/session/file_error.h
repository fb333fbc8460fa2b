// Russian causes of file access errors, for messages that name the file.
#pragma once

#include <string>

namespace kalmet {

// The cause of a failed open or read by its errno value ("Файл не найден",
// "Нет доступа к файлу", ...), without a final full stop.
std::string FileErrorCause(int error);

}  // namespace kalmet
