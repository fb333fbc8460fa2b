// The window soak: one window process opens every session file of a folder in turn, the
// way the user's open does (TMainWindow::OpenSession, as the open dialog, a drop or the recent
// files call it), and after each open shows every page the session offers, with every tab
// of the pages that hold tabs (the setup pages), painting each. Message boxes are counted
// instead of shown. Prints the resident memory before the first open and after the opens
// named by --report, then the counts. Its exit code says only whether it ran through: a
// crash is the failure it looks for, never a time.
//
// usage: soak_window FOLDER [--report 1,10,100]
//   prints "rss_kb before N heap_kb H objects O", "rss_kb open K N heap_kb H objects O" per
//   reported open (resident memory, heap in use, Qt objects of the window), "objects early
//   N late M" (the first file opened again after the tenth open, and once more at the end),
//   "opens N boxes B" (the opens do not count the two extra ones)
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTabWidget>
#include <algorithm>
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

// The bytes the program holds on the heap, in KB (apart from what the heap keeps free).
long HeapKb() {
  return static_cast<long>(mallinfo2().uordblks / 1024);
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

// Every page the session offers, shown and painted, then the journal again.
void VisitPages(kalmet::shell::TMainWindow& window) {
  QTabWidget* pages = window.PageControl();
  for (int i = 0; i < pages->count(); ++i) {
    if (!pages->isTabVisible(i) || !pages->isTabEnabled(i)) continue;
    pages->setCurrentIndex(i);
    Show(pages->currentWidget());
    VisitInnerTabs(pages->currentWidget());
  }
  pages->setCurrentIndex(kalmet::kPageJournal);
}

// The Qt objects of the window, once the deletions it asked for are done.
qsizetype Objects(const kalmet::shell::TMainWindow& window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return window.findChildren<QObject*>().size();
}

// Opens file and visits its pages; the window's objects then.
qsizetype FirstAgain(kalmet::shell::TMainWindow& window, const QString& file) {
  window.OpenSession(file);
  VisitPages(window);
  return Objects(window);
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
    kalmet::shell::TMainWindow window;
    window.SetMessageBox([&](const QString&, const QString&) { ++boxes; });
    if (!window.Start(program.QPath())) return 1;
    window.resize(1024, 700);
    window.show();
    QCoreApplication::processEvents();
    std::printf("rss_kb before %ld heap_kb %ld objects %lld\n", ResidentKb(), HeapKb(),
                static_cast<long long>(Objects(window)));
    std::fflush(stdout);

    int opens = 0;
    qsizetype earlyObjects = 0;
    for (const QString& name : files) {
      window.OpenSession(folder.filePath(name));
      ++opens;
      VisitPages(window);
      if (report.count(opens)) {
        std::printf("rss_kb open %d %ld heap_kb %ld objects %lld\n", opens, ResidentKb(), HeapKb(),
                    static_cast<long long>(Objects(window)));
        std::fflush(stdout);
      }
      if (opens == std::min<int>(10, files.size())) {
        earlyObjects = FirstAgain(window, folder.filePath(files.front()));
      }
    }
    // The first file once more at the end: the same session shows with as many objects as
    // when it was opened again after the tenth open (the recent files' menu full both
    // times), so that objects piling up from open to open show as a difference.
    if (!files.isEmpty()) {
      std::printf("objects early %lld late %lld\n", static_cast<long long>(earlyObjects),
                  static_cast<long long>(FirstAgain(window, folder.filePath(files.front()))));
    }
    std::printf("opens %d boxes %d\n", opens, boxes);
    window.close();
  }
  return 0;
}
