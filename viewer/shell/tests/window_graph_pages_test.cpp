// The graph pages in the window on the offscreen platform, on the bundled samples: the page
// shown after an open by session kind and version, the charts shown as `kalmet-cli graphs`
// says, paging and periods through the window's actions, zoom and its undo, the wheel and
// Ctrl+Up/Down, fitting and the refit after moves in time, the tracker's values beside
// `kalmet-cli graphs`, a mark's read-outs and box, and the start-record stepping.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <filesystem>
#include <map>

#include "chart_view.h"
#include "custom_graph_box.h"
#include "flat_tree.h"
#include "frame_journal.h"
#include "graph_cross.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "graphs/chart_readout.h"
#include "graphs/graph_pages.h"
#include "graphs/graph_window.h"
#include "graphs/time_axis.h"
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
  TMainWindow fm;
  bool started = false;
  QStringList boxes;
};

// Axis keys equal to a millisecond (time keys are seconds since 1970: a width taken from
// them keeps about that much).
bool Near(double a, double b) {
  return std::fabs(a - b) < 1e-3;
}

// Wheel notches (positive: away from the user) at pos of a widget.
void Wheel(QWidget* w, QPoint pos, int notches, Qt::KeyboardModifiers modifiers = {}) {
  QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

// A page made current and laid out, its bottom chart drawn (pixel positions hold).
graphs::TChartView* ShowPage(Window& w, TGraphPage page) {
  w.fm.PageControl()->setCurrentIndex(TGraphPageController::PageIndex(page));
  QCoreApplication::processEvents();
  graphs::TChartView* bottom = w.View(page)->BottomChart();
  for (QCustomPlot* c : w.View(page)->VisibleCharts()) c->replot();
  return bottom;
}

// A point of the plot area of a chart at a share of its width, half way up.
QPoint PlotPoint(QCustomPlot* c, double share) {
  const QRect r = c->axisRect()->rect();
  return {r.left() + qRound(r.width() * share), r.center().y()};
}

// The value axes of the shown charts of a page.
std::vector<QCPRange> ValueAxes(TGraphPageView* v) {
  std::vector<QCPRange> out;
  for (QCustomPlot* c : v->VisibleCharts()) out.push_back(c->yAxis->range());
  return out;
}

// What the value axis of a chart must be after fitting it to the page's window.
std::optional<graphs::TAxisFit> WindowFit(TGraphPageView* v, graphs::TChartView* c) {
  return graphs::AlignToWindow(
      c->FitSeries(), graphs::TXRange{v->FromKey(v->Window().Min), v->FromKey(v->Window().Max)});
}

// The points `kalmet-cli graphs` prints for a page, by series, in X order as the charts hold
// them (the line breaks of power changes come after the samples in its output).
std::map<QString, std::vector<graphs::TPoint>> CliPoints(const Window& w, const char* sample,
                                                         const char* page, int protocol) {
  QProcess cli;
  cli.start(ProgramDir() + QStringLiteral("/kalmet-cli"),
            {QStringLiteral("graphs"), Sample(sample), QStringLiteral("--page"),
             QString::fromLatin1(page), QStringLiteral("--program-dir"), w.folder.QPath()});
  cli.waitForFinished(60000);
  std::map<QString, std::vector<graphs::TPoint>> points;
  for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.split('\t');
    if (f.size() != 4 || f[0] != "point") continue;
    double x = f[2].toDouble();
    if (f[2].contains('.') && f[2].contains(' ')) {  // a time key
      TEventKey key;
      TEventKey::Parse(f[2].toStdString(), key);
      x = graphs::KeyToX(key, protocol);
    }
    const double y = f[3] == "gap" ? graphs::kGap : f[3].toDouble();
    points[QString::fromUtf8(f[1])].push_back({x, y});
  }
  for (auto& [name, p] : points) {
    std::stable_sort(p.begin(), p.end(),
                     [](const graphs::TPoint& a, const graphs::TPoint& b) { return a.X < b.X; });
  }
  return points;
}

// A series' name as the command line prints it ("SeriesArchiveUab" -> "Uab").
QString CliName(TGraphPage page, const std::string& series) {
  static const char* const kPrefix[] = {"Series5", "SeriesArchive", "SeriesHour", "SeriesStart",
                                        "SeriesCommon"};
  return QString::fromStdString(series.substr(std::string(kPrefix[int(page)]).size()));
}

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

  // A mark names its event in a tooltip and the status panel when the mouse is over it, a
  // click selects the event in the journal without a box, a double click opens the box.
  void AMarkReadsOutOnHoverAndOpensOnDoubleClick() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    QVERIFY(!v->Model().Marks.empty());
    graphs::TChartView* bottom = ShowPage(w, TGraphPage::Archive);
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
    const QString name = QString::fromStdString(v->Model().Marks[mark].Name);
    QTest::mouseMove(bottom, at);
    QVERIFY(w.fm.StatusPanel()->text().contains(name));
    QVERIFY2(QToolTip::text().contains(name), qPrintable(QToolTip::text()));
    QTest::mouseClick(bottom, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY2(w.boxes.isEmpty(), qPrintable(w.boxes.join('\n')));
    const TJournalRows& rows = w.fm.FrameJournal()->Model().Rows();
    QCOMPARE(
        rows.Record(w.fm.FrameJournal()->FocusedRow()),
        w.fm.Engine().ctx.Journal.GetEvent(static_cast<int>(v->Model().Marks[mark].JournalIndex)));
    QTest::mouseDClick(bottom, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(bottom, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(w.boxes[0].startsWith(QStringLiteral("Событие|")));
    QVERIFY(w.boxes[0].contains(name));
    // Off the mark the tooltip goes.
    QTest::mouseMove(bottom, PlotPoint(bottom, 0.5) + QPoint(0, -10));
    QTRY_VERIFY(!QToolTip::text().contains(name));
  }

  // The tracker is on by default on every page; a custom graph without data shows its chart
  // with "Нет данных" across it, and the command line prints no point for it.
  void ACustomGraphFillsTheCustomChartOrSaysItHasNoData() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    for (TGraphPage page : {TGraphPage::Five, TGraphPage::Archive, TGraphPage::Hour,
                            TGraphPage::Start, TGraphPage::Common}) {
      auto* cross = w.View(page)->findChild<QToolButton*>(QStringLiteral("CrossButton"));
      QVERIFY(cross && cross->isEnabled() && cross->isChecked());
      QVERIFY(w.View(page)->CrossActive());
    }
    TCustomGraphBox* box = w.fm.Graphs()->CustomGraphBox();
    QVERIFY(box->count() > 1);
    box->setCurrentIndex(1);
    emit box->Chosen();
    graphs::TChartView* custom = v->FindChart("ChartArchiveCustom");
    QVERIFY(custom->Chart().Shown);
    QVERIFY(!custom->FitSeries().empty() && !custom->FitSeries()[0].Points.empty());
    QVERIFY(custom->HasValues());
    // "Уставка частоты" has nothing in this session.
    const int empty = box->findText(QStringLiteral("Уставка частоты"));
    QVERIFY(empty > 0);
    box->setCurrentIndex(empty);
    emit box->Chosen();
    QVERIFY(custom->Chart().Shown);
    QVERIFY(!custom->HasValues());
    QVERIFY(custom->yAxis->label().isEmpty());
    QVERIFY(!custom->yAxis->tickLabels());
    bool noData = false;
    for (int i = 0; i < custom->itemCount(); ++i) {
      auto* t = qobject_cast<QCPItemText*>(custom->item(i));
      noData |= t && t->visible() && t->text() == QStringLiteral("Нет данных");
    }
    QVERIFY(noData);
    QProcess cli;
    cli.start(
        ProgramDir() + QStringLiteral("/kalmet-cli"),
        {QStringLiteral("graphs"), Sample("ksu-v1-pump.Z4K"), QStringLiteral("--page"),
         QStringLiteral("archive"), QStringLiteral("--custom"), QStringLiteral("Уставка частоты"),
         QStringLiteral("--program-dir"), w.folder.QPath()});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray out = cli.readAllStandardOutput();
    QVERIFY(out.contains("chart\tCustom\tshown\n"));
    QVERIFY(!out.contains("point\tCustom\t"));
    // The next open starts without it.
    w.Open("ksu-v1-pump.Z4K");
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(!v->FindChart("ChartArchiveCustom")->Chart().Shown);
  }

  // Over every graph page the tracker shows, for each shown chart, the value of each shown
  // series at its point nearest to the mouse: the values `kalmet-cli graphs` prints there.
  void TheTrackerReadsWhatTheCommandLinePrints() {
    struct Case {
      const char* file;
      TGraphPage page;
      const char* name;
      int protocol;
    } cases[] = {{"ksu-v1-pump.Z4K", TGraphPage::Archive, "archive", 1},
                 {"ksu-v2-pump.Z4K", TGraphPage::Archive, "archive", 2},
                 {"ksu-v0-pump.Z4K", TGraphPage::Five, "five", 0},
                 {"ksu-v0-pump.Z4K", TGraphPage::Hour, "hour", 0},
                 {"ksu-v1-pump.Z4K", TGraphPage::Start, "start", 1},
                 {"ksu-v2-pump.Z5K", TGraphPage::Common, "common", 2}};
    Window w;
    QVERIFY(w.started);
    for (const Case& c : cases) {
      w.Open(c.file);
      const auto cli = CliPoints(w, c.file, c.name, c.protocol);
      QVERIFY2(!cli.empty(), c.file);
      TGraphPageView* v = w.View(c.page);
      graphs::TChartView* bottom = ShowPage(w, c.page);
      for (double share : {0.1, 0.37, 0.5, 0.83}) {
        const QPoint at = PlotPoint(bottom, share);
        QTest::mouseMove(bottom, at);
        const double x = v->FromKey(bottom->xAxis->pixelToCoord(at.x()));
        const QString where = QStringLiteral("%1 %2 at %3").arg(c.file, c.name).arg(share);
        int charts = 0;
        for (int i = 0; i < v->ChartCount(); ++i) {
          graphs::TChartView* chart = v->Chart(i);
          if (!chart->Chart().Shown) continue;
          ++charts;
          // One line per shown series with points, in chart order, ending in its value.
          std::vector<QString> expected;
          for (const graphs::TSeries& s : chart->Chart().Series) {
            if (s.Role != graphs::TSeriesRole::Data || !s.Active || s.Points.empty()) continue;
            const auto it = cli.find(CliName(c.page, s.Name));
            QVERIFY2(it != cli.end(),
                     qPrintable(where + QStringLiteral(" ") + QString::fromStdString(s.Name)));
            const graphs::TPoint* p = graphs::NearestPoint(it->second, x);
            QVERIFY(p);
            expected.push_back(QString::fromStdString(
                graphs::ReadoutValueText(p->IsGap() ? std::nullopt : std::optional<double>(p->Y))));
          }
          const auto& lines = chart->Cross()->Lines();
          QVERIFY2(lines.size() == expected.size(),
                   qPrintable(where + QStringLiteral(" ") + chart->objectName() +
                              QStringLiteral(" %1 %2").arg(lines.size()).arg(expected.size())));
          for (size_t k = 0; k < lines.size(); ++k) {
            QVERIFY2(lines[k].Text.endsWith(QLatin1Char(' ') + expected[k]),
                     qPrintable(where + QStringLiteral(": ") + lines[k].Text +
                                QStringLiteral(" / ") + expected[k]));
          }
        }
        QVERIFY2(charts > 0, qPrintable(where));
        // The moment under the axis, also where X is a record number or a position; the
        // status panel reads the chart under the mouse.
        const QString time = bottom->Cross()->Time();
        if (c.page == TGraphPage::Start) {
          QVERIFY2(time.endsWith(QStringLiteral(" сек.")), qPrintable(time));
        } else {
          QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} "
                                                     "\\d\\d:\\d\\d:\\d\\d$"))
                       .match(time)
                       .hasMatch(),
                   qPrintable(where + QStringLiteral(": ") + time));
          QVERIFY2(w.fm.StatusPanel()->text().startsWith(time), qPrintable(where));
        }
        if (!bottom->Cross()->Lines().empty()) {
          QString last = bottom->Cross()->Lines().back().Text;
          last = last.mid(last.lastIndexOf(QLatin1Char(' ')) + 1);
          QVERIFY2(w.fm.StatusPanel()->text().contains(last), qPrintable(where));
        }
      }
      // Leaving the chart takes the tracker and the read-out away.
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(bottom, &leave);
      QVERIFY(!bottom->Cross()->Drawn());
      QCOMPARE(w.fm.StatusPanel()->text(), QString());
    }
  }

  // The wheel zooms the time axis about the mouse, Shift with it pans, the right button
  // drags; Ctrl with it zooms one chart's value axis, which the refit then leaves alone.
  void TheWheelZoomsAboutTheMouseAndPans() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    graphs::TChartView* bottom = ShowPage(w, TGraphPage::Archive);
    const graphs::TXRange full = v->Window();
    const QPoint at = PlotPoint(bottom, 0.3);
    const double key = bottom->xAxis->pixelToCoord(at.x());
    Wheel(bottom, at, 1);
    QVERIFY(Near(v->Window().Width(), full.Width() * 0.8));
    QVERIFY(std::fabs(bottom->xAxis->pixelToCoord(at.x()) - key) < full.Width() * 1e-6);
    QVERIFY(v->ScrollBar()->isEnabled());
    for (int i = 0; i < v->ChartCount(); ++i) QCOMPARE(v->Chart(i)->KeyRange(), v->Window());
    // Two notches towards the user zoom back out: no wider than the whole graph.
    Wheel(bottom, at, -2);
    QCOMPARE(v->Window(), full);
    QVERIFY(!v->ScrollBar()->isEnabled());
    Wheel(bottom, at, 5);
    const graphs::TXRange zoomed = v->Window();
    // Shift: a tenth of the window later per notch towards the user.
    Wheel(bottom, at, -1, Qt::ShiftModifier);
    QVERIFY(Near(v->Window().Min, zoomed.Min + zoomed.Width() / 10));
    QVERIFY(Near(v->Window().Width(), zoomed.Width()));
    // The right button drags the time axis with the mouse.
    const graphs::TXRange before = v->Window();
    QTest::mousePress(bottom, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseMove(bottom, at + QPoint(-100, 0));
    QTest::mouseRelease(bottom, Qt::RightButton, Qt::NoModifier, at + QPoint(-100, 0));
    QVERIFY(Near(v->Window().Min, before.Min + (bottom->xAxis->pixelToCoord(at.x()) -
                                                bottom->xAxis->pixelToCoord(at.x() - 100))));
    // Ctrl with the wheel narrows the value axis of that chart only, about the mouse.
    graphs::TChartView* u = v->FindChart("ChartArchiveU");
    const QPoint onU = PlotPoint(u, 0.5);
    const QCPRange uBefore = u->yAxis->range();
    Wheel(u, onU, 1, Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(u->yAxis->range().size(), uBefore.size() * 0.8));
    const QCPRange uZoomed = u->yAxis->range();
    w.Run("acGraphPageNext");
    QCOMPARE(u->yAxis->range(), uZoomed);
    // "Стандарт" gives it back to the fitting.
    w.Run("acGraphUnzoom");
    QVERIFY(!u->ValueAxisFixed());
  }

  // Ctrl+Up and Ctrl+Down halve and double the time window about its centre; Ctrl+Shift+Up
  // and Ctrl+Shift+Down are "По вертикали" and "Весь период".
  void CtrlUpAndDownZoomAboutTheCentre() {
    Window w;
    w.Open("ksu-v0-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Five);
    ShowPage(w, TGraphPage::Five);
    w.fm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.fm));
    // The page shown takes the keys without a click.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && (focus == v || v->isAncestorOf(focus)));
    const graphs::TXRange full = v->Window();
    const double centre = (full.Min + full.Max) / 2;
    QTest::keyClick(focus, Qt::Key_Up, Qt::ControlModifier);
    QVERIFY(Near(v->Window().Width(), full.Width() / 2));
    QVERIFY(Near((v->Window().Min + v->Window().Max) / 2, centre));
    QTest::keyClick(focus, Qt::Key_Up, Qt::ControlModifier);
    QVERIFY(Near(v->Window().Width(), full.Width() / 4));
    QVERIFY(v->ScrollBar()->isEnabled());
    QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(Near(v->Window().Width(), full.Width() / 2));
    QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(v->Window(), full);
    QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(v->Window(), full);
    // The value axes' keys moved to Ctrl+Shift.
    QTest::keyClick(focus, Qt::Key_Up, Qt::ControlModifier);
    v->SetAutoFit(false);
    QTest::keyClick(focus, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(v->AutoFit());
    QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(v->Window(), full);
    QVERIFY(!v->ScrollBar()->isEnabled());
  }

  // After a page step the value axes fit the data in the new window, unless "По вертикали"
  // is up.
  void PagingRefitsTheValueAxesUnlessTheUserFixedThem() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Archive);
    ShowPage(w, TGraphPage::Archive);
    v->PeriodMenu()->actions().at(0)->trigger();  // one hour
    auto expectFitted = [&](const char* step) {
      for (int i = 0; i < v->ChartCount(); ++i) {
        graphs::TChartView* c = v->Chart(i);
        if (!c->Chart().Shown) continue;
        const auto fit = WindowFit(v, c);
        if (!fit || fit->Automatic) continue;
        QVERIFY2(c->yAxis->range().lower == fit->Lo && c->yAxis->range().upper == fit->Hi,
                 qPrintable(QStringLiteral("%1 %2").arg(step, c->objectName())));
      }
    };
    // Far enough on for the data to differ from the first hour's.
    for (int i = 0; i < 5; ++i) w.Run("acGraphPageNext");
    expectFitted("next");
    w.Run("acGraphPageLast");
    expectFitted("last");
    w.Run("acGraphPagePrev");
    expectFitted("prev");
    v->ScrollBar()->setValue(v->ScrollBar()->maximum() / 3);
    expectFitted("scroll bar");
    // "По вертикали" up: the axes stay as they are.
    QAction* upDown = v->ToolBar()->findChild<QAction*>(QStringLiteral("acGraphUpDownButton"));
    QVERIFY(upDown && upDown->isCheckable() && upDown->isChecked());
    upDown->trigger();
    QVERIFY(!v->AutoFit());
    const auto kept = ValueAxes(v);
    w.Run("acGraphPageFirst");
    QCOMPARE(ValueAxes(v), kept);
    // Down again: fitted at once, and after every step from then on.
    upDown->trigger();
    QVERIFY(v->AutoFit());
    expectFitted("По вертикали");
    w.Run("acGraphPageNext");
    expectFitted("next again");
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

  // The start page's read-out: seconds, the three curves' values, volts or amperes; the
  // "Перекрестье" button takes the tracker away.
  void StartReadOutGivesTheCurvesValues() {
    Window w;
    w.Open("ksu-v1-pump.Z4K");
    TGraphPageView* v = w.View(TGraphPage::Start);
    ShowPage(w, TGraphPage::Start);
    graphs::TChartView* u = v->FindChart("ChartStartU");
    u->replot();
    const QRect plot = u->axisRect()->rect();
    QTest::mouseMove(u, plot.center());
    const QString text = w.fm.StatusPanel()->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9,]+ сек\\. : Uab [0-9,]+; Ubc [0-9,]+; Uca "
                                               "[0-9,]+ В\\.$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    QVERIFY(u->Cross()->Drawn());
    // Over the 3-pixel border of the plot area: nothing drawn, the read-out cleared.
    QTest::mouseMove(u, QPoint(plot.left() + 1, plot.center().y()));
    QCOMPARE(w.fm.StatusPanel()->text(), QString());
    QVERIFY(!u->Cross()->Drawn());
    v->findChild<QToolButton*>(QStringLiteral("CrossButton"))->click();
    QTest::mouseMove(u, plot.center());
    QVERIFY(!u->Cross()->Drawn());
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
#include "window_graph_pages_test.moc"
