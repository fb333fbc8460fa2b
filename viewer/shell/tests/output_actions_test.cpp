// The window's "в Excel" and "Печать" on the offscreen platform: the workbook of the
// journal view as shown (mode and search included) and of the active setup tab, the
// proposed name, the failure box with nothing left behind, the pages that cannot print;
// the session file refused as a target, progress with "Отмена", the saved file named in
// the status panel, a stop (cancel, the window closing) that leaves the target alone.
#include "output_actions.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "frame_journal.h"
#include "main_window.h"
#include "print_preview.h"
#include "program_folder.h"
#include "progress_window.h"
#include "setup_pages.h"

namespace fs = std::filesystem;
using namespace kalmet;
using namespace kalmet::shell;

namespace {

const QString kSample = QStringLiteral(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.xml");

struct Window {
  ProgramFolder folder;
  std::unique_ptr<TFM> w;
  QStringList boxes;
  QStringList asked;
  QList<QUrl> opened;
  QString answer;

  Window() {
    w = std::make_unique<TFM>();
    w->SetMessageBox([this](const QString& text, const QString&) { boxes << text; });
    w->Output()->AskSaveName = [this](const QString& proposed) {
      asked << proposed;
      return answer;
    };
    w->Output()->OpenUrl = [this](const QUrl& url) {
      opened << url;
      return true;
    };
  }
  bool Open(const QString& file) {
    if (!w->Start(folder.QPath())) return false;
    w->OpenSession(file);
    // An open shows the session's graph page; the actions here work on the journal.
    w->PageControl()->setCurrentIndex(kPageJournal);
    return boxes.isEmpty();
  }
};

// The first sheet's cells of a workbook as "A1=text" lines (openpyxl).
QStringList Cells(const QString& file, const QString& cells) {
  QProcess p;
  p.start(QStringLiteral(KALMET_OPENPYXL_PYTHON),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                          "for ref in sys.argv[2].split(','):\n"
                          "    print(ref + '=' + str(ws[ref].value))\n"),
           file, cells});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

class OutputActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void ExcelWritesTheJournalAsShownAndOpensIt();
  void ExcelWritesTheActiveSetupTab();
  void ExcelFailureSaysSoAndLeavesNothing();
  void PrintShowsThePreviewOrSaysWhyNot();
  void OutputsRefuseTheSessionFile();
  void LongOutputsShowProgressAndNameTheSavedFile();
  void StoppedOutputsLeaveTheTargetAlone();
};

void OutputActionsTest::ExcelWritesTheJournalAsShownAndOpensIt() {
  Window t;
  QVERIFY(t.Open(kSample));
  t.w->FrameJournal()->SetMode(TJournalMode::kStops);
  const TJournalRows& rows = t.w->FrameJournal()->Model().Rows();
  QVERIFY(rows.Count() > 1);
  t.answer = t.folder.FilePath(QStringLiteral("journal"));  // the extension is added
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QCOMPARE(t.asked.size(), 1);
  QCOMPARE(QFileInfo(t.asked[0]).fileName(), QStringLiteral("Скважина 281 - Журнал.xlsx"));
  const QString file = t.answer + QStringLiteral(".xlsx");
  QCOMPARE(t.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
  QCOMPARE(t.w->StatusPanel()->text(), QStringLiteral("Сохранено: ") + file);
  const QStringList cells = Cells(file, QStringLiteral("A2,A3,B3"));
  QCOMPARE(cells, (QStringList{QStringLiteral("A2= Время"),
                               QStringLiteral("A3=") + QString::fromStdString(rows.Cell(0, 0)),
                               QStringLiteral("B3=") + QString::fromStdString(rows.Cell(0, 1))}));
  // Pages without a table export nothing and ask nothing.
  t.w->PageControl()->setCurrentIndex(kPageGraphStart);
  t.w->Output()->ExportExcel();
  QCOMPARE(t.asked.size(), 1);
}

void OutputActionsTest::ExcelWritesTheActiveSetupTab() {
  Window t;
  QVERIFY(t.Open(kSample));
  t.w->PageControl()->setCurrentIndex(kPageSetups);
  t.w->Setups()->setCurrentIndex(2);
  const TSetup* page = t.w->Setups()->GridModel(2).Page();
  QVERIFY(page);
  t.answer = t.folder.FilePath(QStringLiteral("setups.xlsx"));
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QVERIFY(t.asked[0].endsWith(QStringLiteral(" - Уставки - ") +
                              QString::fromStdString(page->Title()) + QStringLiteral(".xlsx")));
  const QStringList cells = Cells(t.answer, QStringLiteral("A2,A3"));
  QCOMPARE(cells[0], QStringLiteral("A2=Название переменной"));
  QCOMPARE(cells[1], QStringLiteral("A3=") + QString::fromStdString(page->Grid()[0].Name));
}

void OutputActionsTest::ExcelFailureSaysSoAndLeavesNothing() {
  Window t;
  QVERIFY(t.Open(kSample));
  t.answer = t.folder.FilePath(QStringLiteral("no/such/folder/j.xlsx"));
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes.size(), 1);
  QVERIFY2(t.boxes[0].contains(QStringLiteral("Не удалось записать файл")) &&
               t.boxes[0].contains(QStringLiteral("j.xlsx")),
           qPrintable(t.boxes[0]));
  QVERIFY(t.opened.isEmpty());
  QVERIFY(!QFileInfo::exists(t.answer));
  // Cancelling the dialog writes nothing and says nothing.
  t.answer.clear();
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes.size(), 1);
}

void OutputActionsTest::PrintShowsThePreviewOrSaysWhyNot() {
  Window t;
  QVERIFY(t.w->Start(t.folder.QPath()));
  // The graph pages lay out their charts when shown.
  t.w->show();
  int previews = 0, pages = 0;
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    ++previews;
    pages = preview.findChild<QSpinBox*>()->maximum();
  };
  // Before a session the archive page's charts hold no point: it says so, no preview.
  t.w->PageControl()->setCurrentIndex(kPageGraphArchive);
  t.w->Action("acPrint")->trigger();
  QCOMPARE(previews, 0);
  QCOMPARE(t.boxes.size(), 1);
  QVERIFY2(t.boxes[0].contains(QStringLiteral("нет графиков для печати")), qPrintable(t.boxes[0]));

  // With the session: the archive graphs and the pie are one sheet each, the journal as
  // many as its rows need.
  t.boxes.clear();
  t.w->OpenSession(kSample);
  QCOMPARE(t.boxes, QStringList());
  for (int page : {kPageGraphArchive, kPagePie}) {
    t.w->PageControl()->setCurrentIndex(page);
    QCoreApplication::processEvents();
    t.w->Action("acPrint")->trigger();
    QVERIFY2(t.boxes.isEmpty(), qPrintable(t.boxes.join('\n')));
    QCOMPARE(pages, 1);
  }
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  t.w->Action("acPrint")->trigger();
  QCOMPARE(previews, 3);
  QVERIFY(pages > 1);
  // The trace page prints nothing and says nothing.
  t.w->PageControl()->setCurrentIndex(kPageTrace);
  t.w->Output()->Print();
  QCOMPARE(t.boxes, QStringList());
  QCOMPARE(previews, 3);
}

namespace {

std::string Bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

QStringList Names(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `what` once the next output pumps messages (its first step).
void AtFirstStep(std::function<void()> what) {
  QTimer::singleShot(0, std::move(what));
}

}  // namespace

void OutputActionsTest::OutputsRefuseTheSessionFile() {
  Window t;
  const QString session = t.folder.Write("S.xml", Bytes(kSample));
  const QString folder = QFileInfo(session).absolutePath();
  QFile::link(session, folder + QStringLiteral("/link.xlsx"));
  QFile::link(session, folder + QStringLiteral("/link.pdf"));
  QVERIFY(::link(session.toUtf8().constData(), (folder + "/hard.xlsx").toUtf8().constData()) == 0);
  QVERIFY(t.Open(session));
  const std::string before = Bytes(session);
  const QStringList names = Names(folder);
  // "в Excel": a symbolic link and a hard link to the session (the dialog's name gets
  // ".xlsx", so the session's own name never reaches it).
  for (const char* name : {"/link.xlsx", "/hard.xlsx"}) {
    t.boxes.clear();
    t.answer = folder + QLatin1String(name);
    t.w->Action("acExcel")->trigger();
    QCOMPARE(t.boxes.size(), 1);
    QVERIFY2(t.boxes[0].contains(QStringLiteral("\"%1\"").arg(t.answer)) &&
                 t.boxes[0].contains(QStringLiteral("\"%1\"").arg(session)) &&
                 t.boxes[0].contains(QStringLiteral("файл сеанса")),
             qPrintable(t.boxes[0]));
    QVERIFY(t.opened.isEmpty());
  }
  // "Печать в PDF…" of the preview: the session's own name and a link to it.
  t.w->PageControl()->setCurrentIndex(kPagePie);
  t.boxes.clear();
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    preview.Box = [&](const QString& text, const QString&) { t.boxes << text; };
    QVERIFY(!preview.SaveToPdf(session));
    QVERIFY(!preview.SaveToPdf(folder + QStringLiteral("/link.pdf")));
  };
  t.w->Action("acPrint")->trigger();
  QCOMPARE(t.boxes.size(), 2);
  QVERIFY2(t.boxes[1].contains(QStringLiteral("link.pdf")), qPrintable(t.boxes[1]));
  QVERIFY(Bytes(session) == before);
  QCOMPARE(Names(folder), names);
}

void OutputActionsTest::LongOutputsShowProgressAndNameTheSavedFile() {
  Window t;
  QVERIFY(t.Open(kSample));
  t.w->show();
  // The export shows its progress window with "Отмена" and says where it saved.
  QString cancelText;
  AtFirstStep([&] {
    if (output::TProgressWindow* p = output::TProgressWindow::Running()) {
      cancelText = p->Dialog()->findChild<QPushButton*>()->text();
    }
  });
  t.answer = t.folder.FilePath(QStringLiteral("journal.xlsx"));
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QCOMPARE(cancelText, QStringLiteral("Отмена"));
  QCOMPARE(t.w->StatusPanel()->text(), QStringLiteral("Сохранено: ") + t.answer);
  QVERIFY(!output::TProgressWindow::Running());
  // So does "Печать в PDF…" of the preview, with a whole PDF.
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  const QString pdf = t.folder.FilePath(QStringLiteral("journal.pdf"));
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    cancelText.clear();
    AtFirstStep([&] {
      cancelText = output::TProgressWindow::Running()->Dialog()->findChild<QPushButton*>()->text();
    });
    QVERIFY(preview.SaveToPdf(pdf));
  };
  t.w->Action("acPrint")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QCOMPARE(cancelText, QStringLiteral("Отмена"));
  QCOMPARE(t.w->StatusPanel()->text(), QStringLiteral("Сохранено: ") + pdf);
  QVERIFY(output::PdfFileComplete(pdf.toStdString()));
}

void OutputActionsTest::StoppedOutputsLeaveTheTargetAlone() {
  Window t;
  QVERIFY(t.Open(kSample));
  t.w->show();
  const QString folder = t.folder.FilePath(QStringLiteral("out"));
  QDir().mkpath(folder);
  const QString book = folder + QStringLiteral("/j.xlsx");
  const QString pdf = folder + QStringLiteral("/j.pdf");
  for (const QString& f : {book, pdf}) {
    QFile file(f);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("earlier");
  }
  const QStringList names = Names(folder);
  const auto untouched = [&] {
    return Names(folder) == names && Bytes(book) == "earlier" && Bytes(pdf) == "earlier";
  };
  // "Отмена" in the export's progress window.
  t.answer = book;
  AtFirstStep([] { output::TProgressWindow::Running()->Dialog()->cancel(); });
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QVERIFY(t.opened.isEmpty());
  QVERIFY(untouched());
  QCOMPARE(t.w->StatusPanel()->text(), QStringLiteral("Экспорт в Excel отменён"));
  // "Отмена" while the preview writes its PDF: the preview stays open.
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  bool written = true;
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    AtFirstStep([] { output::TProgressWindow::Running()->Dialog()->cancel(); });
    written = preview.SaveToPdf(pdf);
    QVERIFY(preview.result() != QDialog::Accepted);
  };
  t.w->Action("acPrint")->trigger();
  QVERIFY(!written);
  QVERIFY(untouched());
  // The window closed during the export: it stops, then the window closes.
  AtFirstStep([&] { t.w->close(); });
  t.w->Action("acExcel")->trigger();
  QVERIFY(untouched());
  QVERIFY(t.w->isVisible());
  QTRY_VERIFY(!t.w->isVisible());
  // The same while the preview writes its PDF: the preview and the window close.
  t.w->show();
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    AtFirstStep([&] { t.w->close(); });
    written = preview.SaveToPdf(pdf);
  };
  t.w->Action("acPrint")->trigger();
  QVERIFY(!written);
  QVERIFY(untouched());
  QTRY_VERIFY(!t.w->isVisible());
  QCOMPARE(t.boxes, QStringList());
}

QTEST_MAIN(OutputActionsTest)
#include "output_actions_test.moc"
