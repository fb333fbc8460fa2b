/*
 * Loads the "qtbase_ru" catalogue from Qt's translation folder, falling back to the program
 * folder's "translations"; the first folder that loads wins.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace kalmet::shell {

QTranslator* InstallQtTranslations(const QString& programFolder) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QDir(programFolder).filePath(QStringLiteral("translations"))}) {
    if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
      QCoreApplication::installTranslator(translator);
      return translator;
    }
  }
  // Neither folder had the catalogue, so the unused translator is freed and nothing is installed.
  delete translator;
  return nullptr;
}

}  // namespace kalmet::shell
