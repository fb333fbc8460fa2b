// The window soak: one window process opens every session file of a folder in turn, the
// way the user's open does (TFM::OpenSession, as the open dialog, a drop or the recent
// files call it), and after each open shows every page the session offers, with every tab
// of the pages that hold tabs (the setup pages), painting each. Message boxes are counted
// instead of shown. Prints the resident memory before the first open and after the opens
// named by --report, then the counts. Its exit code says only whether it ran through: a
// crash is the failure it looks for, never a time.
//
// usage: soak_window FOLDER [--report 1,10,100]
//   prints "rss_kb before N", "rss_kb open K N" per reported open, "opens N boxes B"
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTabWidget>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "main_window.h"
#include "program_folder.h"

namespace {

// The resident memory of this process, in KB.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Show(QWidget* page) {
  QCoreApplication::processEvents();
  page->repaint();
}

// Every tab of the tab widgets inside page, each shown and painted.
void VisitInnerTabs(QWidget* page) {
  for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      tabs->setCurrentIndex(i);
      Show(tabs->currentWidget());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: soak_window FOLDER [--report 1,10,100]\n");
    return 2;
  }
  std::set<int> report;
  const int reportAt = static_cast<int>(args.indexOf(QStringLiteral("--report")));
  if (reportAt > 0 && reportAt + 1 < args.size()) {
    for (const QString& n : args[reportAt + 1].split(QLatin1Char(','))) report.insert(n.toInt());
  }
  const QDir folder(args[1]);
  const QStringList files = folder.entryList(QDir::Files, QDir::Name);

  // A program folder of its own: the settings the window saves stay out of the build.
  ProgramFolder program;
  int boxes = 0;
  {
    kalmet::shell::TFM window;
    window.SetMessageBox([&](const QString&, const QString&) { ++boxes; });
    if (!window.Start(program.QPath())) return 1;
    window.resize(1024, 700);
    window.show();
    QCoreApplication::processEvents();
    std::printf("rss_kb before %ld\n", ResidentKb());
    std::fflush(stdout);

    QTabWidget* pages = window.PageControl();
    int opens = 0;
    for (const QString& name : files) {
      window.OpenSession(folder.filePath(name));
      ++opens;
      for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i) || !pages->isTabEnabled(i)) continue;
        pages->setCurrentIndex(i);
        Show(pages->currentWidget());
        VisitInnerTabs(pages->currentWidget());
      }
      pages->setCurrentIndex(kalmet::shell::kPageJournal);
      if (report.count(opens)) {
        std::printf("rss_kb open %d %ld\n", opens, ResidentKb());
        std::fflush(stdout);
      }
    }
    std::printf("opens %d boxes %d\n", opens, boxes);
    window.close();
  }
  return 0;
}
