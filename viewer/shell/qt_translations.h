// Qt's own texts (standard dialog buttons, the file and print dialogs) in Russian.
#pragma once

class QTranslator;
class QString;

namespace kalmet::shell {

// Loads Qt's Russian catalogue from Qt's translation folder, or from "translations" in
// the program folder when Qt's is missing, and installs it in the application. The
// installed translator (owned by the application), or nullptr when none was found.
QTranslator* InstallQtTranslations(const QString& programFolder);

}  // namespace kalmet::shell
