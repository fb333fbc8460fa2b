// kalmet: the viewer's window. The first argument, when present, names a session file
// opened once the window is shown. "--screenshot DIR" saves the pages as PNG files once
// that file was opened and quits (for looking at the window without a display);
// "--print PAGE -o OUT.pdf [--copies N]" prints a page of it into a PDF file and quits.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <filesystem>

#include "main_window.h"
#include "output/output_file.h"
#include "print_command.h"
#include "qt_translations.h"
#include "session/file_log.h"

int main(int argc, char** argv) {
  // A stopped print or export leaves no temporary file behind.
  kalmet::TOutputFile::RemoveOnSignals();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kalmet"));
  QApplication::setApplicationVersion(QStringLiteral(KALMET_VERSION));
  // The installed desktop entry and icon (kalmet.desktop, hicolor "kalmet"); the built-in
  // copy of the icon where the theme has none.
  QGuiApplication::setDesktopFileName(QStringLiteral("kalmet"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("kalmet"), QIcon(QStringLiteral(":/kalmet.svg"))));
  kalmet::shell::InstallQtTranslations(QApplication::applicationDirPath());

  QStringList args = QApplication::arguments();
  args.removeFirst();
  QString screenshots;
  if (const qsizetype i = args.indexOf(QStringLiteral("--screenshot")); i >= 0) {
    if (i + 1 >= args.size()) return 2;
    screenshots = args[i + 1];
    args.remove(i, 2);
  }
  kalmet::shell::TPrintCommand print;
  if (QString error; !kalmet::shell::ParsePrintCommand(args, print, &error)) {
    std::fprintf(stderr, "kalmet: %s\n", error.toUtf8().constData());
    return 2;
  }

  kalmet::InitLog(std::filesystem::path(QApplication::applicationFilePath().toStdString()));
  int result = 0;
  {
    kalmet::shell::TFM window;
    QObject::connect(&window, &kalmet::shell::TFM::ProgramEnd, &app,
                     [](int code) { QCoreApplication::exit(code); });
    if (print.requested) kalmet::shell::ReportBoxesOnStandardError(window);
    if (!window.Start(QApplication::applicationDirPath())) {
      result = 1;
    } else {
      if (!args.isEmpty()) window.SetCommandLineFile(args.first());
      if (print.requested) {
        kalmet::shell::RunPrintCommand(window, print, args.first());
      } else if (!screenshots.isEmpty()) {
        window.SetMessageBox(
            [](const QString& text, const QString&) { qWarning("%s", qPrintable(text)); });
        // The file opens once, at the first show; the pages are saved when that is over.
        QObject::connect(&window, &kalmet::shell::TFM::CommandLineDone, &window,
                         [&window, screenshots] {
                           window.SaveScreenshots(screenshots);
                           QCoreApplication::quit();
                         });
      }
      window.show();
      result = QApplication::exec();
    }
  }
  kalmet::ShutdownLog();
  return result;
}
