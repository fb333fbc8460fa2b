// The journal and setup reports: their lines, titles, pages and the PDF they make.
#include <qcustomplot.h>

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "graph_sheet.h"
#include "journal_report.h"
#include "print_preview.h"
#include "setup_report.h"

using namespace kalmet;
using namespace kalmet::output;

namespace {

// A journal view of the protocol-1 layout: 16 visible columns of 20.
class Journal : public TJournalSheet {
 public:
  // One journal row: its record, its cells by column and the detail lines under an event.
  struct Row {
    std::unique_ptr<TEventData> record;
    std::vector<std::string> cells;
    std::vector<std::string> children;
  };
  int ColumnCount() const override { return kJournalTreeColumns; }
  // Only as many columns are visible as there are captions, five here.
  bool ColumnVisible(int c) const override { return c < static_cast<int>(captions.size()); }
  std::string Caption(int c) const override { return ColumnVisible(c) ? captions[c] : ""; }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  const TEventData* Record(int r) const override { return rows[r].record.get(); }
  std::string Cell(int r, int c) const override {
    // Cells past those given read as empty.
    return static_cast<size_t>(c) < rows[r].cells.size() ? rows[r].cells[c] : "";
  }
  int ChildCount(int r) const override { return static_cast<int>(rows[r].children.size()); }
  std::string ChildText(int r, int k) const override { return rows[r].children[k]; }

  // An event row: cells are its time and name, and children become its value lines.
  void Event(const char* time, const char* name, std::vector<std::string> children = {}) {
    auto e = std::make_unique<TEventData>();
    e->Name = name;
    rows.push_back({std::move(e), {time, name}, std::move(children)});
  }
  void Sample(std::vector<std::string> cells) {
    auto s = std::make_unique<TEventData>();
    // GraphPoint 1 is what marks the row as a sample of values.
    s->GraphPoint = 1;
    rows.push_back({std::move(s), std::move(cells), {}});
  }

  // Captions chosen to exercise the comma split: a unit after a comma, no comma, a unit with a
  // leading space, and an empty unit.
  std::vector<std::string> captions = {" Время", " Uab,В", " Cos", " Ia, А", " Cos,"};
  std::vector<Row> rows;
};

class Grid : public TGridSheet {
 public:
  int ColumnCount() const override { return 2; }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string Cell(int c, int r) const override { return c == 0 ? rows[r].name : rows[r].value; }
  int Marker(int r) const override { return rows[r].marker; }
  struct Row {
    std::string name, value;
    int marker = 0;
  };
  // Row 0 is the grid's header row; data rows are pushed after it.
  std::vector<Row> rows = {{"Название переменной", "Значение"}};
};

// Field, cluster and well with an empty start time, which shows as "Уставки  ," in the setup
// header.
const TReportHeader kHeader{{"Южное", "Куст 7", "1203"}, ""};

// Runs pdftotext with -layout and reads its text from standard output; it waits at most 30
// seconds, and a failed run gives an empty text.
QString PdfText(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class ReportTest : public QObject {
  Q_OBJECT

 private slots:
  void JournalLinesEventsValueLinesAndSamples();
  void JournalTitlesSplitAtTheComma();
  void JournalSelectionOfNothingHasHeaderOnly();
  void JournalPagesAndPdf();
  void JournalRulesOnlyTheColumnsInUse();
  void SetupLinesPadWithoutCutting();
  void SetupReportPdf();
  void GraphSheetSlotsAndRestoredLook();
  void APdfThatLostBytesIsNotComplete();
};

void ReportTest::JournalLinesEventsValueLinesAndSamples() {
  Journal j;
  j.Event("15.06.2019 05:00:00", "Останов", {"Uab 380 В", "Ia 12,5 А", "Версия 1.2.3"});
  j.Sample({"15.06.2019 04:55:00", "  380", " 0,82", " -"});
  j.Event("15.06.2019 04:50:00", "Пуск");
  const TJournalReport r(j, kHeader);
  // The event, its three value lines, the sample, the last event.
  QCOMPARE(r.LineCount(), 6);
  const std::pair<const char*, const char*> expected[] = {{"15.06.2019 05:00:00", " Останов"},
                                                          {" ", "     Uab 380 В"},
                                                          {" ", "     Ia 12,5 А"},
                                                          {" ", "     Версия 1.2.3"},
                                                          {"15.06.2019 04:50:00", " Пуск"}};
  const int lines[] = {0, 1, 2, 3, 5};
  for (int i = 0; i < 5; ++i) {
    const auto line = r.Line(lines[i]);
    QCOMPARE(line.time, std::string(expected[i].first));
    QVERIFY(!line.values);
    QCOMPARE(line.text, std::string(expected[i].second));
  }
  const auto sample = r.Line(4);
  QVERIFY(sample.values);
  // The sample always has 28 value cells, however few were given.
  QCOMPARE(sample.cells.size(), size_t(28));
  QCOMPARE(sample.cells[0], std::string("380"));  // trimmed
  QCOMPARE(sample.cells[1], std::string("0,82"));
  QCOMPARE(sample.cells[2], std::string("-"));
  QCOMPARE(sample.cells[3], std::string(""));
}

void ReportTest::JournalTitlesSplitAtTheComma() {
  Journal j;
  const TJournalReport r(j, kHeader);
  QCOMPARE(r.Title(1), std::string("Uab"));
  QCOMPARE(r.Unit(1), std::string("В"));
  // With no comma the whole caption is the unit and the title is empty.
  QCOMPARE(r.Title(2), std::string(""));  // "Cos": no comma, all unit
  QCOMPARE(r.Unit(2), std::string("Cos"));
  // The unit keeps the space after the comma.
  QCOMPARE(r.Unit(3), std::string(" А"));
  QCOMPARE(r.Title(4), std::string("Cos"));
  QCOMPARE(r.Unit(4), std::string(""));
  // Columns beyond the visible ones keep the blank caption.
  QCOMPARE(r.Title(5), std::string(" "));
  QCOMPARE(r.Title(28), std::string(" "));
}

void ReportTest::JournalSelectionOfNothingHasHeaderOnly() {
  Journal j;
  j.Event("15.06.2019 05:00:00", "Останов");
  // -1, -1 selects nothing: no lines, yet still one page for the header.
  const TJournalReport none(j, kHeader, -1, -1);
  QCOMPARE(none.LineCount(), 0);
  QCOMPARE(none.PageCount(), 1);
  j.Event("15.06.2019 04:00:00", "Пуск");
  j.Event("15.06.2019 03:00:00", "Сеть");
  // 1, 1 selects only the second event.
  const TJournalReport second(j, kHeader, 1, 1);
  QCOMPARE(second.LineCount(), 1);
  QCOMPARE(second.Line(0).text, std::string(" Пуск"));
}

void ReportTest::JournalPagesAndPdf() {
  Journal j;
  // 300 events each with one child make 600 lines.
  for (int i = 0; i < 300; ++i) {
    j.Event("15.06.2019 05:00:00", i == 299 ? "Последнее событие" : "Пуск", {"Ток 12 А"});
  }
  const TJournalReport r(j, kHeader);
  QCOMPARE(r.LineCount(), 600);
  // A3 landscape sheets of about 60 lines.
  QVERIFY2(r.PageCount() >= 8 && r.PageCount() <= 12, qPrintable(QString::number(r.PageCount())));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("j.pdf"));
  TJournalReport copy(j, kHeader);
  // Only the copy has a footer; r is used just for its page count.
  copy.SetFooter({QStringLiteral("session.xml"), QStringLiteral("Напечатано: 01.07.2019 10:00")});
  QString error;
  // Two copies, so every count below is doubled.
  QVERIFY2(PrintDocumentToPdf(copy, file, 2, &error) == TPrintOutcome::kDone, qPrintable(error));
  const QString text = PdfText(file);
  // Every page has the header, the column titles and its number of the total; two copies.
  const int pages = r.PageCount();
  QCOMPARE(text.count(QStringLiteral("Журнал событий")), 2 * pages);
  QCOMPARE(text.count(QStringLiteral("Месторождение: Южное")), 2 * pages);
  QCOMPARE(text.count(QStringLiteral("Время")), 2 * pages);
  QCOMPARE(text.count(QStringLiteral("session.xml")), 2 * pages);
  for (int page = 1; page <= pages; ++page) {
    // Each page number appears once per copy.
    QCOMPARE(text.count(QStringLiteral("стр. %1 из %2").arg(page).arg(pages)), 2);
  }
  QCOMPARE(text.count(QStringLiteral("Последнее событие")), 2);
  // Every line on a page of its own, none twice, none lost.
  QCOMPARE(text.count(QStringLiteral("Ток 12 А")), 2 * 300);
  // The preview draws a page on its own.
  const QImage page = TPrintPreview::RenderPage(copy, r.PageCount() - 1, 800);
  QCOMPARE(page.width(), 800);
  QVERIFY(page.height() < 800);  // landscape
}

// The 28 columns keep their widths; the columns past the layout's (four here) get no rules.
void ReportTest::JournalRulesOnlyTheColumnsInUse() {
  Journal j;
  for (int i = 0; i < 20; ++i) j.Sample({"15.06.2019 04:55:00", "380", "0,82", "12", "0,8"});
  TJournalReport r(j, kHeader);
  QCOMPARE(r.UsedColumns(), 4);
  // 1587 pixels is A3 landscape's 420 mm at 96 an inch, so one pixel per design unit.
  const QImage page = TPrintPreview::RenderPage(r, 0, 1587);  // 96 dots an inch
  // A table wider than the printable area is scaled down to fit; narrower ones stay at 1.
  const double scale =
      std::min(1.0, r.PrintableSize().width() /
                        (TJournalReport::kTimeWidth +
                         TJournalReport::kValueColumns * TJournalReport::kValueWidth + 1));
  // The left margin in pixels: millimetres over 25.4 times 96.
  const double left = r.Layout().paintRect(QPageLayout::Millimeter).left() / 25.4 * 96;
  // Dark pixels down the right edge of value column k, over the detail lines.
  const auto rule = [&](int k) {
    // The right edge of value column k lies past the time column and k value columns, scaled, plus
    // the margin.
    const int x =
        qRound(left + (TJournalReport::kTimeWidth + k * TJournalReport::kValueWidth) * scale);
    int n = 0;
    // Looks at a three-pixel strip between a quarter and a third of the page's height, counting
    // pixels darker than gray 160.
    for (int y = page.height() / 4; y < page.height() / 3; ++y) {
      for (int dx = -1; dx <= 1; ++dx) n += qGray(page.pixel(x + dx, y)) < 160;
    }
    return n;
  };
  // Columns 2 and 4 are in use and ruled; columns 5 and 20 are past the used ones and blank.
  QVERIFY(rule(2) > 20);
  QVERIFY(rule(4) > 20);
  QCOMPARE(rule(5), 0);
  QCOMPARE(rule(20), 0);
}

void ReportTest::SetupLinesPadWithoutCutting() {
  // "Ток" is three characters though six bytes, so two spaces.
  QCOMPARE(TSetupReport::PadRight("Ток", 5), std::string("Ток  "));
  QCOMPARE(TSetupReport::PadLeft("12", 5), std::string("   12"));
  // A text longer than the width is kept whole.
  QCOMPARE(TSetupReport::PadLeft("123456", 5), std::string("123456"));
  Grid g;
  const std::string longName(60, 'N');
  // Marker 1 makes a group heading: "Защиты" right-aligned to 30 with 24 spaces.
  g.rows.push_back({"Защиты", "", 1});
  g.rows.push_back({longName, "115"});
  g.rows.push_back({"Задержка", "5"});
  const TSetupReport all(g, kHeader);
  QCOMPARE(all.HeaderText(),
           std::string("Уставки  ,  Месторождение: Южное,  Куст: Куст 7,  Скважина: 1203"));
  QCOMPARE(all.TitleText(), TSetupReport::PadRight("Название переменной", 50) +
                                TSetupReport::PadLeft("Значение", 15));
  QCOMPARE(all.Lines().size(), size_t(3));
  QCOMPARE(all.Lines()[0], std::string(24, ' ') + "Защиты");
  // 60 characters already exceed 50, so no padding; "115" right-aligned to 15 adds 12 spaces.
  QCOMPARE(all.Lines()[1], longName + std::string(12, ' ') + "115");
  // The 50-character name is followed by "5" right-aligned to 15, 14 spaces.
  QCOMPARE(all.Lines()[2], TSetupReport::PadRight("Задержка", 50) + std::string(14, ' ') + "5");
  // {3} selects grid row 3, "Задержка", counting the header row as 0.
  const TSetupReport chosen(g, kHeader, {3});
  QCOMPARE(chosen.Lines().size(), size_t(1));
  QVERIFY(chosen.Lines()[0].rfind("Задержка", 0) == 0);
}

void ReportTest::SetupReportPdf() {
  Grid g;
  // 150 rows are more than one A4 portrait page holds.
  for (int i = 0; i < 150; ++i) g.rows.push_back({"Уставка " + std::to_string(i), "12,5"});
  TSetupReport r(g, {{"Южное", "7", "1203"}, "12.03.2024 10:15:00"});
  QVERIFY(r.PageCount() >= 2);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.pdf"));
  QString error;
  QVERIFY2(PrintDocumentToPdf(r, file, 1, &error) == TPrintOutcome::kDone, qPrintable(error));
  const QString text = PdfText(file);
  // pdftotext spaces the words its own way.
  QCOMPARE(text.count(QStringLiteral("Уставки")), r.PageCount());
  QCOMPARE(text.count(QStringLiteral("12.03.2024 10:15:00,")), r.PageCount());
  QCOMPARE(text.count(QStringLiteral("Месторождение: Южное,")), r.PageCount());
  // The last row is printed.
  QVERIFY(text.contains(QStringLiteral("Уставка 149")));
}

void ReportTest::GraphSheetSlotsAndRestoredLook() {
  // Two charts shown (of a page of five): two half-height slots under the header.
  QCustomPlot current, power;
  for (QCustomPlot* c : {&current, &power}) {
    c->resize(800, 200);
    QCPGraph* g = c->addGraph();
    g->setName(c == &current ? QStringLiteral("Ia") : QStringLiteral("Pa"));
    g->setData({0, 1, 2}, {10, 12, 11});
    c->rescaleAxes();
    c->legend->setVisible(false);
  }
  // The axis pen before printing, compared after it.
  const QPen black = current.xAxis->basePen();
  TGraphSheet sheet({&current, &power},
                    TGraphSheet::HeaderText("Графики 5 мин.  ", "", "Южное", "7", "1203"));
  QCOMPARE(sheet.Header(), std::string("Графики 5 мин.  ,  Месторождение: Южное,  Куст: 7,  "
                                       "Скважина: 1203"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("g.pdf"));
  QString error;
  // Three copies of a one-page sheet give three pages.
  QVERIFY2(PrintDocumentToPdf(sheet, file, 3, &error) == TPrintOutcome::kDone, qPrintable(error));
  // Three copies are three sheets, each with the header; the look put back after.
  const QString text = PdfText(file);
  QCOMPARE(text.count(QStringLiteral("Месторождение: Южное")), 3);
  QVERIFY(!current.legend->visible() && !power.legend->visible());
  QCOMPARE(current.xAxis->basePen(), black);
  QCOMPARE(power.yAxis->basePen(), black);
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {file});
  info.waitForFinished(30000);
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  QVERIFY2(out.contains(QStringLiteral("Pages:           3")), qPrintable(out));
  // 842 by 595 points is A4 landscape.
  QVERIFY2(out.contains(QStringLiteral("842 x 595")), qPrintable(out));  // A4 landscape
  // Each chart in its half of the sheet below the header: ink in both halves.
  const QImage page = TPrintPreview::RenderPage(sheet, 0, 842);
  const auto ink = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < page.width(); ++x) n += qGray(page.pixel(x, y)) < 128;
    }
    return n;
  };
  // Skips roughly the top 6% for the header and counts pixels darker than gray 128 in each half.
  const int header = page.height() * 6 / 100;
  const int middle = page.height() / 2;
  QVERIFY(ink(header, middle) > 500);
  QVERIFY(ink(middle, page.height() - header) > 500);
}

void ReportTest::APdfThatLostBytesIsNotComplete() {
  Grid g;
  for (int i = 0; i < 150; ++i) g.rows.push_back({"Уставка " + std::to_string(i), "12,5"});
  TSetupReport r(g, kHeader);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.pdf"));
  QString error;
  QVERIFY2(PrintDocumentToPdf(r, file, 1, &error) == TPrintOutcome::kDone, qPrintable(error));
  QFile in(file);
  QVERIFY(in.open(QIODevice::ReadOnly));
  const QByteArray pdf = in.readAll();
  // The last "\nxref" is the final cross-reference table; over 1000 bytes in, the cut at bytes 500
  // to 600 falls before it.
  const qsizetype xref = pdf.lastIndexOf("\nxref");
  QVERIFY(xref > 1000);
  // What a writer leaves when writes fail on the way: the end cut off, a piece lost
  // before the cross-reference table, nothing but zeros.
  const struct {
    const char* what;
    QByteArray bytes;
    bool complete;
  } cases[] = {
      {"whole", pdf, true},
      {"whole, blank lines after", pdf + "\r\n\n", true},
      {"without the last line break", pdf.left(pdf.size() - 1), true},
      {"%%EOF cut", pdf.left(pdf.size() - 4), false},
      {"trailer cut", pdf.left(xref + 50), false},
      {"half", pdf.left(pdf.size() / 2), false},
      {"a piece lost", pdf.left(500) + pdf.mid(600), false},
      {"zeros", QByteArray(pdf.size(), '\0'), false},
      {"empty", QByteArray(), false},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file, truncating it first.
    const QString cut = dir.filePath(QStringLiteral("cut.pdf"));
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.bytes);
    out.close();
    QVERIFY2(PdfFileComplete(cut.toStdString()) == c.complete, c.what);
  }
  // The file that is not there.
  QVERIFY(!PdfFileComplete(dir.filePath(QStringLiteral("none.pdf")).toStdString()));
}

QTEST_MAIN(ReportTest)
#include "report_test.moc"
