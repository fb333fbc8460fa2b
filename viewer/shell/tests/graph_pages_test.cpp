// The graph pages in the window on the offscreen platform, on the bundled samples: the page
// shown after an open by session kind and version, the charts shown as `kalmet-cli graphs`
// says, paging and periods through the window's actions, zoom and its undo, fitting, a mark's
// box, and the start-record stepping with its enabling.
#include "graphs/graph_pages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "chart_view.h"
#include "custom_graph_box.h"
#include "flat_tree.h"
#include "frame_journal.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "graphs/graph_window.h"
#include "journal/journal_rows.h"
#include "main_window.h"
#include "output_actions.h"
#include "program_folder.h"

namespace fs = std::filesystem;
using namespace kalmet;
using namespace kalmet::shell;
using graphs::TGraphPage;
using graphs::TGraphPageView;

namespace {

QString ProgramDir() {
  return qEnvironmentVariable("KALMET_PROGRAM_DIR", QStringLiteral(KALMET_PROGRAM_DIR));
}

QString Sample(const char* name) {
  return QStringLiteral(KALMET_SOURCE_DIR "/samples/") + QString::fromLatin1(name);
}

// A window started on a copy of the program folder, its message boxes recorded.
struct Window {
  Window() {
    fm.SetMessageBox([this](const QString& text, const QString& caption) {
      boxes << caption + QLatin1Char('|') + text;
    });
    fm.resize(1200, 800);
    fm.show();
    started = fm.Start(folder.QPath());
  }
  void Open(const char* sample) {
    fm.OpenSession(Sample(sample));
    fm.Graphs()->FinishFills();
  }
  TGraphPageView* View(TGraphPage page) { return fm.Graphs()->View(page); }
  void Run(const char* action) { fm.Action(action)->trigger(); }

  ProgramFolder folder;
  TFM fm;
  bool started = false;
  QStringList boxes;
};

}  // namespace

class GraphPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void PageShownAfterAnOpenByKindAndVersion() {
    struct Case {
      const char* file;
      int current;
      std::vector<int> shown, hidden;
    } cases[] = {
        {"ksu-v0-pump.xml",
         kPageGraph5,
         {kPageGraph5, kPageGraphHour},
         {kPageGraphArchive, kPageCommonChart}},
        {"ksu-v0-pump.Z5K",
         kPageGraph5,
         {kPageGraph5, kPageGraphHour},
         {kPageGraphArchive, kPageCommonChart}},
        {"ksu-v1-pump.Z4K",
         kPageGraphArchive,
         {kPageGraphArchive},
         {kPageGraph5, kPageGraphHour, kPageCommonChart}},
        {"ksu-v2-pump.xml",
         kPageGraphArchive,
         {kPageGraphArchive},
         {kPageGraph5, kPageCommonChart}},
        // A ".Z5K" of a later controller: the measurement chart instead of the archive
        // page, and no switch away from the journal.
        {"ksu-v1-pump.Z5K", kPageJournal, {kPageCommonChart}, {kPageGraphArchive, kPageGraph5}},
    };
    Window w;
    QVERIFY(w.started);
    // The open returns before the graph pages are filled; they fill right after it.
    w.fm.OpenSession(Sample("ksu-v1-pump.Z4K"));
    QVERIFY(w.fm.Graphs()->FillsPending());
    QVERIFY(!w.fm.Graphs()->Filled(TGraphPage::Archive));
    QTRY_VERIFY(w.fm.Graphs()->Filled(TGraphPage::Archive));
    QTRY_VERIFY(!w.fm.Graphs()->FillsPending());
    for (const Case& c : cases) {
      w.fm.PageControl()->setCurrentIndex(kPageJournal);
      w.Open(c.file);
      QVERIFY2(w.boxes.isEmpty(), qPrintable(w.boxes.join('\n')));
      QCOMPARE(w.fm.PageControl()->currentIndex(), c.current);
      for (int p : c.shown) QVERIFY2(w.fm.PageControl()->isTabVisible(p), c.file);
      for (int p : c.hidden) QVERIFY2(!w.fm.PageControl()->isTabVisible(p), c.file);
      QVERIFY(!w.fm.Graphs()->FillsPending());
    }
    // The measurement chart: "Uab", "Ubc" and "Uca" ticked after the open, their series shown.
    TGraphPageView* common = w.View(TGraphPage::Common);
    QVERIFY(common->HasData());
    for (int s = 0; s < 27; ++s) {
      QCOMPARE(common->SeriesCheckBox(s)->isChecked(), s < 3);
      QCOMPARE(common->Chart(0)->SeriesActive(s), s < 3);
    }
    // Ticking another box widens the value axis to take it in.
    const double top = common->Chart(0)->yAxis->range().upper;
    common->SeriesCheckBox(4)->click();  // Udc, above the line voltages
    QVERIFY(common->Chart(0)->SeriesActive(4));
    QVERIFY(common->Chart(0)->yAxis->range().upper > top);
  }

  void ChartsShownAsTheCommandLineSays() {
    struct Case {
      const char* file;
      TGraphPage page;
      const char* name;
    } cases[] = {{"ksu-v0-pump.Z4K", TGraphPage::Five, "five"},
                 {"ksu-v0-pump.Z4K", TGraphPage::Hour, "hour"},
                 {"ksu-v0-pump.Z4K", TGraphPage::Start, "start"},
                 {"ksu-v1-pump.xml", TGraphPage::Archive, "archive"},
                 {"ksu-v2-pump.Z4K", TGraphPage::Archive, "archive"},
                 {"ksu-v2-pump.Z5K", TGraphPage::Common, "common"}};
    Window w;
    QVERIFY(w.started);
    for (const Case& c : cases) {
      w.Open(c.file);
      QProcess cli;
      cli.start(ProgramDir() + QStringLiteral("/kalmet-cli"),
                {QStringLiteral("graphs"), Sample(c.file), QStringLiteral("--page"),
                 QString::fromLatin1(c.name), QStringLiteral("--program-dir"), w.folder.QPath()});
      QVERIFY(cli.waitForFinished(60000));
      QCOMPARE(cli.exitCode(), 0);
      QStringList shown;
      for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
        if (line.startsWith("chart\t")) shown << QString::fromUtf8(line.split('\t').value(2));
      }
      TGraphPageView* v = w.View(c.page);
      QCOMPARE(shown.size(), v->ChartCount());
      for (int i = 0; i < v->ChartCount(); ++i) {
        QVERIFY2((shown[i] == QStringLiteral("shown")) == v->Chart(i)->Chart().Shown,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(c.file, c.name).arg(i)));
      }
    }
  }

  // The window's tabs, `kalmet-cli graphs` and `--print` agree on the graph pages of every
  // sample: the page table's rule (version 0: five-minute and hourly; a later controller's
  // ".Z5K": the measurement chart; any other: the archive page; start always).
  void PagesAgreeOnEverySample() {
    Window w;
    QVERIFY(w.started);
    QTemporaryDir out;
    const char* const samples[] = {"ksu-v0-pump.xml", "ksu-v0-pump.Z4K", "ksu-v0-pump.Z5K",
                                   "ksu-v1-pump.xml", "ksu-v1-pump.Z4K", "ksu-v1-pump.Z5K",
                                   "ksu-v2-pump.xml", "ksu-v2-pump.Z4K", "ksu-v2-pump.Z5K"};
    for (const char* sample : samples) {
      w.Open(sample);
      QVERIFY2(w.boxes.isEmpty(), qPrintable(w.boxes.join('\n')));
      const bool version0 = QByteArray(sample).startsWith("ksu-v0");
      const bool z5k = QByteArray(sample).endsWith(".Z5K");
      for (const graphs::TPageInfo& p : graphs::Pages()) {
        if (!p.Graph) continue;
        const QString where = QStringLiteral("%1 %2").arg(sample, p.Name);
        const bool expected =
            p.Graph == TGraphPage::Start ||
            (version0 && (p.Graph == TGraphPage::Five || p.Graph == TGraphPage::Hour)) ||
            (!version0 && z5k && p.Graph == TGraphPage::Common) ||
            (!version0 && !z5k && p.Graph == TGraphPage::Archive);
        QVERIFY2(w.fm.PageControl()->isTabVisible(p.Index) == expected, qPrintable(where));

        // The command line: a page not shown lists its charts, all hidden, and nothing else.
        QProcess cli;
        cli.start(ProgramDir() + QStringLiteral("/kalmet-cli"),
                  {QStringLiteral("graphs"), Sample(sample), QStringLiteral("--page"),
                   QString::fromLatin1(p.Name), QStringLiteral("--program-dir"), w.folder.QPath()});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        bool cliShows = false;
        for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
          if (line.isEmpty()) continue;
          cliShows |= !line.startsWith("chart\t") || line.endsWith("\tshown");
        }
        QVERIFY2(cliShows == expected, qPrintable(where + QStringLiteral(" (kalmet-cli)")));

        // --print: a page the session does not show is refused as such.
        const QString error = w.fm.Output()->PrintPageToFile(
            QString::fromLatin1(p.Name), out.filePath(QStringLiteral("page.pdf")), 1);
        QVERIFY2(error.contains(QStringLiteral("не показывается")) == !expected,
                 qPrintable(where + QStringLiteral(" (--print): ") + error));
        if (expected && p.Graph != TGraphPage::Start) QVERIFY2(error.isEmpty(), qPrintable(error));
      }
    }
  }

  void PagingAndPeriodsMoveTheWindowAndPlaceTheScrollBar() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    QVERIFY(v->HasData());
    const graphs::TXRange full = v->Window();
    // The period menu: one hour from the start of the window.
    v->PeriodMenu()->actions().at(0)->trigger();
    QCOMPARE(v->Window().Min, full.Min);
    QCOMPARE(v->Window().Width(), 3600.0);
    QVERIFY(v->ScrollBar()->isEnabled());
    QCOMPARE(v->ScrollBar()->value(), 0);
    w.Run("acGraphPageNext");
    QCOMPARE(v->Window().Min, full.Min + 3600);
    const double span = full.Width() - 3600;
    QCOMPARE(v->ScrollBar()->value(), qRound(10000 * 3600 / span));
    w.Run("acGraphPagePrev");
    QCOMPARE(v->Window().Min, full.Min);
    w.Run("acGraphPageLast");
    QCOMPARE(v->Window().Max, full.Max);
    QCOMPARE(v->ScrollBar()->value(), 10000);
    w.Run("acGraphPageFirst");
    QCOMPARE(v->Window().Min, full.Min);
    QCOMPARE(v->ScrollBar()->value(), 0);
    // "Задать период": the whole range again, the scroll bar off.
    w.Run("acGraphLeftRight");
    QCOMPARE(v->Window(), full);
    QVERIFY(!v->ScrollBar()->isEnabled());
  }

  void ZoomThenStandardReturnsTheFullRangeAndFittingFollowsTheRules() {
    Window w;
    w.Open("ksu-v0-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Five);
    QVERIFY(v->HasData());
    const graphs::TXRange full = v->Window();
    graphs::TChartView* u = v->FindChart("Chart5U");
    emit u->ZoomRequested({full.Min + full.Width() / 4, full.Min + full.Width() / 2});
    QCOMPARE(v->Window().Min, full.Min + full.Width() / 4);
    // Fitted to the window from the engine's own arithmetic over the chart's series.
    const auto expected = graphs::AlignToWindow(
        u->FitSeries(), graphs::TXRange{v->FromKey(v->Window().Min), v->FromKey(v->Window().Max)});
    QVERIFY(expected);
    if (!expected->Automatic) {
      QCOMPARE(u->yAxis->range().lower, expected->Lo);
      QCOMPARE(u->yAxis->range().upper, expected->Hi);
    }
    w.Run("acGraphUnzoom");
    QCOMPARE(v->Window(), full);
    QVERIFY(!v->ScrollBar()->isEnabled());
    // No value axis reaches a gap's NaN.
    for (QCustomPlot* c : v->VisibleCharts()) {
      QVERIFY(std::isfinite(c->yAxis->range().lower));
      QVERIFY(std::isfinite(c->yAxis->range().upper));
    }
  }

  void AMarkClickReportsItsEvent() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    QVERIFY(!v->Model().Marks.empty());
    QCoreApplication::processEvents();
    graphs::TChartView* bottom = v->BottomChart();
    bottom->replot();
    // The first mark the bottom chart shows, where it is drawn.
    int mark = -1;
    QPoint at;
    for (int i = 0; i < static_cast<int>(v->Model().Marks.size()) && mark < 0; ++i) {
      const auto& m = v->Model().Marks[i];
      for (int y = bottom->axisRect()->top(); y < bottom->axisRect()->bottom(); ++y) {
        const QPoint p(qRound(bottom->xAxis->coordToPixel(v->ToKey(m.X))), y);
        if (bottom->MarkAt(p) == i) {
          mark = i;
          at = p;
          break;
        }
      }
    }
    QVERIFY(mark >= 0);
    QTest::mouseMove(bottom, at);
    QTest::mouseClick(bottom, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(w.boxes[0].startsWith(QStringLiteral("Событие|")));
    QVERIFY(w.boxes[0].contains(QString::fromStdString(v->Model().Marks[mark].Name)));
    // Hovering reads the mark out in the status panel.
    QVERIFY(
        w.fm.StatusPanel()->text().contains(QString::fromStdString(v->Model().Marks[mark].Name)));
  }

  void ACustomGraphFillsTheCustomChartAndEnablesTheCrosshair() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    auto* cross = v->findChild<QToolButton*>(QStringLiteral("CrossButton"));
    QVERIFY(cross && !cross->isEnabled());
    TCustomGraphBox* box = w.fm.Graphs()->CustomGraphBox();
    QVERIFY(box->count() > 1);
    box->setCurrentIndex(1);
    emit box->Chosen();
    graphs::TChartView* custom = v->FindChart("ChartArchiveCustom");
    QVERIFY(custom->Chart().Shown);
    QVERIFY(!custom->FitSeries().empty() && !custom->FitSeries()[0].Points.empty());
    QVERIFY(cross->isEnabled());
    // The next open starts without it.
    w.Open("ksu-v1-pump.Z4K");
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(!v->FindChart("ChartArchiveCustom")->Chart().Shown);
    QVERIFY(!cross->isEnabled());
  }

  void JournalAndGraphsAreLinked() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    TFrameJournal* journal = w.fm.FrameJournal();
    w.fm.PageControl()->setCurrentIndex(kPageJournal);
    // An event row of the journal: its time becomes the graphs' cursor.
    const TJournalRows& rows = journal->Model().Rows();
    int row = -1;
    for (int r = 0; r < rows.Count() && row < 0; ++r)
      if (!rows.IsSample(r)) row = r;
    QVERIFY(row >= 0);
    QVERIFY(journal->SelectRecord(rows.Record(row)));
    QVERIFY(v->CursorX());
    QCOMPARE(*v->CursorX(), static_cast<double>(rows.Record(row)->DateTime));
    // Ctrl+G goes to the archive page at the event.
    journal->Tree()->setFocus();
    QTest::keyClick(journal->Tree(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(w.fm.PageControl()->currentIndex(), int(kPageGraphArchive));
    // A mark clicked on the graphs selects its event in the journal.
    const graphs::TMark& mark = v->Model().Marks.back();
    emit v->MarkClicked(static_cast<int>(v->Model().Marks.size()) - 1);
    QCOMPARE(rows.Record(journal->FocusedRow()),
             w.fm.Engine().ctx.Journal.GetEvent(static_cast<int>(mark.JournalIndex)));
  }

  void StartCrosshairReadsOutSecondsAndVolts() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    w.fm.PageControl()->setCurrentIndex(kPageGraphStart);
    TGraphPageView* v = w.View(TGraphPage::Start);
    QCoreApplication::processEvents();
    graphs::TChartView* u = v->FindChart("ChartStartU");
    u->replot();
    v->findChild<QToolButton*>(QStringLiteral("CrossButton"))->click();
    const QRect plot = u->axisRect()->rect();
    QTest::mouseMove(u, plot.center());
    const QString text = w.fm.StatusPanel()->text();
    QVERIFY2(text.contains(QStringLiteral(" сек. : ")) && text.endsWith(QStringLiteral(" В.")),
             qPrintable(text));
    // Over the 3-pixel border of the plot area: nothing drawn, the read-out cleared.
    QTest::mouseMove(u, QPoint(plot.left() + 1, plot.center().y()));
    QCOMPARE(w.fm.StatusPanel()->text(), QString());
  }

  void StartRecordsStepInTimeWithTheirEnabling() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Start);
    QVERIFY(v->HasData());
    QAction* prev = w.fm.Action("acGraphPrev");
    QAction* next = w.fm.Action("acGraphNext");
    // The latest start is shown first: nothing after it.
    QVERIFY(prev->isEnabled());
    QVERIFY(!next->isEnabled());
    const QString latest = v->TitleLabel()->text();
    QVERIFY(!latest.isEmpty());
    int steps = 0;
    QString before = latest;
    while (prev->isEnabled() && steps < 20) {
      w.Run("acGraphPrev");
      ++steps;
      QVERIFY(v->TitleLabel()->text() != before);
      before = v->TitleLabel()->text();
      QVERIFY(next->isEnabled());
    }
    QCOMPARE(steps, 4);  // five filled records
    while (next->isEnabled()) w.Run("acGraphNext");
    QCOMPARE(v->TitleLabel()->text(), latest);
    // A session with one record leaves both off.
    w.Open("ksu-v0-pump.xml");
    QVERIFY(!prev->isEnabled());
    QVERIFY(!next->isEnabled());
  }
};

QTEST_MAIN(GraphPagesTest)
#include "graph_pages_test.moc"
