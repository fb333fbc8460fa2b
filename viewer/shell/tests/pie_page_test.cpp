// The pie page in the window on the offscreen platform: filled after an open in the chosen
// kind, the radio group switching kinds, the kind kept across opens, rotation by click and
// keys, cleared by a failed open, and the painting (slice colours where the slices are).
#include "pie_page.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "engine.h"
#include "main_window.h"
#include "pie_chart.h"
#include "program_folder.h"

namespace fs = std::filesystem;
using namespace kalmet;
using namespace kalmet::shell;
using graphs::TPieKind;

namespace {

QString Sample(const char* name) {
  return QStringLiteral(KALMET_SOURCE_DIR "/samples/") + name;
}

int CountColour(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) n += image.pixelColor(x, y) == colour;
  return n;
}

}  // namespace

class PiePageTest : public QObject {
  Q_OBJECT

 private slots:
  void FilledAfterAnOpenInTheChosenKind();
  void ClickAndKeysTurnThePie();
  void PaintShowsTheSlicesInTheirColours();
};

void PiePageTest::FilledAfterAnOpenInTheChosenKind() {
  ProgramFolder folder;
  TMainWindow w;
  QStringList boxes;
  w.SetMessageBox([&boxes](const QString& text, const QString&) { boxes << text; });
  QVERIFY(w.Start(folder.QPath()));
  TPiePage& page = *w.Pie();
  QCOMPARE(w.PageControl()->tabText(kPagePie), QStringLiteral("Диаграмма"));
  QCOMPARE(page.Kind(), TPieKind::Work);

  w.OpenSession(Sample("ksu-v1-pump.xml"));
  QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
  const SessionContext& ctx = w.Engine().ctx;
  const graphs::TPieData& shown = page.Chart()->Data();
  QCOMPARE(shown.Title, "Кол-во пусков двигателя: " + std::to_string(ctx.Journal.StartCount));
  QCOMPARE(shown.Kind, TPieKind::Work);
  QCOMPARE(shown.Slices.size(), size_t(2));
  QCOMPARE(shown.Slices[0].Value, double(ctx.Journal.WorkTime));

  // The radio group switches to the stop reasons; the title stays.
  QTest::mouseClick(page.KindButton(TPieKind::Stops), Qt::LeftButton);
  QCOMPARE(page.Kind(), TPieKind::Stops);
  const graphs::TPieData stops = graphs::FillPie(TPieKind::Stops, ctx, w.Engine().dicts);
  QCOMPARE(page.Chart()->Data().Slices.size(), stops.Slices.size());
  QVERIFY(!stops.Slices.empty());
  QCOMPARE(page.Chart()->Data().Title, shown.Title);

  // The kind stays across opens: a protocol-2 session shows its own stop reasons.
  w.OpenSession(Sample("ksu-v2-pump.Z4K"));
  QCOMPARE(page.Kind(), TPieKind::Stops);
  QCOMPARE(page.Chart()->Data().Kind, TPieKind::Stops);
  QCOMPARE(page.Chart()->Data().Slices.size(),
           graphs::FillPie(TPieKind::Stops, ctx, w.Engine().dicts).Slices.size());

  // A failed open leaves nothing of the last session: no slices, no title.
  const QString missing = folder.QPath() + "/nothing.xml";
  w.OpenSession(missing);
  QCOMPARE(boxes.size(), 1);
  QVERIFY(page.Chart()->Data().Slices.empty());
  QCOMPARE(page.Chart()->Data().Title, std::string());
}

void PiePageTest::ClickAndKeysTurnThePie() {
  TPieChart chart;
  chart.resize(400, 300);
  QCOMPARE(chart.Rotation(), 0.0);
  QTest::mouseClick(&chart, Qt::LeftButton);
  QCOMPARE(chart.Rotation(), 15.0);
  for (int i = 0; i < 23; ++i) QTest::mouseClick(&chart, Qt::LeftButton);
  QCOMPARE(chart.Rotation(), 0.0);  // a full turn
  QTest::keyClick(&chart, Qt::Key_Left);
  QCOMPARE(chart.Rotation(), 345.0);
  QTest::keyClick(&chart, Qt::Key_Right);
  QCOMPARE(chart.Rotation(), 0.0);
  QTest::mouseClick(&chart, Qt::RightButton);  // only the left button turns it
  QCOMPARE(chart.Rotation(), 0.0);
}

void PiePageTest::PaintShowsTheSlicesInTheirColours() {
  graphs::TPieData pie;
  pie.Slices = {{"Работа", 75, graphs::kPieWorkColor}, {"Простой", 25, graphs::kPieIdleColor}};
  pie.Title = "Кол-во пусков двигателя: 3";
  TPieChart chart;
  chart.SetData(pie);
  QImage image(600, 400, QImage::Format_RGB32);
  QPainter painter(&image);
  chart.Paint(painter, QRectF(0, 0, 600, 400));
  painter.end();
  const int blue = CountColour(image, QColor(0, 0, 255)),
            red = CountColour(image, QColor(255, 0, 0));
  // Three quarters blue, a quarter red (the legend's swatches add a few pixels).
  QVERIFY2(red > 200, qPrintable(QString::number(red)));
  QVERIFY2(blue > 2.5 * red && blue < 3.5 * red,
           qPrintable(QString("blue %1 red %2").arg(blue).arg(red)));

  // Turned by half a turn, the work slice moves to the other side of the centre.
  auto blueSide = [&](double rotation) {
    TPieChart turned;
    turned.SetData(pie);
    turned.Rotate(rotation);
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    turned.Paint(p, QRectF(0, 0, 600, 400));
    p.end();
    // Blue pixels right of x=450 (beyond the pie's centre) against left of it.
    int right = 0;
    for (int y = 0; y < 400; y += 2)
      for (int x = 450; x < 600; x += 2) right += img.pixelColor(x, y) == QColor(0, 0, 255);
    return right;
  };
  QVERIFY(blueSide(0) != blueSide(180));

  // Nothing to share out: no slice colour at all, no crash.
  pie.Slices = {{"Работа", 0, graphs::kPieWorkColor}};
  chart.SetData(pie);
  QImage empty(600, 400, QImage::Format_RGB32);
  QPainter p2(&empty);
  chart.Paint(p2, QRectF(0, 0, 600, 400));
  p2.end();
  QVERIFY(CountColour(empty, QColor(0, 0, 255)) < 60);  // the legend swatch only
}

QTEST_MAIN(PiePageTest)
#include "pie_page_test.moc"
