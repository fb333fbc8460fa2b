// The window's "в Excel" and "Печать" on the offscreen platform: the workbook of the
// journal view as shown (mode and search included) and of the active setup tab, the
// proposed name, the failure box with nothing left behind, the pages that cannot print;
// the session file refused as a target, progress with "Отмена", the saved file named in
// the status panel, a stop (cancel, the window closing) that leaves the target alone.
#include "output_actions.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "frame_journal.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "graphs/page_table.h"
#include "main_window.h"
#include "print_document.h"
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
  std::unique_ptr<TMainWindow> w;
  QStringList boxes;
  QStringList asked;
  QList<QUrl> opened;
  QString answer;

  Window() {
    w = std::make_unique<TMainWindow>();
    w->SetMessageBox([this](const QString& text, const QString&) { boxes << text; });
    w->Output()->AskSaveName = [this](const QString& proposed) {
      asked << proposed;
      return answer;
    };
    // No dialog ever waits for a click in a test.
    w->Output()->AskFileName = [this](const QString&, const QString& proposed, const QString&) {
      asked << proposed;
      return answer;
    };
    w->Output()->AskWidth = [](int proposed) { return proposed; };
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

// The first sheet's cells of a workbook as "A1=text" lines (openpyxl), dates as the sheet
// shows them ("dd.mm.yyyy hh:mm:ss").
QStringList Cells(const QString& file, const QString& cells) {
  QProcess p;
  p.start(QStringLiteral(KALMET_OPENPYXL_PYTHON),
          {QStringLiteral("-c"),
           QStringLiteral("import datetime, sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                          "for ref in sys.argv[2].split(','):\n"
                          "    v = ws[ref].value\n"
                          "    if isinstance(v, datetime.datetime):\n"
                          "        v = v.strftime('%d.%m.%Y %H:%M:%S')\n"
                          "    print(ref + '=' + str(v))\n"),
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
  void ActionsWaitForASession();
  void PrintHeadersCarryTheStartTime();
  void MeasurementChartPrints();
  void ChartPagesSaveCopyAndExportTheirData();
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
  // Pages without a table or chart data export nothing and ask nothing.
  t.w->PageControl()->setCurrentIndex(kPagePie);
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
  QString title;
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    ++previews;
    pages = preview.findChild<QSpinBox*>()->maximum();
    title = preview.windowTitle();
  };
  // Before a session "Печать" is disabled; asked anyway, the archive page's charts hold no
  // point: it says so, no preview.
  t.w->PageControl()->setCurrentIndex(kPageGraphArchive);
  QVERIFY(!t.w->Action("acPrint")->isEnabled());
  t.w->Output()->Print();
  QCOMPARE(previews, 0);
  QCOMPARE(t.boxes.size(), 1);
  QVERIFY2(t.boxes[0].contains(QStringLiteral("нет графиков для печати")), qPrintable(t.boxes[0]));

  // With the session: the archive graphs and the pie are one sheet each, the journal as
  // many as its rows need.
  t.boxes.clear();
  t.w->OpenSession(kSample);
  QCOMPARE(t.boxes, QStringList());
  // The preview is titled after the well and the page printed.
  for (const auto& [page, name] :
       {std::pair{kPageGraphArchive, "Графики истории"}, std::pair{kPagePie, "Диаграмма"}}) {
    t.w->PageControl()->setCurrentIndex(page);
    QCoreApplication::processEvents();
    t.w->Action("acPrint")->trigger();
    QVERIFY2(t.boxes.isEmpty(), qPrintable(t.boxes.join('\n')));
    QCOMPARE(pages, 1);
    QCOMPARE(title,
             QStringLiteral("Предварительный просмотр: Скважина 281 - ") + QString::fromUtf8(name));
  }
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  t.w->Action("acPrint")->trigger();
  QCOMPARE(previews, 3);
  QVERIFY(pages > 1);
  QCOMPARE(title, QStringLiteral("Предварительный просмотр: Скважина 281 - Журнал"));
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

void OutputActionsTest::ActionsWaitForASession() {
  Window t;
  QVERIFY(t.w->Start(t.folder.QPath()));
  const auto enabled = [&](const char* action) { return t.w->Action(action)->isEnabled(); };
  const char* const outputs[] = {"acPrint", "acExcel"};
  const char* const graphs[] = {"acGraphPageFirst", "acGraphPageNext", "acGraphUnzoom",
                                "acGraphUpDown", "acGraphLeftRight"};
  // Before any open: only opening is offered, on every page.
  for (int page : {kPageJournal, kPageGraphArchive, kPageSetups}) {
    t.w->PageControl()->setCurrentIndex(page);
    QVERIFY(enabled("acOpen"));
    for (const char* a : outputs) QVERIFY2(!enabled(a), a);
    for (const char* a : graphs) QVERIFY2(!enabled(a), a);
  }
  // A session: the page decides.
  t.w->OpenSession(kSample);
  QCOMPARE(t.boxes, QStringList());
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  for (const char* a : outputs) QVERIFY2(enabled(a), a);
  for (const char* a : graphs) QVERIFY2(enabled(a), a);
  t.w->PageControl()->setCurrentIndex(kPageGraphArchive);
  QVERIFY(enabled("acPrint") && enabled("acExcel") && enabled("acChartData"));
  t.w->PageControl()->setCurrentIndex(kPagePie);
  QVERIFY(enabled("acPrint") && !enabled("acExcel") && !enabled("acCopyChart"));
  // A failed open leaves nothing to act on.
  t.w->OpenSession(t.folder.Write("broken.Z4K", std::string(3, '\0')));
  QCOMPARE(t.boxes.size(), 1);
  for (int page : {kPageJournal, kPageSetups}) {
    t.w->PageControl()->setCurrentIndex(page);
    for (const char* a : outputs) QVERIFY2(!enabled(a), a);
    for (const char* a : graphs) QVERIFY2(!enabled(a), a);
  }
}

// Every printed header of a session with start graphs carries the time of the start shown:
// the journal report after "Журнал событий", the setup and graph sheets in their header.
void OutputActionsTest::PrintHeadersCarryTheStartTime() {
  const char* const samples[] = {"ksu-v0-pump.xml", "ksu-v0-pump.Z4K", "ksu-v0-pump.Z5K",
                                 "ksu-v1-pump.xml", "ksu-v1-pump.Z4K", "ksu-v1-pump.Z5K",
                                 "ksu-v2-pump.xml", "ksu-v2-pump.Z4K", "ksu-v2-pump.Z5K"};
  Window t;
  QVERIFY(t.w->Start(t.folder.QPath()));
  t.w->show();
  int checked = 0;
  for (const char* sample : samples) {
    const QString file = QStringLiteral(KALMET_SOURCE_DIR "/samples/") + QLatin1String(sample);
    QFile facts(file + QStringLiteral(".facts.json"));
    QVERIFY(facts.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\"start-time\": \"([^\"]+)\""))
            .match(QString::fromUtf8(facts.readAll()));
    if (!m.hasMatch()) continue;
    const QString time = QRegularExpression::escape(m.captured(1));
    t.w->OpenSession(file);
    QCOMPARE(t.boxes, QStringList());
    QStringList pages = {QStringLiteral("journal"), QStringLiteral("setups:1")};
    for (const graphs::TPageInfo& p : graphs::Pages()) {
      if (p.Graph && graphs::PageShown(t.w->Engine().ctx, p.Index)) {
        pages << QString::fromLatin1(p.Name);
      }
    }
    for (const QString& page : pages) {
      const QString pdf = t.folder.FilePath(QStringLiteral("header.pdf"));
      const QString error = t.w->Output()->PrintPageToFile(page, pdf, 1);
      QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("%1 %2: %3").arg(sample, page, error)));
      QProcess text;
      text.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
      QVERIFY(text.waitForFinished(60000));
      const QString printed = QString::fromUtf8(text.readAllStandardOutput());
      const graphs::TPageInfo* info = graphs::PageNamed(page.section(':', 0, 0).toStdString());
      QString title = info->Index == kPageJournal  ? QStringLiteral("Журнал событий")
                      : info->Index == kPageSetups ? QStringLiteral("Уставки")
                                                   : QString::fromUtf8(info->PrintTitle).trimmed();
      // The journal's header has the time alone; the sheets go on with the field.
      const QString tail = info->Index == kPageJournal ? QString() : QStringLiteral(",");
      QVERIFY2(QRegularExpression(QRegularExpression::escape(title) + QStringLiteral("[ ]+") +
                                  time + tail)
                   .match(printed)
                   .hasMatch(),
               qPrintable(QStringLiteral("%1 %2: %3").arg(sample, page, printed.left(300))));
      ++checked;
    }
  }
  QVERIFY(checked >= 12);
}

// The measurement chart of a later ".Z5K" prints as one sheet under its own title.
void OutputActionsTest::MeasurementChartPrints() {
  Window t;
  QVERIFY(t.w->Start(t.folder.QPath()));
  t.w->show();
  t.w->OpenSession(QStringLiteral(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.Z5K"));
  QCOMPARE(t.boxes, QStringList());
  const QString pdf = t.folder.FilePath(QStringLiteral("common.pdf"));
  QCOMPARE(t.w->Output()->PrintPageToFile(QStringLiteral("common"), pdf, 1), QString());
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  QVERIFY(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  QCOMPARE(printed.count(QChar(0x0C)), 1);  // one sheet
  QVERIFY2(printed.contains(QStringLiteral("Журнал измерений")) &&
               printed.contains(QStringLiteral("Скважина: Скважина 281")),
           qPrintable(printed.left(300)));
  // The archive page, whose caption the measurement chart carries, is not shown.
  const QString refused =
      t.w->Output()->PrintPageToFile(QStringLiteral("archive"), pdf + QStringLiteral("2"), 1);
  QVERIFY2(refused.contains(QStringLiteral("не показывается")) &&
               refused.contains(QStringLiteral("archive")),
           qPrintable(refused));
  // "Печать" in the window prints it too, titled after it.
  QString title;
  t.w->Output()->ShowPreview = [&](output::TPrintPreview& preview) {
    title = preview.windowTitle();
  };
  t.w->PageControl()->setCurrentIndex(kPageCommonChart);
  QVERIFY(t.w->Action("acPrint")->isEnabled());
  t.w->Action("acPrint")->trigger();
  QCOMPARE(title, QStringLiteral("Предварительный просмотр: Скважина 281 - Журнал измерений"));
}

QTEST_MAIN(OutputActionsTest)
#include "output_actions_test.moc"

// A graph page saved as a picture in the format of the extension, copied to the clipboard,
// its visible data exported (CSV as the CLI writes it, a workbook a sheet per chart, also
// by "в Excel"); Ctrl+C is the page's only on a graph page.
void OutputActionsTest::ChartPagesSaveCopyAndExportTheirData() {
  Window t;
  QVERIFY(t.w->Start(t.folder.QPath()));
  t.w->resize(1200, 800);
  t.w->show();
  t.w->OpenSession(kSample);
  QCOMPARE(t.boxes, QStringList());
  t.w->Graphs()->FinishFills();
  QCOMPARE(t.w->PageControl()->currentIndex(), int(kPageGraphArchive));
  QApplication::processEvents();
  QString answer;
  QStringList filters;
  t.w->Output()->AskFileName = [&](const QString&, const QString&, const QString& filter) {
    filters << filter;
    return answer;
  };
  t.w->Output()->AskWidth = [](int proposed) { return proposed > 0 ? 1600 : 0; };
  QVERIFY(t.w->Action("acSaveChart")->isEnabled());

  // PNG at the width asked; SVG with text elements; PDF; no extension: PNG.
  answer = t.folder.FilePath(QStringLiteral("page.png"));
  t.w->Action("acSaveChart")->trigger();
  QCOMPARE(t.boxes, QStringList());
  const QImage png(answer);
  QCOMPARE(png.width(), 1600);
  QCOMPARE(t.w->StatusPanel()->text(), QStringLiteral("Сохранено: ") + answer);
  answer = t.folder.FilePath(QStringLiteral("page.svg"));
  t.w->Action("acSaveChart")->trigger();
  QFile svg(answer);
  QVERIFY(svg.open(QIODevice::ReadOnly));
  const QByteArray svgText = svg.readAll();
  QVERIFY(svgText.contains(">Cos</text>") && !svgText.contains("<image"));
  answer = t.folder.FilePath(QStringLiteral("page.pdf"));
  t.w->Action("acSaveChart")->trigger();
  QVERIFY(output::PdfFileComplete(answer.toStdString()));
  answer = t.folder.FilePath(QStringLiteral("page"));
  t.w->Action("acSaveChart")->trigger();
  QVERIFY(QImage(answer + QStringLiteral(".png")).width() == 1600);
  QCOMPARE(t.boxes, QStringList());

  // Copy: the page as a picture on the clipboard.
  QApplication::clipboard()->clear();
  QVERIFY(t.w->Action("acCopyChart")->isEnabled());
  QCOMPARE(t.w->Action("acCopyChart")->shortcut(), QKeySequence(QKeySequence::Copy));
  t.w->Action("acCopyChart")->trigger();
  const QImage copied = QApplication::clipboard()->image();
  QVERIFY(copied.width() > 500 && copied.height() > 300);

  // The data: CSV in the CLI's form, of the visible range and the series shown.
  answer = t.folder.FilePath(QStringLiteral("data.csv"));
  t.w->Action("acChartData")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QFile csv(answer);
  QVERIFY(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = csv.readAll().split('\n');
  QCOMPARE(rows[0], QByteArray("chart,series,x,time,value\r"));
  QVERIFY(rows.size() > 10);
  QVERIFY2(rows[1].startsWith("U,Uab,"), rows[1].constData());
  graphs::TGraphPageView* view = t.w->Graphs()->ViewAt(kPageGraphArchive);
  view->SetSeriesActive(0, 1, false);  // Ubc off
  t.w->Action("acChartData")->trigger();
  csv.close();
  QVERIFY(csv.open(QIODevice::ReadOnly));
  const QByteArray fewer = csv.readAll();
  QVERIFY(!fewer.contains("U,Ubc,") && fewer.contains("U,Uab,"));

  // A workbook: a sheet per chart; "в Excel" on the graph page writes it and opens it.
  answer = t.folder.FilePath(QStringLiteral("data"));
  t.answer.clear();
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes, QStringList());
  const QString xlsx = answer + QStringLiteral(".xlsx");
  QCOMPARE(t.opened, QList<QUrl>{QUrl::fromLocalFile(xlsx)});
  QCOMPARE(Cells(xlsx, QStringLiteral("A1,B1,A2")),
           (QStringList{QStringLiteral("A1=Время"), QStringLiteral("B1=Uab"),
                        QStringLiteral("A2=07.02.2024 15:30:00")}));
  QVERIFY(filters.last().contains(QStringLiteral("*.csv")));

  // Elsewhere the actions wait: Ctrl+C belongs to the journal again.
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  t.w->PageControlChange();
  QVERIFY(!t.w->Action("acCopyChart")->isEnabled());
  QVERIFY(!t.w->Action("acChartData")->isEnabled());
}
