// kalmet: the viewer's window. The first argument, when present, names a session file
// opened once the window is shown. "--screenshot DIR" saves the pages as PNG files once
// that file was opened and quits (for looking at the window without a display);
// "--compare FILE" compares its setups with FILE's once it is open (with --screenshot
// also saved as compare_setups.png);
// "--print PAGE -o OUT.pdf [--copies N]" prints a page of it into a PDF file and quits;
// "--help" prints the usage.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "main_window.h"
#include "output/output_file.h"
#include "print_command.h"
#include "qt_translations.h"
#include "session/file_log.h"

int main(int argc, char** argv) {
  // Before the application: the usage needs no display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kalmet::shell::CommandLineUsage().toUtf8().constData(), stdout);
      return 0;
    }
  }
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
  kalmet::shell::TCommandLine line;
  if (QString error; !kalmet::shell::ParseCommandLine(args, line, &error)) {
    std::fprintf(stderr, "kalmet: %s\n", error.toUtf8().constData());
    return 2;
  }
  const QString& screenshots = line.screenshots;
  const QString& compare = line.compare;
  const kalmet::shell::TPrintCommand& print = line.print;

  kalmet::InitLog(std::filesystem::path(QApplication::applicationFilePath().toStdString()));
  int result = 0;
  {
    kalmet::shell::TMainWindow window;
    QObject::connect(&window, &kalmet::shell::TMainWindow::ProgramEnd, &app,
                     [](int code) { QCoreApplication::exit(code); });
    if (print.requested) kalmet::shell::ReportBoxesOnStandardError(window);
    if (!window.Start(QApplication::applicationDirPath())) {
      result = 1;
    } else {
      if (print.requested) {
        // It checks the file first and names it to the window only when it can be read.
        kalmet::shell::RunPrintCommand(window, print, line.file);
      } else {
        if (!line.file.isEmpty()) window.SetCommandLineFile(line.file);
        if (!compare.isEmpty() && screenshots.isEmpty()) {
          QObject::connect(&window, &kalmet::shell::TMainWindow::CommandLineDone, &window,
                           [&window, compare] { window.CompareSetups(compare); });
        } else if (!screenshots.isEmpty()) {
          window.SetMessageBox(
              [](const QString& text, const QString&) { qWarning("%s", qPrintable(text)); });
          // The file opens once, at the first show; the pages are saved when that is over.
          QObject::connect(&window, &kalmet::shell::TMainWindow::CommandLineDone, &window,
                           [&window, screenshots, compare] {
                             window.SaveScreenshots(screenshots);
                             if (compare.isEmpty()) {
                               QCoreApplication::quit();
                             } else if (window.CompareSetups(compare)) {
                               window.SaveCompareScreenshot(screenshots);
                               QCoreApplication::quit();
                             } else {
                               QCoreApplication::exit(1);
                             }
                           });
        }
      }
      window.show();
      result = QApplication::exec();
    }
  }
  kalmet::ShutdownLog();
  return result;
}
