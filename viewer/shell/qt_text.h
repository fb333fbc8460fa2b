// Text between the engine (UTF-8 std::string) and the widgets (QString), and the line
// breaks of message boxes.
#pragma once

#include <QString>
#include <string>

namespace kalmet::shell {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

inline std::string S(const QString& s) {
  return s.toStdString();
}

// Message box texts break lines with CR.
inline QString BoxText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace kalmet::shell
